// Real files for both platforms: whole-file reads, safe writes through a
// temporary file and rename, and names matched without regard to case.
#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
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

// True when the process that made the temporary file entry is gone: a
// save killed before its rename. A temporary file of a running process
// (another instance writing the same file) is left to it.
bool Orphaned(long pid) {
    return pid > 0 && pid <= INT_MAX && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
           errno == ESRCH;
}

// The process id in a temporary file's name (".name.tmp<pid>", any name),
// or 0 when entry is none.
long AnyTempPid(const std::string& entry) {
    auto mark = entry.rfind(TempMark);
    if (entry.empty() || entry[0] != '.' || mark == std::string::npos || mark < 2) return 0;
    return TempPid(entry, entry.substr(1, mark - 1));
}

// Removes the orphaned temporary files in folder, of path's name only or
// (path empty) of any name: on a full disk they hold the space the next
// save needs.
void RemoveOrphans(Platform& platform, const std::string& folder, const std::string& name) {
    std::vector<std::string> stale;
    for (const auto& entry : platform.FolderEntries(folder))
        if (Orphaned(name.empty() ? AnyTempPid(entry) : TempPid(entry, name))) stale.push_back(entry);
    for (const auto& entry : stale) ::unlink((folder + entry).c_str());
}

FileStamp StampFrom(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

bool WriteAll(int fd, std::string_view bytes) {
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

// Gathers small pieces into one write; a large piece goes straight on.
class FileWriter {
public:
    explicit FileWriter(int fd) : fd_(fd) {}

    bool Write(std::string_view bytes) {
        if (buffer_.size() + bytes.size() > Gather && !Flush()) return false;
        if (bytes.size() >= Gather) return WriteAll(fd_, bytes);
        buffer_.append(bytes);
        return true;
    }

    bool Flush() {
        bool ok = WriteAll(fd_, buffer_);
        buffer_.clear();
        return ok;
    }

private:
    static constexpr std::size_t Gather = 1 << 16;
    int fd_;
    std::string buffer_;
};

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

bool Platform::WriteFileSafely(const std::string& path, const std::string& bytes, FileStamp* written) {
    return StreamFileSafely(path, [&bytes](const Writer& write) { return write(bytes); }, written);
}

bool Platform::StreamFileSafely(const std::string& path, const std::function<bool(const Writer&)>& produce,
                                FileStamp* written) {
    if (!Nameable(path)) return false;
    RemoveOrphans(*this, FolderOf(path), NameOf(path));
    std::string temp = FolderOf(path) + TempName(NameOf(path), ::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    FileWriter out(fd);
    bool ok = produce([&out](std::string_view bytes) { return out.Write(bytes); }) && out.Flush() && ::fsync(fd) == 0;
    // The rename keeps the inode, the size and the modification time.
    struct stat st {};
    if (ok && written) ok = ::fstat(fd, &st) == 0;
    if (ok && written) *written = StampFrom(st);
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

std::optional<FileStamp> Platform::StampOf(const std::string& path) {
    struct stat st {};
    if (!Nameable(path) || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    return StampFrom(st);
}

std::vector<std::string> Platform::FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = Nameable(folder) ? ::opendir(folder.c_str()) : nullptr;
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(dir);
    return names;
}

void Platform::RemoveStaleTemporaries(const std::string& folder) {
    if (Nameable(folder)) RemoveOrphans(*this, folder.back() == '/' ? folder : folder + "/", std::string());
}

namespace {

// Opens the lock file path for flock, making it when it is missing. A new
// lock file takes the folder's group and the read and write bits of the
// folder's mode, not the umask of whoever comes first: everyone who may write
// the folder may lock it. A lock file that is ours to read only does as
// well, since flock needs no more. LockNotMade when none stands and the
// folder cannot be written (or is not there); LockUnavailable when one
// stands that cannot be opened, or is no plain file.
int OpenLockFile(const std::string& path) {
    for (int tries = 0; tries < 3; ++tries) {
        int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
            ::close(fd);
            return LockUnavailable;
        }
        if (errno != ENOENT) return LockUnavailable;
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            struct stat folder {};
            if (::stat(FolderOf(path).c_str(), &folder) == 0) {
                if (::fchown(fd, static_cast<uid_t>(-1), folder.st_gid) != 0) {
                    // Not a member of the folder's group: the file keeps ours.
                }
                ::fchmod(fd, folder.st_mode & 0666);
            }
            return fd;
        }
        if (errno == EACCES || errno == EROFS || errno == ENOENT || errno == ENOTDIR) return LockNotMade;
        if (errno != EEXIST) return LockUnavailable;
    }
    return LockUnavailable;
}

}  // namespace

int Platform::LockFile(const std::string& path, bool wait) {
    if (!Nameable(path)) return LockNotMade;
    int fd = OpenLockFile(path);
    if (fd < 0) return fd;
    int result;
    do result = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (result != 0 && errno == EINTR);
    if (result == 0) return fd;
    bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? LockHeld : LockUnavailable;
}

void UnlockFile(int handle) {
    if (handle >= 0) ::close(handle);
}

}  // namespace platform
