// The command line: the tree, the output folder and the --living choice.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "shell/config.h"
#include "site.h"
#include "store/family.h"
#include "store/records.h"

namespace site {

namespace {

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
    "  --living MODE         people who may be living (no death line, and born\n"
    "                        within the last 100 years, or without a birth year\n"
    "                        but with a child or spouse born within them):\n"
    "                        hide (the default) shows them as \"Living\" only,\n"
    "                        names shows their names only, full everything\n"
    "  --data DIR            the folder of family.vlm and the tree files; by default\n"
    "                        the data directory of CONFIG.VLM in the current folder,\n"
    "                        else the current folder\n"
    "  -h, --help            this text\n"
    "  --version             the version\n"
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
            continue;
        }
        if (arg == "--version") {
            a.version = true;
            continue;
        }
        if (arg.starts_with("-") && arg != "-") {
            std::string name = arg.substr(0, arg.find('='));
            std::optional<std::string>* slot = name == "--data"                      ? &a.data
                                               : name == "-o" || name == "--output" ? &a.output
                                               : name == "--living"                  ? &a.living
                                                                                     : nullptr;
            if (!slot) return "unknown option " + name;
            if (arg.find('=') != std::string::npos)
                *slot = arg.substr(arg.find('=') + 1);
            else if (i + 1 < args.size())
                *slot = args[++i];
            else
                return name + " needs a value";
            continue;
        }
        a.positional.push_back(arg);
    }
    return {};
}

std::optional<Living> LivingOf(const std::string& text) {
    if (text == "hide") return Living::Hide;
    if (text == "names") return Living::Names;
    if (text == "full") return Living::Full;
    return std::nullopt;
}

// The data directory: --data, else what CONFIG.VLM says, else the current
// folder, as the program itself would find it.
bool UseDataDirectory(const Arguments& a, std::ostream& err) {
    shell::ReadConfig();
    if (a.data) {
        std::error_code ec;
        std::string folder = std::filesystem::absolute(*a.data, ec).string();
        if (folder.empty() || folder.back() != '/') folder += '/';
        store::DataDirectory = store::DosDirectory(folder);
    }
    std::string folder = store::LinuxFolder(store::DataDirectory);
    if (folder.empty() || !platform::Current->DirectoryExists(folder)) {
        err << "velmora-site: the data directory " << (folder.empty() ? store::DataDirectory : folder)
            << " is no folder\n";
        return false;
    }
    store::ReadFamilyIndex();
    return true;
}

bool IsNumber(const std::string& s) {
    return !s.empty() && s.size() <= 2 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads the tree into the record table; description from family.vlm, or the
// file's name for a tree file.
int ReadTree(const Arguments& a, std::string& description, std::ostream& err) {
    const std::string& tree = a.positional[0];
    if (!IsNumber(tree)) {
        if (!store::ReadTreeFile(platform::ResolvePath(tree))) {
            err << "velmora-site: cannot read the tree file " << tree << "\n";
            return ExitBadInput;
        }
        description = std::filesystem::path(tree).stem().string();
        return ExitDone;
    }
    int n = std::stoi(tree);
    if (n < 1 || n > store::MaxTrees) {
        err << "velmora-site: tree numbers are 1 to 90\n";
        return ExitBadUsage;
    }
    if (!UseDataDirectory(a, err)) return ExitBadInput;
    description = store::FamilyIndex[static_cast<std::size_t>(n)];
    if (description.empty()) {
        err << "velmora-site: tree " << n << " is not in " << store::FamilyFileName << "\n";
        return ExitBadInput;
    }
    if (!store::ReadTreeFile(store::TreeFileOf(n))) {
        err << "velmora-site: cannot read " << store::TreeFileOf(n) << "\n";
        return ExitBadInput;
    }
    return ExitDone;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Arguments a;
    std::string error = Parse(args, a);
    if (error.empty() && (a.help || a.version)) {
        out << (a.help ? Usage : "velmora-site " VELMORA_VERSION "\n");
        return ExitDone;
    }
    Options options;
    if (error.empty() && a.positional.size() != 1) error = "give one tree";
    if (error.empty() && !a.output) error = "give the site's folder with -o";
    if (error.empty() && a.living && !LivingOf(*a.living)) error = "--living is hide, names or full";
    if (!error.empty()) {
        err << "velmora-site: " << error << " (see --help)\n";
        return ExitBadUsage;
    }
    if (a.living) options.living = *LivingOf(*a.living);
    options.year = platform::Current->Now().year;
    store::AllocateRecordTable();
    std::string description;
    int code = ReadTree(a, description, err);
    if (code == ExitDone && !Publish(*a.output, BuildSite(description, options), err)) code = ExitBadInput;
    store::ReleaseRecordTable();
    return code;
}

}  // namespace site
