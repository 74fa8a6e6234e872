// velmora-chart: a plain console program; files and the clock come from
// the machine layer of every program.
#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "chart.h"
#include "platform/system.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::setlocale(LC_CTYPE, "");
    bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    platform::System machine;
    platform::Host = &machine;
    std::vector<std::string> args(argv + 1, argv + argc);
    int code = velmora_chart::Run(args, std::cout, std::cerr, utf8);
    std::cout.flush();
    return code;
}
