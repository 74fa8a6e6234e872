// velmora: read the command line, start the terminal, run the program, put
// the terminal back.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cli/options.h"
#include "platform/terminal.h"
#include "shell/shell.h"
#include "store/family.h"

namespace {

constexpr cli::Option OptionTable[] = {
    {.name = "--help", .help = "this text"},
    {.name = "--version", .help = "the version"},
};
constexpr cli::Command Commands[] = {{"", {}}};
constexpr cli::Program CommandLine{
    .name = "velmora",
    .usage = "Usage: velmora [--help | --version]\n"
             "\n"
             "VELMORA (TM), a genealogy program for the terminal. It keeps up to 90\n"
             "family trees as text files and reads CONFIG.VLM from the folder it is\n"
             "started in. It needs a window of at least 80 columns by 24 rows: in\n"
             "one of 24 rows the top line (date, time and version) is in the title.\n"
             "F1 shows help in the program; the manual page velmora(1) tells the\n"
             "keys, the files and how to bring back a rescue file.\n"
             "\n",
    .options = OptionTable,
    .commands = Commands,
    .helpColumn = 13,
};

}  // namespace

int main(int argc, char** argv) {
    // The program takes no arguments but --help and --version, alone.
    cli::Line line = cli::Parse(CommandLine, std::vector<std::string>(argv + 1, argv + argc));
    if (line.error.empty() && !line.arguments.empty()) line.error = "unknown argument " + line.arguments.front();
    if (line.error.empty() && argc > 2) line.error = "unknown argument " + std::string(argv[2]);
    if (!line.error.empty()) {
        std::ostringstream message;
        int code = cli::Refuse(CommandLine, line.error, message);
        std::fputs(message.str().c_str(), stderr);
        return code;
    }
    if (std::ostringstream answer; cli::Answer(CommandLine, line, "", answer)) {
        std::fputs(answer.str().c_str(), stdout);
        return cli::ExitDone;
    }
    // Ended by a signal (the window closed, kill): unsaved changes go to a
    // rescue file beside the tree file (else in the start-up or the home
    // folder), and the shell is told where.
    platform::OnTerminate = [] {
        std::string path = store::RescueTree();
        return path.empty() ? path : "velmora: unsaved changes of the tree written to " + path + "\n";
    };
    shell::Session session;
    return platform::RunInTerminal([&session] { return shell::Run(session); });
}
