// velmora: start the terminal, run the program, put the terminal back.
#include "platform/terminal.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    return platform::RunInTerminal(argc, argv, [] { return shell::Run(); });
}
