// The command line: export and import, their options, usage and exit codes.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>

#include "arguments.h"
#include "gedcom.h"
#include "platform/platform.h"
#include "store/family.h"
#include "store/records.h"

namespace gedcom {

namespace {

constexpr const char* Usage =
    "Usage: velmora-gedcom export [--data DIR] TREE [OUTPUT.ged]\n"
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
    "\n"
    "Options:\n"
    "  --data DIR            the folder of family.vlm and the tree files; by default\n"
    "                        the data directory of CONFIG.VLM in the current folder,\n"
    "                        else the current folder\n"
    "  --root PERSON         the person (an xref such as @I1@, or a full name) whose\n"
    "                        nearest relatives are taken when the file holds more\n"
    "                        than the 2222 records of a tree\n"
    "  --description TEXT    the new tree's description (at most 60 characters);\n"
    "                        by default the file's header note or name\n"
    "  --verbose             report every line that was cut, left out or repaired\n"
    "  --strict              refuse a file with any fault instead of repairing it\n"
    "  --help                this text\n"
    "  --version             the version of velmora-gedcom\n"
    "\n"
    "Exit codes: 0 done, 1 bad input (the message names the file and line),\n"
    "2 bad usage.\n";

struct Arguments {
    std::string command;
    std::vector<std::string> positional;
    std::optional<std::string> data, root, description;
    bool help = false, verbose = false, strict = false, version = false;
};

// Options as "--name VALUE" or "--name=VALUE". Returns an error text.
std::string Parse(const std::vector<std::string>& args, Arguments& a) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            a.help = true;
            continue;
        }
        if (arg == "--verbose" || arg == "-v" || arg == "--strict") {
            (arg == "--strict" ? a.strict : a.verbose) = true;
            continue;
        }
        if (arg == "--version") {
            a.version = true;
            continue;
        }
        if (arg.starts_with("--")) {
            std::string name = arg.substr(0, arg.find('='));
            std::optional<std::string>* slot = name == "--data"          ? &a.data
                                               : name == "--root"        ? &a.root
                                               : name == "--description" ? &a.description
                                                                         : nullptr;
            if (!slot) return "unknown option " + name;
            if (std::string error = tool::OptionValue(args, i, *slot); !error.empty()) return error;
            continue;
        }
        if (a.command.empty())
            a.command = arg;
        else
            a.positional.push_back(arg);
    }
    return {};
}

// The output names the companion of the tree, or of a tree of the data
// directory: writing it would lose what the companion keeps.
bool IsCompanion(const std::string& output, const std::string& treeFile) {
    std::error_code ec;
    auto same = [&](const std::string& path) {
        return !path.empty() && std::filesystem::equivalent(output, platform::ResolvePath(path), ec);
    };
    if (same(store::CompanionOf(treeFile))) return true;
    for (store::TreeNumber n = 1; n <= store::MaxTrees; ++n)
        if (same(store::CompanionOf(store::TreeFileOf(n)))) return true;
    return false;
}

int Export(const Arguments& a, std::ostream& out, std::ostream& err) {
    if (a.positional.empty() || a.positional.size() > 2 || a.root) {
        err << "velmora-gedcom: export takes a tree and an optional output file (see --help)\n";
        return ExitBadUsage;
    }
    const std::string& tree = a.positional[0];
    std::string description;
    if (int code = tool::ReadTree(tree, a.data, "velmora-gedcom", description, err); code != ExitDone) return code;
    if (a.description) description = Utf8ToCp437(*a.description);
    // The companion beside the tree file, merged back where the tree still
    // says what it said.
    Companion companion(ReadCompanion(TreeFileNamed(tree)));
    companion.Match();
    std::vector<std::string> warnings;
    std::string text = ExportTable(description, warnings, &companion);
    for (const auto& w : warnings) err << "velmora-gedcom: " << tree << ": " << w << "\n";
    if (a.positional.size() < 2 || a.positional[1] == "-") {
        out << text;
        out.flush();
        return out ? ExitDone : ExitBadInput;
    }
    const std::string& output = a.positional[1];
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
        err << "velmora-gedcom: import takes one GEDCOM file (see --help)\n";
        return ExitBadUsage;
    }
    if (a.description && store::WithoutControls(*a.description).find_first_not_of(' ') == std::string::npos) {
        err << "velmora-gedcom: the description must not be empty\n";
        return ExitBadUsage;
    }
    if (!tool::UseDataDirectory(a.data, "velmora-gedcom", err)) return ExitBadInput;
    ImportOptions options;
    options.root = a.root.value_or("");
    options.description = a.description.value_or("");
    options.verbose = a.verbose;
    options.strict = a.strict;
    return ImportFile(a.positional[0], options, out, err);
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Arguments a;
    std::string error = Parse(args, a);
    if (a.help && error.empty()) {
        out << Usage;
        return ExitDone;
    }
    if (a.version && error.empty()) {
        out << "velmora-gedcom " << VELMORA_VERSION << "\n";
        return ExitDone;
    }
    if (error.empty() && a.command != "export" && a.command != "import")
        error = a.command.empty() ? "no command given" : "unknown command " + a.command;
    if (!error.empty()) {
        err << "velmora-gedcom: " << error << " (see --help)\n";
        return ExitBadUsage;
    }
    store::AllocateRecordTable();
    int code = a.command == "export" ? Export(a, out, err) : Import(a, out, err);
    store::ReleaseRecordTable();
    return code;
}

}  // namespace gedcom
