// The command line: the tree, the output folder and the --living choice.
#include <optional>
#include <ostream>
#include <string>

#include "arguments.h"
#include "cli/options.h"
#include "gedcom.h"
#include "chart/published.h"
#include "platform/system.h"
#include "site.h"
#include "store/records.h"

namespace site {

namespace {

constexpr cli::Argument TreeArgument[] = {{cli::Complete::Tree}};
constexpr cli::Command Commands[] = {{"", TreeArgument}};

// The words after --living serve completion, while Run accepts whatever published::LivingNamed
// knows. A new mode therefore has to be added there, here, in the usage line and in Run's error
// text together.
constexpr cli::Option OptionTable[] = {
    {.name = "--output",
     .shortName = "-o",
     .value = "FOLDER",
     .help = "the site's folder, made when missing; files an\n"
             "earlier run wrote there are replaced, no other\n"
             "file is touched",
     .complete = cli::Complete::Directory},
    {.name = "--living",
     .value = "MODE",
     .help = "people who may be living (see below): hide (the\n"
             "default) shows them as \"Living\" only, names\n"
             "shows their names only, full everything",
     .complete = cli::Complete::Words,
     .words = "hide names full"},
    tool::DataOption(),
    tool::HelpOption,
    {.name = "--version", .help = "the version"},
};

constexpr cli::Program CommandLineOf{
    .name = "velmora-site",
    .usage = "Usage: velmora-site [--data DIR] [--living hide|names|full] -o FOLDER TREE\n"
             "\n"
             "Writes tree TREE (its number in the data directory, or the path of a tree\n"
             "file) as a static web site into FOLDER: index.html with the tree's\n"
             "surnames and oldest ancestors, a page per person and per surname, and a\n"
             "search box. The pages work opened from disk and from any web server.\n"
             "\n",
    .options = OptionTable,
    .commands = Commands,
    .helpColumn = 24,
};

constexpr std::string_view Program = CommandLineOf.name;

// After the rule of who may be living.
constexpr const char* UsageEnd =
    "\n"
    "Exit codes: 0 done, 1 bad input (a tree or folder that cannot be read or\n"
    "written), 2 bad usage.\n";

}  // namespace

const cli::Program& CommandLine() { return CommandLineOf; }

// Each check below runs only while error is still empty, so the first problem found is the one
// reported, and a parse error comes before them all.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    cli::Line line = cli::Parse(CommandLineOf, args);
    std::string& error = line.error;
    // Asked before the checks, so that what it answers needs neither a tree nor a folder on the
    // command line.
    if (cli::Answer(CommandLineOf, line, std::string("\n") + published::LivingRuleText + UsageEnd, out))
        return ExitDone;
    std::optional<std::string> output = line.Value("--output"), living = line.Value("--living");
    Options options;
    if (error.empty() && line.arguments.size() != 1) error = "give one tree";
    if (error.empty() && !output) error = "give the site's folder with -o";
    // This check is what allows the result to be dereferenced two lines down. Without --living,
    // options keeps its own default.
    if (error.empty() && living && !published::LivingNamed(*living)) error = "--living is hide, names or full";
    if (!error.empty()) return cli::Refuse(CommandLineOf, error, err);
    if (living) options.living = *published::LivingNamed(*living);
    options.year = platform::Host->Now().year;
    // The table has to exist before the tree is read and is released once the site is written.
    // Nothing in between returns early: a failure travels in code, so the release is still
    // reached.
    store::AllocateRecordTable();
    std::string description;
    int code = tool::ReadTree(line.arguments[0], line.Value("--data"), Program, description, err);
    // BuildSite calls this on the finished view before it makes the first page, so what it adds
    // can appear on the pages. It holds line by reference and is used only while Run is active.
    auto companion = [&line](published::Tree& view) { gedcom::AddCompanion(view, line.arguments[0]); };
    // A failed read skips both building and writing, and its own code is returned unchanged.
    // output has a value here because its absence was refused above.
    if (code == ExitDone && !Publish(*output, BuildSite(description, options, companion), err)) code = ExitBadInput;
    store::ReleaseRecordTable();
    return code;
}

}  // namespace site
