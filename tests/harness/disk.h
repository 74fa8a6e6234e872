// What the tests of files on disk share: a small file system of its own for
// tests that need a full disk (a tmpfs mounted on a folder, where the machine
// lets the test mount one: root), the temporary files of safe writes found in
// a folder, and a process id that no process has.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace test {

class SmallDisk {
public:
    // Mounts bytes of room on folder (made when missing).
    SmallDisk(const std::string& folder, std::size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // False when the machine refused the mount; the folder is then a plain one.
    bool Mounted() const { return mounted_; }
    // Takes all the room left ("filler" in the folder), and gives it back.
    void Fill() const;
    void Unfill() const;

private:
    std::string folder_;
    bool mounted_ = false;
};

// The temporary files of safe writes in folder.
std::vector<std::string> Temporaries(const std::string& folder);

// A process id that no process has: a child that has ended and been reaped.
pid_t DeadPid();

}  // namespace test
