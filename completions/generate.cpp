// Writes the bash completion of the tools: the shared helpers, then the
// function of each program made from its table of options.
// Usage: velmora_completion COMMON.bash OUTPUT
#include <fstream>
#include <iostream>

#include "chart.h"
#include "cli/options.h"
#include "gedcom.h"
#include "site.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Usage: velmora_completion COMMON.bash OUTPUT\n";
        return cli::ExitBadUsage;
    }
    std::ifstream common(argv[1]);
    std::ofstream out(argv[2], std::ios::binary);
    if (!common || !out) {
        std::cerr << "velmora_completion: cannot read " << argv[1] << " or write " << argv[2] << "\n";
        return cli::ExitBadInput;
    }
    out << common.rdbuf();
    for (const cli::Program* program :
         {&gedcom::CommandLine(), &velmora_chart::CommandLine(), &site::CommandLine()})
        out << "\n" << cli::BashCompletion(*program);
    out.close();
    return out ? cli::ExitDone : cli::ExitBadInput;
}
