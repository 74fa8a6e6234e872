// The command line: the three charts, their options, usage and exit codes.
#include <charconv>
#include <cstdio>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "arguments.h"
#include "chart.h"
#include "gedcom.h"
#include "platform/platform.h"
#include "chart/published.h"
#include "store/records.h"

namespace velmora_chart {

namespace {

constexpr const char* Program = "velmora-chart";

constexpr const char* Usage =
    "Usage: velmora-chart ancestors   [OPTIONS] TREE PERSON\n"
    "       velmora-chart descendants [OPTIONS] TREE PERSON\n"
    "       velmora-chart fan         [OPTIONS] TREE PERSON\n"
    "\n"
    "Draws a family tree chart of PERSON of tree TREE.\n"
    "\n"
    "  ancestors    the person at the left, each generation of ancestors one\n"
    "               column further right, parents centred on their child\n"
    "  descendants  top down: the person, the spouses in marriage order with\n"
    "               the marriage dates, and the children under each couple\n"
    "  fan          the ancestors in rings around the person; with\n"
    "               --descendants the descendants in rings\n"
    "\n"
    "TREE is a tree number of the data directory or the path of a tree file;\n"
    "PERSON a record number or a full name (first and last, or first, middle\n"
    "and last). A name that fits several people is refused with their record\n"
    "numbers.\n"
    "\n"
    "Options:\n"
    "  -o FILE            the picture to write: FILE.svg, FILE.pdf or FILE.png;\n"
    "                     without -o, or with -o -, the chart goes to standard\n"
    "                     output as text (an ancestors fan as a pedigree, a\n"
    "                     descendants fan as the descendants)\n"
    "  --generations N    generations shown, the person's included (1 to 99;\n"
    "                     default 5)\n"
    "  --degrees D        the fan's span: 180 (default), 270 or 360\n"
    "  --descendants      fan: the person's descendants instead of ancestors\n"
    "  --dpi N            a PNG's resolution, 10 to 1200 (default 96)\n"
    "  --living MODE      people who may be living (see below): full (the\n"
    "                     default) draws everything, names their names only,\n"
    "                     hide a box \"Living\" with nothing of theirs, not\n"
    "                     even their parents, spouses or children\n"
    "  --data DIR         the folder of family.vlm and the tree files; by default\n"
    "                     the data directory of CONFIG.VLM in the current folder,\n"
    "                     else the current folder\n"
    "  --help             this text\n"
    "  --version          the version\n"
    "\n"
    "A person reached twice is drawn each time, marked \"again\"; a loop of\n"
    "links stops at the repeat, marked \"loop\". Broken links are left out and\n"
    "listed on standard error.\n"
    "\n";
// After the rule of who may be living.
constexpr const char* UsageEnd =
    "\n"
    "Exit codes: 0 done, 1 bad input (a tree, person or file that cannot be\n"
    "read or written), 2 bad usage.\n";

struct Arguments {
    std::string command;
    std::vector<std::string> positional;
    std::optional<std::string> output, generations, degrees, dpi, data, living;
    bool descendants = false, help = false, version = false;
};

// Options as "--name VALUE", "--name=VALUE" and "-o FILE". Returns an error.
std::string Parse(const std::vector<std::string>& args, Arguments& a) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            a.help = true;
        } else if (arg == "--version") {
            a.version = true;
        } else if (arg == "--descendants") {
            a.descendants = true;
        } else if (arg.starts_with("--") || arg == "-o") {
            std::string name = arg.substr(0, arg.find('='));
            std::optional<std::string>* slot = name == "-o"              ? &a.output
                                               : name == "--generations" ? &a.generations
                                               : name == "--degrees"     ? &a.degrees
                                               : name == "--dpi"         ? &a.dpi
                                               : name == "--data"        ? &a.data
                                               : name == "--living"      ? &a.living
                                                                         : nullptr;
            if (!slot) return "unknown option " + name;
            if (std::string error = tool::OptionValue(args, i, *slot); !error.empty()) return error;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return "unknown option " + arg;
        } else if (a.command.empty()) {
            a.command = arg;
        } else {
            a.positional.push_back(arg);
        }
    }
    return {};
}

// A whole number from low to high, or an error naming the option.
std::string Number(const std::optional<std::string>& text, const char* option, int low, int high, int& value) {
    if (!text) return {};
    int n = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
    if (ec != std::errc() || end != text->data() + text->size() || n < low || n > high)
        return std::string(option) + " takes a number from " + std::to_string(low) + " to " + std::to_string(high);
    value = n;
    return {};
}

struct Choice {
    Kind kind = Kind::Ancestors;
    int generations = 5, degrees = 180, dpi = 96;
    published::Living living = published::Living::Full;
    std::optional<Format> format;  // none: text
};

