// Real files for every program: whole-file reads, safe writes through a
// temporary file and rename, and names matched without regard to case.
//
// The data folder may be shared with other users. A name there may be a
// link, a pipe or a device planted by one of them, so a data file is only
// ever read, appended to or replaced when it is a regular file, reached
// through no link but the user's own, and a temporary file is always a new
// file of an unguessable name.
#include "platform/system.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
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

// What marks a temporary file of a safe write: ".name.velmora-<pid>-" and
// 16 random hex digits, then ".tmp". The name is cut so that the whole
// stays within the 255 bytes of a file name.
constexpr const char* TempMark = ".velmora-";
constexpr const char* TempEnd = ".tmp";
constexpr std::size_t TempRandomDigits = 16;
constexpr std::size_t TempNameRoom = 200;

std::string RandomHex() {
    unsigned char bytes[TempRandomDigits / 2] = {};
    std::size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // without randomness the exclusive create still refuses a planted name
        got += static_cast<std::size_t>(n);
    }
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += Digits[b >> 4];
        hex += Digits[b & 15];
    }
    return hex;
}

bool AllOf(std::string_view text, std::string_view set) {
    return !text.empty() && text.find_first_not_of(set) == std::string_view::npos;
}

// The stamp of a file: device, inode, size, modification and change times.
// The change time moves with any write, even one whose modification time
// was put back afterwards.
FileStamp StampFrom(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
            static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec};
}

// The file a name stands for: the name itself, or, where it is a symbolic
// link the user made, the file the link points to (through up to eight
// links). Nothing for a link of another user's: in a folder two users can
// write, it would let one make the other's program read or replace a file
// of the first one's choosing. Each link is looked at through a handle of
// its own, so that it cannot be swapped between the look and the read.
constexpr int MaxLinks = 8;

std::optional<std::string> FileOfName(std::string path) {
    for (int links = 0; links <= MaxLinks; ++links) {
        int fd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return path;  // not there (yet): the name itself
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISLNK(st.st_mode)) {
            ::close(fd);
            return path;
        }
        char to[PATH_MAX];
        ssize_t n = st.st_uid == ::geteuid() ? ::readlinkat(fd, "", to, sizeof to) : -1;
        ::close(fd);
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof to) return std::nullopt;
        std::string target(to, static_cast<std::size_t>(n));
        path = target[0] == '/' ? target : FolderOf(path) + target;
    }
    return std::nullopt;
}

// True when the process that made a temporary file of a safe write is gone
// (a save killed before its rename), the file is the user's own and a
// regular one. A temporary file of a running process (another instance
// writing the same file) is left to it, and so is anything another user or
// program named.
bool Stale(const std::string& folder, const std::string& entry) {
    long pid = TemporaryPid(entry);
    if (pid <= 0 || pid > INT_MAX || pid == ::getpid()) return false;
    struct stat st {};
    if (::lstat((folder + entry).c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the stale temporary files of safe writes in folder: on a full
// disk they hold the space the next save needs.
void RemoveOrphans(System& platform, const std::string& folder) {
    std::vector<std::string> stale;
    for (const auto& entry : platform.FolderEntries(folder))
        if (Stale(folder, entry)) stale.push_back(entry);
    for (const auto& entry : stale) ::unlink((folder + entry).c_str());
}

// Makes a new temporary file in folder for a safe write of name: created
// exclusively, so that nothing planted under the name is ever written.
// The handle, or -1.
int CreateTemporary(const std::string& folder, const std::string& name, std::string& temp) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        temp = folder + TemporaryName(name, ::getpid());
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// A new file takes the mode, the group and (for root) the owner of the file
// it replaces or copies, so that a private tree stays private and a shared
// one stays shared.
void TakeModeOf(int fd, const struct stat& from) {
    if (::fchown(fd, ::geteuid() == 0 ? from.st_uid : static_cast<uid_t>(-1), from.st_gid) != 0) {
        // Not a member of the file's group: the folder's group it is.
    }
    ::fchmod(fd, from.st_mode & 07777);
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

// Makes the rename of a file in folder durable.
void SyncFolder(const std::string& folder) {
    int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd >= 0) {
        ::fsync(dirfd);
        ::close(dirfd);
    }
}

// The stamp of the file at target, or nothing when there is none.
std::optional<FileStamp> StampAt(const std::string& target) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) return std::nullopt;
    return StampFrom(st);
}

}  // namespace

std::string TemporaryName(const std::string& name, long pid) {
    return "." + name.substr(0, TempNameRoom) + TempMark + std::to_string(pid) + "-" + RandomHex() + TempEnd;
}

