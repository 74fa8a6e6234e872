// velmora: start the terminal, run the program, put the terminal back.
#include "platform/terminal.h"
#include "shell/shell.h"
#include "store/family.h"

int main(int argc, char** argv) {
    // Ended by a signal (the window closed, kill): unsaved changes go to a
    // rescue file beside the tree file (else in the start-up or the home
    // folder), and the shell is told where.
    platform::OnTerminate = [] {
        std::string path = store::RescueTree();
        return path.empty() ? path : "velmora: unsaved changes of the tree written to " + path + "\n";
    };
    shell::Session session;
    return platform::RunInTerminal(argc, argv, [&session] { return shell::Run(session); });
}