std::optional<Format> FormatOf(const std::string& path) {
    std::string ext = path.substr(path.find_last_of('.') == std::string::npos ? path.size() : path.find_last_of('.'));
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (ext == ".svg") return Format::Svg;
    if (ext == ".pdf") return Format::Pdf;
    if (ext == ".png") return Format::Png;
    return std::nullopt;
}

std::string Validate(const Arguments& a, Choice& c) {
    if (a.command == "ancestors")
        c.kind = Kind::Ancestors;
    else if (a.command == "descendants")
        c.kind = Kind::Descendants;
    else if (a.command == "fan")
        c.kind = a.descendants ? Kind::DescendantFan : Kind::Fan;
    else
        return a.command.empty() ? "no chart given" : "unknown chart " + a.command;
    if (a.positional.size() != 2) return a.command + " takes a tree and a person";
    bool fan = a.command == "fan";
    if (!fan && (a.degrees || a.descendants)) return "--degrees and --descendants are for the fan";
    std::string error = Number(a.generations, "--generations", 1, 99, c.generations);
    if (error.empty()) error = Number(a.dpi, "--dpi", 10, 1200, c.dpi);
    if (error.empty()) error = Number(a.degrees, "--degrees", 180, 360, c.degrees);
    if (error.empty() && c.degrees != 180 && c.degrees != 270 && c.degrees != 360)
        error = "--degrees takes 180, 270 or 360";
    if (!error.empty()) return error;
    if (a.living) {
        std::optional<published::Living> living = published::LivingNamed(*a.living);
        if (!living) return "--living is hide, names or full";
        c.living = *living;
    }
    if (a.output && *a.output != "-") {
        c.format = FormatOf(*a.output);
        if (!c.format) return "the output " + *a.output + " must end in .svg, .pdf or .png";
    }
    return {};
}

std::string Title(const std::string& description, Kind kind, const chart::Person& person) {
    platform::DateTime now = platform::Current->Now();
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", now.year % 10000, now.month % 100, now.day % 100);
    bool up = kind == Kind::Ancestors || kind == Kind::Fan;
    return description + ": " + (up ? "ancestors of " : "descendants of ") + person.name +
           " (" + date + ")";
}

int Chart(const Arguments& a, const Choice& c, std::ostream& out, std::ostream& err, bool utf8) {
    std::string description;
    const std::string& tree = a.positional[0];
    if (int code = tool::ReadTree(tree, a.data, Program, description, err); code != tool::ExitDone) return code;
    store::RecordNumber person = 0;
    if (int code = tool::FindPerson(a.positional[1], Program, person, err); code != tool::ExitDone) return code;
    // Every chart is drawn from the published view: what --living leaves out
    // is not there to draw.
    published::Tree view = published::Publish(description, c.living, platform::Current->Now().year);
    gedcom::AddCompanion(view, tree);  // whole places and names in their own spelling
    bool up = c.kind == Kind::Ancestors || c.kind == Kind::Fan;
    chart::Family family =
        up ? chart::ReadAncestors(view, person, c.generations) : chart::ReadDescendants(view, person, c.generations);
    for (const auto& problem : family.problems) err << Program << ": " << tree << ": " << problem << "\n";
    Page page{Title(view.description, c.kind, family.nodes[0].person)};
    if (!c.format) {
        out << TextChart(c.kind, family, page, utf8);
        out.flush();
        return out ? tool::ExitDone : tool::ExitBadInput;
    }
    // The picture goes straight into the file as cairo makes it.
    std::string error;
    std::ostringstream failure;
    bool done = tool::WriteOutput(*a.output, [&](const platform::Writer& write) {
        return DrawChart(c.kind, family, page, *c.format, c.degrees, c.dpi, write, error);
    }, Program, failure);
    // A chart that cairo could not make says why, not only that no file came.
    if (!error.empty())
        err << Program << ": " << *a.output << ": " << error << "\n";
    else
        err << failure.str();
    return done ? tool::ExitDone : tool::ExitBadInput;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool utf8) {
    Arguments a;
    std::string error = Parse(args, a);
    if (error.empty() && a.help) {
        out << Usage << published::LivingRuleText << UsageEnd;
        return tool::ExitDone;
    }
    if (error.empty() && a.version) {
        out << Program << " " << VELMORA_VERSION << "\n";
        return tool::ExitDone;
    }
    Choice choice;
    if (error.empty()) error = Validate(a, choice);
    if (!error.empty()) {
        err << Program << ": " << error << " (see --help)\n";
        return tool::ExitBadUsage;
    }
    store::AllocateRecordTable();
    int code = Chart(a, choice, out, err, utf8);
    store::ReleaseRecordTable();
    return code;
}

}  // namespace velmora_chart
