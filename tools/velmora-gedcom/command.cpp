// The command line: export and import, their options, usage and exit codes.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>

#include "arguments.h"
#include "cli/options.h"
#include "gedcom.h"
#include "platform/system.h"
#include "store/family.h"
#include "store/records.h"

namespace gedcom {

namespace {

// The order is that of Arguments::positional: for export the tree is at 0 and the output file at
// 1.
constexpr cli::Argument ExportArguments[] = {{cli::Complete::Tree}, {cli::Complete::Files, "ged"}};
constexpr cli::Argument ImportArguments[] = {{cli::Complete::Files, "ged"}};
constexpr cli::Command Commands[] = {{"export", ExportArguments}, {"import", ImportArguments}};

// ArgumentsOf looks the options up by these names as strings, so a name changed here must be
// changed there too.
constexpr cli::Option OptionTable[] = {
    tool::DataOption("export import"),
    {.name = "--root",
     .value = "PERSON",
     .help = "the person (an xref such as @I1@, or a full name) whose\n"
             "nearest relatives are taken when the file holds more\n"
             "than the 2222 records of a tree",
     .commands = "import"},
    {.name = "--description",
     .value = "TEXT",
     .help = "the new tree's description (at most 60 characters);\n"
             "by default the file's header note or name",
     .commands = "export import"},
    {.name = "--verbose",
     .shortName = "-v",
     .help = "report every line that was cut, left out or repaired",
     .commands = "import"},
    {.name = "--strict", .help = "refuse a file with any fault instead of repairing it", .commands = "import"},
    tool::HelpOption,
    {.name = "--version", .help = "the version of velmora-gedcom", .commands = "-"},
};

constexpr cli::Program Program{
    .name = "velmora-gedcom",
    .usage = "Usage: velmora-gedcom export [--data DIR] TREE [OUTPUT.ged]\n"
             "       velmora-gedcom import [--data DIR] [--root PERSON] [--description TEXT]\n"
             "                             [--verbose] [--strict] INPUT.ged\n"
             "       velmora-gedcom --help | --version\n"
             "\n"
             "Converts VELMORA family trees to GEDCOM 5.5.1 and GEDCOM files to new trees.\n"
             "\n"
             "  export   writes tree TREE (its number in the data directory, or the path of\n"
             "           a tree file) as GEDCOM 5.5.1 in UTF-8 to OUTPUT.ged, or to standard\n"
             "           output when OUTPUT.ged is missing or '-'.\n"
             "  import   reads a GEDCOM 5.5, 5.5.1 or 7.0 file (UTF-8, UTF-16, ANSEL, ASCII\n"
             "           or ANSI; '-' for standard input) into a new tree: the first free\n"
             "           number of the data directory's family.vlm. What does not fit the\n"
             "           tree is cut or left out, and what is broken in the file repaired\n"
             "           where it can be; all of it is reported on standard error: a count\n"
             "           for each kind and its first few lines. Only a file that is no\n"
             "           GEDCOM, is empty or holds no person is refused.\n"
             "\n",
    .options = OptionTable,
    .commands = Commands,
    .helpColumn = 24,
};

// Handed to cli::Answer apart from Program; the numbers must stay in step with ExitDone,
// ExitBadInput and ExitBadUsage.
constexpr const char* UsageEnd =
    "\n"
    "Exit codes: 0 done, 1 bad input (the message names the file and line),\n"
    "2 bad usage.\n";

// The optional fields keep an option that was not given apart from one given with empty text;
// Import refuses a blank description but accepts a missing one.
struct Arguments {
    std::string command;
    std::vector<std::string> positional;
    std::optional<std::string> data, root, description;
    bool verbose = false, strict = false;
};

// The fields are filled by position. data, root and description have the same type, so a changed
// order in the struct would still compile and mix them up.
Arguments ArgumentsOf(const cli::Line& line) {
    return {line.command,         line.arguments,       line.Value("--data"), line.Value("--root"),
            line.Value("--description"), line.Has("--verbose"), line.Has("--strict")};
}

// The output names the companion of the tree, or of a tree of the data
// directory: writing it would lose what the companion keeps.
bool IsCompanion(const std::string& output, const std::string& treeFile) {
    // With an error code, equivalent returns false instead of throwing, so an output that does not
    // exist yet passes as no companion. It compares the files themselves, so another spelling of
    // the path or a link to a companion is still caught.
    std::error_code ec;
    auto same = [&](const std::string& path) {
        return !path.empty() && std::filesystem::equivalent(output, platform::ResolvePath(path), ec);
    };
    // Tested by itself because a tree given by its path need not be one of the numbered trees
    // tried below.
    if (same(store::CompanionOf(treeFile))) return true;
    for (store::TreeNumber n = 1; n <= store::MaxTrees; ++n)
        if (same(store::CompanionOf(store::TreeFileOf(n)))) return true;
    return false;
}

int Export(const Arguments& a, std::ostream& out, std::ostream& err) {
    // --root has a meaning for import only, so its presence is refused along with a wrong number
    // of arguments.
    if (a.positional.empty() || a.positional.size() > 2 || a.root) {
        return cli::Refuse(Program, "export takes a tree and an optional output file", err);
    }
    const std::string& tree = a.positional[0];
    std::string description;
    if (int code = tool::ReadTree(tree, a.data, "velmora-gedcom", description, err); code != ExitDone) return code;
    // Comes after ReadTree, which is handed the same variable, so that the option wins over the
    // tree's own description. The command line's UTF-8 is turned into code page 437 here, and
    // letters that change on the way are not counted or reported.
    if (a.description) description = Utf8ToCp437(*a.description);
    // The companion beside the tree file, merged back where the tree still
    // says what it said.
    Companion companion(ReadCompanion(TreeFileNamed(tree)));
    companion.Match();
    std::vector<std::string> warnings;
    // The whole text is built before the output is opened.
    std::string text = ExportTable(description, warnings, &companion);
    // Warnings go to err, so that out carries nothing but the GEDCOM text when it is the
    // destination.
    for (const auto& w : warnings) err << "velmora-gedcom: " << tree << ": " << w << "\n";
    if (a.positional.size() < 2 || a.positional[1] == "-") {
        out << text;
        // Flushing before the test lets a write that fails only when the buffer is emptied, as on
        // a full disk, still show in the exit code.
        out.flush();
        return out ? ExitDone : ExitBadInput;
    }
    const std::string& output = a.positional[1];
    // Must come before WriteOutput, as the check is there to keep the companion from being
    // overwritten.
    if (IsCompanion(output, TreeFileNamed(tree))) {
        err << "velmora-gedcom: " << output
            << " is the companion of a tree, which keeps what its records cannot hold; choose another name\n";
        return ExitBadUsage;
    }
    bool written = tool::WriteOutput(output, [&text](const platform::Writer& write) { return write(text); },
                                     "velmora-gedcom", err);
    return written ? ExitDone : ExitBadInput;
}

int Import(const Arguments& a, std::ostream& out, std::ostream& err) {
    if (a.positional.size() != 1) {
        return cli::Refuse(Program, "import takes one GEDCOM file", err);
    }
    // A description of blanks or control characters alone is refused here, because further down an
    // empty string stands for an option that was not given.
    if (a.description && store::WithoutControls(*a.description).find_first_not_of(' ') == std::string::npos) {
        err << "velmora-gedcom: the description must not be empty\n";
        return ExitBadUsage;
    }
    // Must come before ImportFile, which is not passed the directory.
    if (!tool::UseDataDirectory(a.data, "velmora-gedcom", err)) return ExitBadInput;
    ImportOptions options;
    // A missing --root and an empty one both become an empty string and are the same from here on.
    options.root = a.root.value_or("");
    options.description = a.description.value_or("");
    options.verbose = a.verbose;
    options.strict = a.strict;
    return ImportFile(a.positional[0], options, out, err);
}

}  // namespace

// Gives code outside this unnamed namespace access to the table; the reference stays valid for the
// whole run.
const cli::Program& CommandLine() { return Program; }

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    cli::Line line = cli::Parse(Program, args);
    // Asked before line.error is looked at, so a request it answers ends with ExitDone even if the
    // rest of the line is wrong.
    if (cli::Answer(Program, line, UsageEnd, out)) return ExitDone;
    // An error from the parser is kept; this check only fills in one where there was none.
    if (line.error.empty() && line.command != "export" && line.command != "import")
        line.error = line.command.empty() ? "no command given" : "unknown command " + line.command;
    if (!line.error.empty()) return cli::Refuse(Program, line.error, err);
    Arguments a = ArgumentsOf(line);
    // The table must exist before either command runs. Both report failure by their return value,
    // so their early returns still reach the release below; a return added between the two calls
    // would skip it.
    store::AllocateRecordTable();
    int code = a.command == "export" ? Export(a, out, err) : Import(a, out, err);
    store::ReleaseRecordTable();
    return code;
}

}  // namespace gedcom
