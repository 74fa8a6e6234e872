// The command line: the tree, the output folder and the --living choice.
#include <optional>
#include <ostream>
#include <string>

#include "arguments.h"
#include "gedcom.h"
#include "platform/platform.h"
#include "site.h"
#include "chart/published.h"
#include "store/records.h"

namespace site {

namespace {

constexpr const char* Program = "velmora-site";
constexpr const char* Usage =
    "Usage: velmora-site [--data DIR] [--living hide|names|full] -o FOLDER TREE\n"
    "\n"
    "Writes tree TREE (its number in the data directory, or the path of a tree\n"
    "file) as a static web site into FOLDER: index.html with the tree's\n"
    "surnames and oldest ancestors, a page per person and per surname, and a\n"
    "search box. The pages work opened from disk and from any web server.\n"
    "\n"
    "Options:\n"
    "  -o, --output FOLDER   the site's folder, made when missing; files an\n"
    "                        earlier run wrote there are replaced, no other\n"
    "                        file is touched\n"
    "  --living MODE         people who may be living (see below): hide (the\n"
    "                        default) shows them as \"Living\" only, names\n"
    "                        shows their names only, full everything\n"
    "  --data DIR            the folder of family.vlm and the tree files; by default\n"
    "                        the data directory of CONFIG.VLM in the current folder,\n"
    "                        else the current folder\n"
    "  -h, --help            this text\n"
    "  --version             the version\n"
    "\n";
// After the rule of who may be living.
constexpr const char* UsageEnd =
    "\n"
    "Exit codes: 0 done, 1 bad input (a tree or folder that cannot be read or\n"
    "written), 2 bad usage.\n";

struct Arguments {
    std::vector<std::string> positional;
    std::optional<std::string> data, output, living;
    bool help = false, version = false;
};

// Options as "--name VALUE" or "--name=VALUE". Returns an error text.
std::string Parse(const std::vector<std::string>& args, Arguments& a) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            a.help = true;
        } else if (arg == "--version") {
            a.version = true;
        } else if (arg.starts_with("-") && arg != "-") {
            std::string name = arg.substr(0, arg.find('='));
            std::optional<std::string>* slot = name == "--data"                      ? &a.data
                                               : name == "-o" || name == "--output" ? &a.output
                                               : name == "--living"                  ? &a.living
                                                                                     : nullptr;
            if (!slot) return "unknown option " + name;
            if (std::string error = tool::OptionValue(args, i, *slot); !error.empty()) return error;
        } else {
            a.positional.push_back(arg);
        }
    }
    return {};
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Arguments a;
    std::string error = Parse(args, a);
    if (error.empty() && (a.help || a.version)) {
        if (a.help) out << Usage << published::LivingRuleText << UsageEnd;
        else out << Program << " " << VELMORA_VERSION << "\n";
        return ExitDone;
    }
    Options options;
    if (error.empty() && a.positional.size() != 1) error = "give one tree";
    if (error.empty() && !a.output) error = "give the site's folder with -o";
    if (error.empty() && a.living && !published::LivingNamed(*a.living)) error = "--living is hide, names or full";
    if (!error.empty()) {
        err << Program << ": " << error << " (see --help)\n";
        return ExitBadUsage;
    }
    if (a.living) options.living = *published::LivingNamed(*a.living);
    options.year = platform::Current->Now().year;
    store::AllocateRecordTable();
    std::string description;
    int code = tool::ReadTree(a.positional[0], a.data, Program, description, err);
    auto companion = [&a](published::Tree& view) { gedcom::AddCompanion(view, a.positional[0]); };
    if (code == ExitDone && !Publish(*a.output, BuildSite(description, options, companion), err)) code = ExitBadInput;
    store::ReleaseRecordTable();
    return code;
}

}  // namespace site
