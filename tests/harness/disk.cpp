#include "harness/disk.h"

#include <sys/mount.h>

#include <filesystem>
#include <fstream>

namespace test {

SmallDisk::SmallDisk(const std::string& folder, std::size_t bytes) : folder_(folder) {
    std::filesystem::create_directories(folder_);
    std::string size = "size=" + std::to_string(bytes);
    mounted_ = ::mount("velmora-test", folder_.c_str(), "tmpfs", 0, size.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

void SmallDisk::Fill() const {
    std::ofstream filler(folder_ + "/filler", std::ios::binary | std::ios::app);
    std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
    // The last few bytes that a block no longer fits in.
    filler.clear();
    while (filler.put('f') && filler.flush()) {
    }
}

void SmallDisk::Unfill() const { std::filesystem::remove(folder_ + "/filler"); }

}  // namespace test
