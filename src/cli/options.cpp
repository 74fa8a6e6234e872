/*
 * Reads command lines against a Program table and writes the help, the refusals and the bash
 * completion from the same table. Parse sorts the words into a Line and stops at the first
 * mistake, which it leaves in the line's error. Answer then deals with --help and --version, and
 * Refuse reports a mistake and gives the exit code. Line::given is keyed by views of the table's
 * option names, so the text of the table must outlive each Line.
 */
#include "cli/options.h"

#include <algorithm>

#include "version.h"

namespace cli {

namespace {

// Gives a pointer into the table, or null when no option has the name. The test for an empty
// shortName keeps an option without one from matching an empty name.
const Option* Find(const Program& program, std::string_view name) {
    for (const Option& option : program.options)
        if (option.name == name || (!option.shortName.empty() && option.shortName == name)) return &option;
    return nullptr;
}

// A program without commands still has a nameless entry for its arguments, so a list that is not
// empty proves nothing.
bool HasCommands(const Program& program) {
    return std::any_of(program.commands.begin(), program.commands.end(),
                       [](const Command& c) { return !c.name.empty(); });
}

// The words are views into text, and runs of blanks yield no empty words. The min turns npos,
// after the last word, into the end of text.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    for (std::size_t at = text.find_first_not_of(' '); at != std::string_view::npos;
         at = text.find_first_not_of(' ', at)) {
        std::size_t end = std::min(text.find(' ', at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// Whether option is offered with command ("-": before a command).
bool OfferedWith(const Option& option, std::string_view command) {
    // A program without commands asks with "", which Words never yields, so it is offered just the
    // options whose list is empty.
    if (option.commands.empty()) return true;
    auto words = Words(option.commands);
    return std::find(words.begin(), words.end(), command) != words.end();
}

// The names of an option as the shell offers them or matches them.
std::string Names(const Option& option, std::string_view between) {
    std::string names(option.name);
    if (!option.shortName.empty()) names += std::string(between) + std::string(option.shortName);
    return names;
}

// The shell code that completes "$cur" as what of words.
std::string CompleteCode(Complete what, std::string_view words) {
    // The words go into the shell code as they stand. For Files they are unquoted, so each
    // extension reaches the helper as an argument of its own.
    switch (what) {
        case Complete::Nothing: return "";
        case Complete::Directory: return "_velmora_directories \"$cur\"";
        case Complete::Files: return "_velmora_files \"$cur\" " + std::string(words);
        case Complete::Words: return "COMPREPLY=($(compgen -W \"" + std::string(words) + "\" -- \"$cur\"))";
        case Complete::Tree: return "_velmora_trees \"$cur\"";
    }
    return "";
}

// The options offered with command, for compgen -W.
std::string OptionWords(const Program& program, std::string_view command) {
    std::string words;
    for (const Option& option : program.options)
        if (OfferedWith(option, command)) words += (words.empty() ? "" : " ") + Names(option, " ");
    return words;
}

// The case arms that complete the arguments of command by their position.
std::string ArgumentArms(const Command& command, std::string_view indent) {
    std::string arms;
    for (std::size_t i = 0; i < command.arguments.size(); ++i) {
        std::string code = CompleteCode(command.arguments[i].complete, command.arguments[i].words);
        // An argument with nothing to offer gets no arm, but the others keep their numbers: if
        // only the second can be completed, the one arm is "1)".
        if (!code.empty()) arms += std::string(indent) + std::to_string(i) + ") " + code + " ;;\n";
    }
    return arms;
}

}  // namespace

// None means the option was not given, "" that it was a switch or had an empty value. Ask by the
// table's name, not shortName, since Parse files both spellings under name.
std::optional<std::string> Line::Value(std::string_view option) const {
    auto found = given.find(option);
    if (found == given.end()) return std::nullopt;
    return found->second;
}

Line Parse(const Program& program, const std::vector<std::string>& args) {
    Line line;
    bool commands = HasCommands(program);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // "-" and "" are words; anything longer that starts with '-' must be an option, even "-5".
        if (arg.size() < 2 || arg[0] != '-') {
            // The first word is taken as the command without a look at the table, so an unknown
            // command is no error here.
            if (commands && line.command.empty())
                line.command = arg;
            else
                line.arguments.push_back(arg);
            continue;
        }
        std::size_t equals = arg.find('=');
        // Only the first '=' splits: "--data=a=b" gives the name "--data" and the value "a=b".
        // Without one, substr takes the whole word.
        std::string name = arg.substr(0, equals);
        const Option* option = Find(program, name);
        if (!option) {
            line.error = "unknown option " + name;
            break;
        }
        if (option->value.empty()) {
            if (equals != std::string::npos) {
                line.error = name + " takes no value";
                break;
            }
            line.given[option->name] = "";
        } else if (equals != std::string::npos) {
            line.given[option->name] = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next word is the value whatever it looks like, so "--data --help" sets --data to
            // "--help". When an option is repeated, the last value stays.
            line.given[option->name] = args[++i];
        } else {
            line.error = name + " needs a value";
            break;
        }
    }
    return line;
}

bool Answer(const Program& program, const Line& line, std::string_view more, std::ostream& out) {
    // False also stands for a mistake, so the caller still has to look at line.error.
    if (!line.error.empty()) return false;
    if (line.Has("--help"))
        out << Help(program) << more;
    else if (line.Has("--version"))
        out << program.name << " " << VELMORA_VERSION << "\n";
    else
        return false;
    return true;
}

int Refuse(const Program& program, std::string_view error, std::ostream& err) {
    err << program.name << ": " << error << " (see --help)\n";
    return ExitBadUsage;
}

std::string Help(const Program& program) {
    std::string text(program.usage);
    text += "Options:\n";
    for (const Option& option : program.options) {
        std::string label = "  ";
        if (!option.shortName.empty()) label += std::string(option.shortName) + ", ";
        label += option.name;
        if (!option.value.empty()) label += " " + std::string(option.value);
        label += "  ";
        // The max pads but never cuts: "  -o, --output FILE  " has 21 characters and grows to 24,
        // while a longer label pushes its first help line to the right.
        label.resize(std::max(label.size(), program.helpColumn), ' ');
        std::string_view help = option.help;
        for (std::size_t end = help.find('\n'); end != std::string_view::npos; end = help.find('\n')) {
            text += label + std::string(help.substr(0, end)) + "\n";
            label.assign(program.helpColumn, ' ');
            help.remove_prefix(end + 1);
        }
        text += label + std::string(help) + "\n";
    }
    return text;
}

// The generated function tries three things in turn: the value of the option before the cursor,
// then option names if the word starts with '-', then commands or arguments by position.
std::string BashCompletion(const Program& program) {
    std::string function = "_" + std::string(program.name);
    std::replace(function.begin(), function.end(), '-', '_');
    bool commands = HasCommands(program);
    std::string code = function + "()\n{\n    local cur prev command_word positional\n    COMPREPLY=()\n"
                                  "    _velmora_words\n    case $prev in\n";
    std::string takesValue;
    for (const Option& option : program.options) {
        if (option.value.empty()) continue;
        takesValue += (takesValue.empty() ? "" : " ") + Names(option, " ");
        std::string complete = CompleteCode(option.complete, option.words);
        code += "        " + Names(option, " | ") + ")\n";
        if (!complete.empty()) code += "            " + complete + "\n";
        // The arm returns even with nothing to offer, so a free text value is not completed as a
        // command or an argument.
        code += "            return\n            ;;\n";
    }
    code += "    esac\n    _velmora_position \"" + takesValue + "\"" + (commands ? " commands" : "") + "\n";
    code += "    if [[ $cur == -* ]]; then\n";
    if (commands) {
        // Starts from the options offered before a command; the arms replace them once
        // $command_word is a known command.
        code += "        local options=\"" + OptionWords(program, "-") + "\"\n        case $command_word in\n";
        for (const Command& command : program.commands)
            code += "            " + std::string(command.name) + ") options=\"" +
                    OptionWords(program, command.name) + "\" ;;\n";
        code += "        esac\n";
    } else {
        code += "        local options=\"" + OptionWords(program, "") + "\"\n";
    }
    code += "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n        return\n    fi\n";
    if (commands) {
        std::string names;
        for (const Command& command : program.commands) names += (names.empty() ? "" : " ") + std::string(command.name);
        // The empty pattern is the case where no command has been typed yet, so the command names
        // are offered.
        code += "    case $command_word in\n        \"\") COMPREPLY=($(compgen -W \"" + names + "\" -- \"$cur\")) ;;\n";
        for (const Command& command : program.commands) {
            std::string arms = ArgumentArms(command, "                ");
            if (arms.empty()) continue;
            code += "        " + std::string(command.name) + ")\n            case $positional in\n" + arms +
                    "            esac\n            ;;\n";
        }
        code += "    esac\n";
    } else if (!program.commands.empty()) {
        // The nameless entry holds the arguments, so their positions are matched without a case on
        // the command.
        std::string arms = ArgumentArms(program.commands.front(), "        ");
        if (!arms.empty()) code += "    case $positional in\n" + arms + "    esac\n";
    }
    return code + "}\ncomplete -F " + function + " " + std::string(program.name) + "\n";
}

}  // namespace cli
