// Real files for both platforms: whole-file reads, safe writes through a
// temporary file and rename, and names matched without regard to case.
#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <strings.h>

namespace platform {

namespace {

std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name with a NUL byte (one read from a damaged CONFIG.VLM) would reach the
// system cut short at the NUL, naming another file: it names none.
bool Nameable(const std::string& path) { return !path.empty() && path.find('\0') == std::string::npos; }

constexpr const char* TempMark = ".tmp";

// ".name.tmp<pid>": the temporary file a safe write of name makes.
std::string TempName(const std::string& name, long pid) { return "." + name + TempMark + std::to_string(pid); }

// The process id of a temporary file of a safe write of name, or 0 when
// entry is no such file.
long TempPid(const std::string& entry, const std::string& name) {
    std::string prefix = "." + name + TempMark;
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return 0;
    std::string digits = entry.substr(prefix.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stol(digits);
}

// Removes the temporary files of earlier writes of path whose process is
// gone: a save killed before its rename leaves one, and on a full disk it
// holds the space the next save needs. A temporary file of a running
// process (another instance writing the same file) is left to it.
void RemoveStaleTemps(const std::string& path) {
    std::string folder = FolderOf(path);
    std::string name = NameOf(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir)) {
        long pid = TempPid(entry->d_name, name);
        if (pid > 0 && pid <= INT_MAX && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
            errno == ESRCH)
            stale.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    for (const auto& entry : stale) ::unlink((folder + entry).c_str());
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string ResolvePath(const std::string& path) {
    if (!Nameable(path)) return path;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return path;
    std::string folder = FolderOf(path);
    std::string name = NameOf(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return path;
    std::string found = path;
    while (dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = (path.find('/') == std::string::npos ? std::string() : folder) + entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::size_t stop = end;
        if (stop > start && bytes[stop - 1] == '\r') --stop;
        lines.push_back(bytes.substr(start, stop - start));
        start = end + 1;
    }
    return lines;
}

std::optional<std::string> Platform::ReadFile(const std::string& path) {
    if (!Nameable(path)) return std::nullopt;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

bool Platform::WriteFileSafely(const std::string& path, const std::string& bytes) {
    if (!Nameable(path)) return false;
    RemoveStaleTemps(path);
    std::string temp = FolderOf(path) + TempName(NameOf(path), ::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dirfd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd >= 0) {
        ::fsync(dirfd);
        ::close(dirfd);
    }
    return true;
}

bool Platform::RemoveFile(const std::string& path) { return Nameable(path) && ::unlink(path.c_str()) == 0; }

bool Platform::DirectoryExists(const std::string& path) {
    if (!Nameable(path)) return false;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
