// velmora-site: a plain console program. Files go through the platform
// layer's file operations like the program's own; nothing here needs the
// screen, the keyboard or the printer.
#include <iostream>
#include <string>
#include <vector>

#include "console.h"
#include "site.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    tool::ConsolePlatform console;
    platform::Current = &console;
    std::vector<std::string> args(argv + 1, argv + argc);
    int code = site::Run(args, std::cout, std::cerr);
    std::cout.flush();
    return code;
}
