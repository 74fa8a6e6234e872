// velmora: start the terminal, run the program, put the terminal back.
#include "platform/terminal.h"
#include "shell/shell.h"
#include "store/family.h"

int main(int argc, char** argv) {
    // Ended by a signal (the window closed, kill): unsaved changes go to a
    // rescue file beside the tree file.
    platform::OnTerminate = [] { store::RescueTree(); };
    return platform::RunInTerminal(argc, argv, [] { return shell::Run(); });
}
