// velmora-chart: a plain console program on the console platform.
#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "chart.h"
#include "console.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::setlocale(LC_CTYPE, "");
    bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    tool::ConsolePlatform console;
    platform::Current = &console;
    std::vector<std::string> args(argv + 1, argv + argc);
    int code = velmora_chart::Run(args, std::cout, std::cerr, utf8);
    std::cout.flush();
    return code;
}
