// velmora-gedcom: a plain console program. Files go through the machine
// layer of every program, as the terminal program's do; it has no
// screen, keyboard or printer.
#include <iostream>
#include <string>
#include <vector>

#include "gedcom.h"
#include "platform/system.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    platform::System machine;
    platform::Host = &machine;
    std::vector<std::string> args(argv + 1, argv + argc);
    int code = gedcom::Run(args, std::cout, std::cerr);
    std::cout.flush();
    return code;
}
