// velmora_gentree FOLDER: writes family.vlm with 90 trees and their tree
// files into FOLDER (tree 1 a full table of 2222 records).
#include <cstdio>
#include <filesystem>
#include <string>

#include "gentree.h"
#include "platform/headless.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora_gentree FOLDER\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    std::string folder = std::filesystem::absolute(argv[1]).lexically_normal().string();
    if (folder.back() != '/') folder += '/';
    platform::Headless machine(folder);
    platform::Use(&machine);
    bench::WriteTreeFolder(folder);
    if (!machine.sounds.empty()) {
        std::fprintf(stderr, "velmora_gentree: could not write the trees into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
