// The command lines of the programs. Each program declares its options in a
// table (Program); reading a command line, the options part of --help, the
// words of a refusal and the bash completion are all made from that table,
// so that every program answers alike.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The exit codes of every program.
constexpr int ExitDone = 0;
constexpr int ExitBadInput = 1;
constexpr int ExitBadUsage = 2;

// What the shell offers for a value or an argument.
enum class Complete {
    Nothing,    // free text: nothing to offer
    Directory,  // folders
    Files,      // files with one of the extensions in words, and folders
    Words,      // one of words
    Tree,       // a tree number of the data directory, or a tree file
};

struct Option {
    std::string_view name = {};       // "--data", or a short name alone ("-o")
    std::string_view shortName = {};  // "-o" beside "--output"; may be empty
    std::string_view value = {};      // the value's name in the help ("DIR"); empty: takes no value
    std::string_view help = {};       // each '\n' starts a line at the help column
    // The commands it is offered with, blank-separated, where "-" is the
    // command line before its command; empty: with every command and before one.
    std::string_view commands = {};
    Complete complete = Complete::Nothing;  // of the value
    std::string_view words = {};            // Words: the words; Files: the extensions
};

// An argument that is not an option, for the completion.
struct Argument {
    Complete complete = Complete::Nothing;
    std::string_view words = {};
};

// A command ("export"), the first word that is not an option, and what
// stands after it. A program without commands has one without a name.
struct Command {
    std::string_view name = {};
    std::span<const Argument> arguments = {};
};

struct Program {
    std::string_view name = {};   // "velmora-gedcom"
    std::string_view usage = {};  // the help before its list of options
    std::span<const Option> options = {};
    std::span<const Command> commands = {};
    std::size_t helpColumn = 24;  // where the options' help texts start
};

// A command line as read.
struct Line {
    std::string command;                 // for a program of commands
    std::vector<std::string> arguments;  // the words that are not options
    std::string error;                   // what is wrong, without the program's name
    std::map<std::string_view, std::string> given;  // option name to value ("" for a switch)

    bool Has(std::string_view option) const { return given.contains(option); }
    std::optional<std::string> Value(std::string_view option) const;
};

// Reads args (without the program's name): options as "--name VALUE",
// "--name=VALUE" or "-o VALUE", anywhere among the other words; "-" is a word.
// Stops at the first unknown option, value missing or value given to a switch.
Line Parse(const Program& program, const std::vector<std::string>& args);

// When line holds no mistake and asks for --help or --version: writes the
// help with more after it, or "program version", to out, and returns true.
bool Answer(const Program& program, const Line& line, std::string_view more, std::ostream& out);

// Writes "program: error (see --help)" to err; returns ExitBadUsage.
int Refuse(const Program& program, std::string_view error, std::ostream& err);

// The usage text and the list of options.
std::string Help(const Program& program);

// The bash function that completes the program's command line: its name is
// the program's with '_' for '-' and a '_' before ("_velmora_gedcom"). It
// calls the helpers of completions/common.bash.
std::string BashCompletion(const Program& program);

}  // namespace cli