long TemporaryPid(const std::string& entry) {
    std::string_view e = entry;
    if (e.size() < 2 || e[0] != '.' || !e.ends_with(TempEnd)) return 0;
    e.remove_suffix(std::string_view(TempEnd).size());
    if (e.size() < TempRandomDigits + 1 || !AllOf(e.substr(e.size() - TempRandomDigits), "0123456789abcdef")) return 0;
    e.remove_suffix(TempRandomDigits);
    if (e.back() != '-') return 0;
    e.remove_suffix(1);
    auto mark = e.rfind(TempMark);
    if (mark == std::string_view::npos || mark < 1) return 0;
    std::string_view digits = e.substr(mark + std::string_view(TempMark).size());
    if (digits.size() > 9 || !AllOf(digits, "0123456789")) return 0;
    return std::stol(std::string(digits));
}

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
    // A file with no LF at all has lines ended by CR alone (an old
    // Macintosh file); any other ends them at LF, a CR before it dropped.
    const bool crOnly = bytes.find('\n') == std::string::npos;
    const char end = crOnly ? '\r' : '\n';
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t stop = bytes.find(end, start);
        if (stop == std::string::npos) stop = bytes.size();
        std::size_t cut = stop;
        if (!crOnly && cut > start && bytes[cut - 1] == '\r') --cut;
        lines.push_back(bytes.substr(start, cut - start));
        start = stop + 1;
    }
    return lines;
}

std::optional<std::string> System::ReadFile(const std::string& path) {
    if (!Nameable(path)) return std::nullopt;
    auto target = FileOfName(path);
    struct stat st {};
    // Looked at before it is opened: opening a device can do something.
    if (!target || ::lstat(target->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // A pipe put there since does not block the open, and is then refused.
    int fd = ::open(target->c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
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

WriteResult System::WriteFileSafely(const std::string& path, const std::string& bytes, const WriteOptions& options) {
    return StreamFileSafely(path, [&bytes](const Writer& write) { return write(bytes); }, options);
}

WriteResult System::StreamFileSafely(const std::string& path, const std::function<bool(const Writer&)>& produce,
                                       const WriteOptions& options) {
    if (!Nameable(path)) return WriteResult::Failed;
    auto target = FileOfName(path);
    if (!target) return WriteResult::Failed;
    struct stat old {};
    bool replacing = ::lstat(target->c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) return WriteResult::Failed;
    if (replacing && (old.st_mode & 0222) == 0) return WriteResult::ReadOnly;
    const std::string folder = FolderOf(*target);
    RemoveOrphans(*this, folder);
    std::string temp;
    int fd = CreateTemporary(folder, NameOf(*target), temp);
    if (fd < 0) return WriteResult::Failed;
    struct stat model {};
    if (replacing)
        TakeModeOf(fd, old);
    else if (auto copied = options.modeOf.empty() ? std::nullopt : FileOfName(options.modeOf);
             copied && ::lstat(copied->c_str(), &model) == 0 && S_ISREG(model.st_mode))
        TakeModeOf(fd, model);
    FileWriter out(fd);
    bool ok = produce([&out](std::string_view bytes) { return out.Write(bytes); }) && out.Flush() && ::fsync(fd) == 0;
    // The file is checked only now that the new one is whole on disk, right
    // before the rename: a change made while it was written is not lost.
    WriteResult result = ok ? WriteResult::Written : WriteResult::Failed;
    if (ok && options.expected && StampAt(*target) != *options.expected) result = WriteResult::Changed;
    if (result == WriteResult::Written && ::rename(temp.c_str(), target->c_str()) != 0) result = WriteResult::Failed;
    // The stamp once renamed: the rename moves the change time.
    struct stat st {};
    if (result == WriteResult::Written && options.written && ::fstat(fd, &st) == 0) *options.written = StampFrom(st);
    ::close(fd);
    if (result != WriteResult::Written) {
        ::unlink(temp.c_str());
        return result;
    }
    SyncFolder(folder);
    return result;
}

int OpenToAppend(const std::string& path) {
    auto target = Nameable(path) ? FileOfName(path) : std::nullopt;
    if (!target) {
        errno = EPERM;
        return -1;
    }
    int fd = ::open(target->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

bool System::RemoveFile(const std::string& path) { return Nameable(path) && ::unlink(path.c_str()) == 0; }

bool System::DirectoryExists(const std::string& path) {
    if (!Nameable(path)) return false;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<FileStamp> System::StampOf(const std::string& path) {
    if (!Nameable(path)) return std::nullopt;
    // A link that is not followed is there all the same.
    return StampAt(FileOfName(path).value_or(path));
}

std::vector<std::string> System::FolderEntries(const std::string& folder) {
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

void System::RemoveStaleTemporaries(const std::string& folder) {
    if (Nameable(folder)) RemoveOrphans(*this, folder.back() == '/' ? folder : folder + "/");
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

int System::LockFile(const std::string& path, bool wait) {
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
