// A small file system of its own for tests that need a full disk: a tmpfs
// mounted on a folder, where the machine lets the test mount one (root).
#pragma once

#include <cstddef>
#include <string>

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

}  // namespace test
