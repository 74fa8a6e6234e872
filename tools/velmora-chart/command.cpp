// The command line: the three charts, their options, usage and exit codes.
#include <charconv>
#include <cstdio>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "arguments.h"
#include "cli/options.h"
#include "chart.h"
#include "gedcom.h"
#include "chart/published.h"
#include "platform/system.h"
#include "store/records.h"

namespace velmora_chart {

namespace {

// The three charts share one pair of positionals: completion offers trees for the first and
// nothing for the person.
constexpr cli::Argument ChartArguments[] = {{cli::Complete::Tree}, {cli::Complete::Nothing}};
constexpr cli::Command Commands[] = {
    {"ancestors", ChartArguments}, {"descendants", ChartArguments}, {"fan", ChartArguments}};

// The ranges and defaults told here are only text. Validate enforces the ranges and Choice holds
// the default values, so a new limit or default has to be changed there as well. The words offered
// for -o, --degrees and --paper must likewise stay among those that FormatOf, Validate and
// PaperNamed accept.
constexpr cli::Option OptionTable[] = {
    {.name = "-o",
     .value = "FILE",
     .help = "the picture to write: FILE.svg, FILE.pdf or FILE.png;\n"
             "without -o, or with -o -, the chart goes to standard\n"
             "output as text (an ancestors fan as a pedigree, a\n"
             "descendants fan as the descendants)",
     .commands = "ancestors descendants fan",
     .complete = cli::Complete::Files,
     .words = "svg pdf png"},
    {.name = "--generations",
     .value = "N",
     .help = "generations shown, the person's included (1 to 99;\n"
             "default 5)",
     .commands = "ancestors descendants fan"},
    {.name = "--degrees",
     .value = "D",
     .help = "the fan's span: 180 (default), 270 or 360",
     .commands = "fan",
     .complete = cli::Complete::Words,
     .words = "180 270 360"},
    {.name = "--descendants", .help = "fan: the person's descendants instead of ancestors", .commands = "fan"},
    {.name = "--dpi",
     .value = "N",
     .help = "a PNG's resolution, 10 to 1200 (default 96); a chart\n"
             "too large for a PNG at it is drawn at the largest\n"
             "that fits, and a remark says so",
     .commands = "ancestors descendants fan"},
    {.name = "--paper",
     .value = "SIZE",
     .help = "a PDF over pages of A4, A3 or letter, numbered and\n"
             "marked where they join; without it a PDF is one page,\n"
             "scaled down (with a remark) beyond 14,400 points",
     .commands = "ancestors descendants fan",
     .complete = cli::Complete::Words,
     .words = "A4 A3 letter"},
    {.name = "--landscape", .help = "--paper's pages on their side", .commands = "ancestors descendants fan"},
    {.name = "--living",
     .value = "MODE",
     .help = "people who may be living (see below): full (the\n"
             "default) draws everything, names their names only,\n"
             "hide a box \"Living\" with nothing of theirs, not\n"
             "even their parents, spouses or children",
     .commands = "ancestors descendants fan",
     .complete = cli::Complete::Words,
     .words = "hide names full"},
    tool::DataOption("ancestors descendants fan"),
    tool::HelpOption,
    {.name = "--version", .help = "the version", .commands = "-"},
};

constexpr cli::Program CommandLineOf{
    .name = "velmora-chart",
    .usage = "Usage: velmora-chart ancestors   [OPTIONS] TREE PERSON\n"
             "       velmora-chart descendants [OPTIONS] TREE PERSON\n"
             "       velmora-chart fan         [OPTIONS] TREE PERSON\n"
             "\n"
             "Draws a family tree chart of PERSON of tree TREE.\n"
             "\n"
             "  ancestors    the person at the left, each generation of ancestors one\n"
             "               column further right, parents centred on their child\n"
             "  descendants  generations as columns from left to right: the person,\n"
             "               each spouse in the next column one below the other with\n"
             "               the marriage's date (and \"div.\"), that couple's\n"
             "               children in the column after; a large family grows down\n"
             "               the page\n"
             "  fan          the ancestors in rings around the person; with\n"
             "               --descendants the descendants in rings\n"
             "\n"
             "TREE is a tree number of the data directory or the path of a tree file;\n"
             "PERSON a record number or a full name (first and last, or first, middle\n"
             "and last). A name that fits several people is refused with their record\n"
             "numbers.\n"
             "\n",
    .options = OptionTable,
    .commands = Commands,
    .helpColumn = 21,
};

// The prefix of each message on err, taken from the table so that it cannot differ from the name
// in the usage.
constexpr std::string_view Program = CommandLineOf.name;

// Between the options and the rule of who may be living.
constexpr const char* UsageMiddle =
    "\n"
    "A person reached twice is drawn each time, the later boxes marked \"see\"\n"
    "with the name and year of birth; a loop of links stops at the repeat,\n"
    "marked \"loop: see\". Dates read \"c. 1851\", \"bef. 1920\", \"14 Mar 1848\".\n"
    "A parent the tree does not know is an empty box beside the other. Broken\n"
    "links are left out and listed on standard error.\n"
    "\n";
// After the rule of who may be living.
constexpr const char* UsageEnd =
    "\n"
    "Exit codes: 0 done, 1 bad input (a tree, person or file that cannot be\n"
    "read or written), 2 bad usage.\n";

// The command line as typed, still unchecked. An empty optional means the option was not given,
// which Validate needs to tell apart from a given value in order to keep a default or refuse a
// combination.
struct Arguments {
    std::string command;
    std::vector<std::string> positional;
    std::optional<std::string> output, generations, degrees, dpi, data, living, paper;
    bool descendants = false, landscape = false;
};

Arguments ArgumentsOf(const cli::Line& line) {
    // Filled by position, so this order must follow the members of Arguments. The seven optionals
    // have one type: two of them swapped would still compile and send one option's text to
    // another.
    return {line.command,          line.arguments,          line.Value("-o"),        line.Value("--generations"),
            line.Value("--degrees"), line.Value("--dpi"),     line.Value("--data"),    line.Value("--living"),
            line.Value("--paper"),   line.Has("--descendants"), line.Has("--landscape")};
}

// A whole number from low to high, or an error naming the option.
std::string Number(const std::optional<std::string>& text, const char* option, int low, int high, int& value) {
    // An option not given leaves value alone, so the default already in Choice stands.
    if (!text) return {};
    int n = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
    // from_chars stops at the first character that is no digit, so "12x" parses as 12 but ends
    // early and is refused. Empty text and numbers too large for an int come back in ec; "-5"
    // parses and then falls below low.
    if (ec != std::errc() || end != text->data() + text->size() || n < low || n > high)
        return std::string(option) + " takes a number from " + std::to_string(low) + " to " + std::to_string(high);
    value = n;
    return {};
}

// The checked form of Arguments, which Chart works from. Its initial values are the defaults,
// since Validate writes only what the command line gave, apart from kind, which the command sets.
struct Choice {
    Kind kind = Kind::Ancestors;
    int generations = 5, degrees = 180, dpi = 96;
    published::Living living = published::Living::Full;
    std::optional<Format> format;  // none: text
    std::optional<chart::Size> paper;
};

std::optional<Paper> PaperNamed(std::string name) {
    // Folds ASCII letters only, whatever the locale, so "LETTER" and "a4" are both found.
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (name == "a4") return Paper::A4;
    if (name == "a3") return Paper::A3;
    if (name == "letter") return Paper::Letter;
    return std::nullopt;
}

std::optional<Format> FormatOf(const std::string& path) {
    // The extension with its dot, or nothing when the path has no dot. "out/Chart.PDF" gives
    // ".PDF", lowered below to ".pdf"; "my.trees/chart" gives ".trees/chart", which matches no
    // format.
    std::string ext = path.substr(path.find_last_of('.') == std::string::npos ? path.size() : path.find_last_of('.'));
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (ext == ".svg") return Format::Svg;
    if (ext == ".pdf") return Format::Pdf;
    if (ext == ".png") return Format::Png;
    return std::nullopt;
}

// Turns a into c and returns the first complaint found, or an empty string when all is well. After
// a complaint c may be half filled and must not be used.
std::string Validate(const Arguments& a, Choice& c) {
    if (a.command == "ancestors")
        c.kind = Kind::Ancestors;
    else if (a.command == "descendants")
        c.kind = Kind::Descendants;
    else if (a.command == "fan")
        c.kind = a.descendants ? Kind::DescendantFan : Kind::Fan;
    else
        return a.command.empty() ? "no chart given" : "unknown chart " + a.command;
    // Chart indexes both positionals without looking at their number; this check is what allows
    // it.
    if (a.positional.size() != 2) return a.command + " takes a tree and a person";
    bool fan = a.command == "fan";
    // Tested on whether the options were given, not on their values: even --degrees 180, the
    // default, is refused for the other charts.
    if (!fan && (a.degrees || a.descendants)) return "--degrees and --descendants are for the fan";
    // Each further check runs only while error is empty, so the first bad option is the one
    // reported.
    std::string error = Number(a.generations, "--generations", 1, 99, c.generations);
    if (error.empty()) error = Number(a.dpi, "--dpi", 10, 1200, c.dpi);
    if (error.empty()) error = Number(a.degrees, "--degrees", 180, 360, c.degrees);
    // The range above lets through values between the three spans: 200 passes it and is refused
    // here, while 90 already got the range message.
    if (error.empty() && c.degrees != 180 && c.degrees != 270 && c.degrees != 360)
        error = "--degrees takes 180, 270 or 360";
    if (!error.empty()) return error;
    if (a.living) {
        std::optional<published::Living> living = published::LivingNamed(*a.living);
        if (!living) return "--living is hide, names or full";
        c.living = *living;
    }
    // Without -o, or with "-", format stays empty, and Chart takes that as the order for text.
    if (a.output && *a.output != "-") {
        c.format = FormatOf(*a.output);
        if (!c.format) return "the output " + *a.output + " must end in .svg, .pdf or .png";
    }
    if (a.landscape && !a.paper) return "--landscape is for --paper";
    if (a.paper) {
        std::optional<Paper> paper = PaperNamed(*a.paper);
        if (!paper) return "--paper is A4, A3 or letter";
        // Has to come after format is set above. An empty format also differs from Pdf, so --paper
        // with a text chart is refused by the same test.
        if (c.format != Format::Pdf) return "--paper is for a PDF";
        c.paper = PaperSize(*paper, a.landscape);
    }
    return {};
}

std::string Title(const std::string& description, Kind kind, const chart::Person& person) {
    platform::DateTime now = platform::Host->Now();
    // The remainders bound the width of each field: a date such as 2031-04-09 takes 10 characters
    // and the closing zero, and even negative fields would need no more than 14 of the 16.
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", now.year % 10000, now.month % 100, now.day % 100);
    // The same split as in Chart, where it decides whether ancestors or descendants are read; the
    // two must agree or the title would name the wrong direction.
    bool up = kind == Kind::Ancestors || kind == Kind::Fan;
    return description + ": " + (up ? "ancestors of " : "descendants of ") + person.name +
           " (" + date + ")";
}

// Runs the steps in the one order they allow: the tree is read into the record table, the person
// is looked up in that table, the view is published from it, the family is read from the view, and
// only then is anything drawn. Run must have allocated the table before. Returns the exit code,
// with messages already on err.
int Chart(const Arguments& a, const Choice& c, std::ostream& out, std::ostream& err, bool utf8) {
    std::string description;
    const std::string& tree = a.positional[0];
    // The code is passed on as it is, because it differs by cause: a tree number outside 1 to 90
    // is bad usage, a file that cannot be read is bad input.
    if (int code = tool::ReadTree(tree, a.data, Program, description, err); code != tool::ExitDone) return code;
    store::RecordNumber person = 0;
    if (int code = tool::FindPerson(a.positional[1], Program, person, err); code != tool::ExitDone) return code;
    // Every chart is drawn from the published view: what --living leaves out
    // is not there to draw.
    published::Tree view = published::Publish(description, c.living, platform::Host->Now().year);
    gedcom::AddCompanion(view, tree);  // whole places and names in their own spelling
    bool up = c.kind == Kind::Ancestors || c.kind == Kind::Fan;
    chart::Family family =
        up ? chart::ReadAncestors(view, person, c.generations) : chart::ReadDescendants(view, person, c.generations);
    // Problems are only reported: the chart is still drawn without the broken links, and the exit
    // code does not change.
    for (const auto& problem : family.problems) err << Program << ": " << tree << ": " << problem << "\n";
    // Description and name come from the view and the family built on it, not from the record
    // table, so the title too follows what was published. The first node is read unconditionally;
    // the family must hold at least one.
    Page page{Title(view.description, c.kind, family.nodes[0].person)};
    if (!c.format) {
        out << TextChart(c.kind, family, page, utf8);
        // Flushed before the stream is tested, so that a write that fails only when the buffer is
        // emptied still turns into exit code 1.
        out.flush();
        return out ? tool::ExitDone : tool::ExitBadInput;
    }
    // The picture goes straight into the file as cairo makes it.
    std::string error;
    std::vector<std::string> remarks;
    // Holds back WriteOutput's general "cannot write" message until it is known whether DrawChart
    // left a better reason in error.
    std::ostringstream failure;
    // By position again: format, degrees, dpi, paper. The casts are required, since braces do not
    // accept an int variable for a double.
    Output output{*c.format, static_cast<double>(c.degrees), static_cast<double>(c.dpi), c.paper};
    // The lambda fills error and remarks by reference while WriteOutput runs it, so both are
    // complete once the call returns. When DrawChart returns false the write counts as failed and
    // a file already there stays as it was.
    bool done = tool::WriteOutput(*a.output, [&](const platform::Writer& write) {
        return DrawChart(c.kind, family, page, output, write, error, remarks);
    }, Program, failure);
    // Printed whether or not the file was written; a remark alone leaves the exit code at done.
    for (const std::string& remark : remarks) err << Program << ": " << *a.output << ": " << remark << "\n";
    // A chart that cairo could not make says why, not only that no file came.
    if (!error.empty())
        err << Program << ": " << *a.output << ": " << error << "\n";
    else
        err << failure.str();
    return done ? tool::ExitDone : tool::ExitBadInput;
}

}  // namespace

// The table is a constant with static lifetime, so the reference stays valid for as long as the
// program runs.
const cli::Program& CommandLine() { return CommandLineOf; }

// Settles everything that needs no tree first: a request that Answer meets, then errors of parsing
// and validation. Only a command line that passed both reaches the record table.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool utf8) {
    cli::Line line = cli::Parse(CommandLineOf, args);
    // The rule of who may be living is put in from the published module's own text, between the
    // two halves of the usage, so that the help has no second wording to keep in step.
    if (cli::Answer(CommandLineOf, line, std::string(UsageMiddle) + published::LivingRuleText + UsageEnd, out))
        return tool::ExitDone;
    Arguments a = ArgumentsOf(line);
    Choice choice;
    // Validate is skipped after a parsing error, whose message would otherwise be overwritten.
    // Both kinds then leave through the same refusal.
    if (line.error.empty()) line.error = Validate(a, choice);
    if (!line.error.empty()) return cli::Refuse(CommandLineOf, line.error, err);
    store::AllocateRecordTable();
    int code = Chart(a, choice, out, err, utf8);
    // Chart returns from several places, so the table is released here, once, for each exit code
    // it can return.
    store::ReleaseRecordTable();
    return code;
}

}  // namespace velmora_chart
