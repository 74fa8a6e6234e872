/*
 * Mounts a tmpfs that lasts as long as its SmallDisk object, fills and empties it through one
 * file, picks out names in a folder that carry a process id, and makes a dead process id.
 */
#include "harness/disk.h"

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/platform.h"

namespace test {

SmallDisk::SmallDisk(const std::string& folder, std::size_t bytes) : folder_(folder) {
    std::filesystem::create_directories(folder_);
    std::string size = "size=" + std::to_string(bytes);
    mounted_ = ::mount("velmora-test", folder_.c_str(), "tmpfs", 0, size.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    // A lazy unmount succeeds even while a file inside is still open.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

void SmallDisk::Fill() const {
    std::ofstream filler(folder_ + "/filler", std::ios::binary | std::ios::app);
    // Whole blocks go first for speed; the flush brings a full disk to light, so the next write
    // fails and ends the loop.
    std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
    // The last few bytes that a block no longer fits in.
    filler.clear();
    while (filler.put('f') && filler.flush()) {
    }
}

void SmallDisk::Unfill() const { std::filesystem::remove(folder_ + "/filler"); }

std::vector<std::string> Temporaries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        std::string name = e.path().filename().string();
        if (platform::TemporaryPid(name) != 0) names.push_back(name);
    }
    return names;
}

pid_t DeadPid() {
    pid_t pid = ::fork();
    // _exit skips the exit handlers and buffered output inherited from the parent.
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

}  // namespace test
