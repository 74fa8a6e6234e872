// The option layer: how a command line is read from a program's table, and
// the options part of --help made from it.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/options.h"

namespace {

// Checks how a command line is read, how a bad one is refused and how the option list is printed,
// all from one constant table. Tool and NoCommands share that table, but only Tool has commands,
// which decides what the first plain word becomes. Word lists go through cli::Parse, and the
// returned line is compared by command, arguments, option values and error text. Messages and help
// are compared character for character.
constexpr cli::Option Table[] = {
    {.name = "--output", .shortName = "-o", .value = "FOLDER", .help = "the folder"},
    {.name = "--description", .value = "TEXT", .help = "the description,\nat most 60 characters"},
    {.name = "--verbose", .help = "every line"},
    {.name = "--a-very-long-option-name", .value = "VALUE", .help = "beyond the column"},
};
constexpr cli::Command Commands[] = {{"export"}, {"import"}};
constexpr cli::Program Tool{.name = "tool", .usage = "Usage: tool\n\n", .options = Table, .commands = Commands};
constexpr cli::Program NoCommands{.name = "plain", .options = Table};

struct Case {
    std::vector<std::string> args;
    std::string command, arguments, output, description, error;  // arguments joined by '|'
    bool verbose = false;
};

// The bar goes in only when something is already there, so one word stands alone and an empty list
// gives an empty string.
std::string Joined(const std::vector<std::string>& words) {
    std::string joined;
    for (const auto& w : words) joined += (joined.empty() ? "" : "|") + w;
    return joined;
}

TEST(Options, ReadsACommandLineFromTheTable) {
    // What was read before a mistake stays in the line: import a.ged -o reports the missing value
    // and still holds the command and a.ged. A value starts after the first equals sign, so
    // --output=a=b gives a=b, and the word after --description is its value even when it looks
    // like an option.
    const Case cases[] = {
        {{"export", "1", "out.ged"}, "export", "1|out.ged", "", "", ""},
        // Options anywhere, by either name, "NAME VALUE" or "NAME=VALUE".
        {{"-o", "x", "import", "a.ged", "--verbose"}, "import", "a.ged", "x", "", "", true},
        {{"import", "--output=a=b", "--description", "-o"}, "import", "", "a=b", "-o", ""},
        {{"import", "-o=x"}, "import", "", "x", "", ""},
        {{"import", "--description="}, "import", "", "", "", ""},
        // "-" is a word (standard input or output); the last value counts.
        {{"export", "-", "-o", "a", "-o", "b"}, "export", "-", "b", "", ""},
        // Refused, at the first mistake.
        {{"export", "-q", "--nothing"}, "export", "", "", "", "unknown option -q"},
        {{"--nothing=1", "-q"}, "", "", "", "", "unknown option --nothing"},
        {{"import", "--verbose=yes"}, "import", "", "", "", "--verbose takes no value"},
        {{"import", "a.ged", "-o"}, "import", "a.ged", "", "", "-o needs a value"},
        {{"--output"}, "", "", "", "", "--output needs a value"},
        {{"-O", "x"}, "", "", "", "", "unknown option -O"},
        {{"--out", "x"}, "", "", "", "", "unknown option --out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        cli::Line line = cli::Parse(Tool, c.args);
        EXPECT_EQ(line.error, c.error);
        EXPECT_EQ(line.command, c.command);
        EXPECT_EQ(Joined(line.arguments), c.arguments);
        // An absent option and an empty one both come out as an empty string here, so the
        // difference is checked after the loop.
        EXPECT_EQ(line.Value("--output").value_or(""), c.output);
        EXPECT_EQ(line.Value("--description").value_or(""), c.description);
        EXPECT_EQ(line.Has("--verbose"), c.verbose);
    }
    // An option given empty is given; one not given has no value.
    EXPECT_TRUE(cli::Parse(Tool, {"--description="}).Value("--description").has_value());
    EXPECT_FALSE(cli::Parse(Tool, {"export"}).Value("--description").has_value());
    // Without commands every word is an argument.
    cli::Line plain = cli::Parse(NoCommands, {"export", "7"});
    EXPECT_EQ(plain.command, "");
    EXPECT_EQ(Joined(plain.arguments), "export|7");
}

TEST(Options, RefusesInTheProgramsWords) {
    std::ostringstream err;
    EXPECT_EQ(cli::Refuse(Tool, "unknown option -q", err), cli::ExitBadUsage);
    EXPECT_EQ(err.str(), "tool: unknown option -q (see --help)\n");
}

TEST(Options, HelpListsTheTableAtItsColumn) {
    // Help texts start after 24 characters, and a line break inside one continues at that column.
    // The long option takes 33 characters with its value name, so its text follows after two
    // spaces instead.
    EXPECT_EQ(cli::Help(Tool),
              "Usage: tool\n"
              "\n"
              "Options:\n"
              "  -o, --output FOLDER   the folder\n"
              "  --description TEXT    the description,\n"
              "                        at most 60 characters\n"
              "  --verbose             every line\n"
              "  --a-very-long-option-name VALUE  beyond the column\n");
}

}  // namespace
