// What every program needs from the machine: files, locks and the clock.
// The store and the tools go through one System object and never include a
// system header; the terminal program's Platform (platform.h) adds the
// screen, the keys, the sound and the printer to it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Hands bytes on, piece by piece; false when they cannot be written.
using Writer = std::function<bool(std::string_view bytes)>;

// Local date and time of the system.
struct DateTime {
    int weekday = 0;  // 0 = Sunday
    int day = 1;      // 1..31
    int month = 1;    // 1..12
    int year = 2000;
    int hour = 0;     // 0..23
    int minute = 0;   // 0..59
    int second = 0;   // 0..59
    bool operator==(const DateTime&) const = default;
};

// One version of a file: a safe write makes a new file (another inode) and
// any write moves the change time, even one that puts the modification
// time back.
struct FileStamp {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, modifiedNs = 0, changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// How a safe write ended. Whatever it was, the old file stands as it was
// unless the answer is Written.
enum class WriteResult {
    Written,
    Failed,    // a step failed: no room, no folder, no permission, a name that is no regular file
    ReadOnly,  // the file there gives no one write permission (chmod a-w): not replaced
    Changed,   // the file there is no longer the version expected: not replaced
};

// What a safe write checks and reports besides the bytes.
struct WriteOptions {
    // When given: the version the file must still be right before the
    // rename (nothing: no file there), checked once the new file is whole.
    const std::optional<FileStamp>* expected = nullptr;
    // When given: receives the stamp of the file as written.
    FileStamp* written = nullptr;
    // A file whose mode and group a new file takes (a copy, a rescue); a
    // file that is replaced gives its own.
    std::string modeOf;
};

// LockFile's answers that are no lock.
constexpr int LockHeld = -1;         // another process holds the lock
constexpr int LockUnavailable = -2;  // a lock file stands that cannot be opened, or none can be made
constexpr int LockNotMade = -3;      // no lock file stands and the folder cannot be written (or is missing)

class System {
public:
    virtual ~System() = default;

    // Local date and time now.
    virtual DateTime Now();

    // Largest block of free memory in bytes, for the record table rule.
    virtual std::size_t FreeMemory();

    // Directory that was current at start-up, absolute, ending in '/'.
    virtual std::string StartDirectory();

    // Files. Names are real Linux paths; case-insensitive matching of names
    // is done by ResolvePath below, not here. A name that is a symbolic link
    // stands for the file it points to only when the user made the link;
    // a link of another user's (one planted in a shared folder) is neither
    // read nor written through. A path with a NUL byte names no file, here
    // and in the other file operations.
    //
    // The whole of a regular file; nothing for anything else (a pipe, a
    // device, a folder), which is never waited on.
    virtual std::optional<std::string> ReadFile(const std::string& path);
    // Writes the whole file to a new temporary file in the folder of the
    // file (TemporaryName below, created exclusively), flushes it and
    // renames it over the file. The new file keeps the mode and group of
    // the one it replaces. A file that is not a regular one or that no one
    // may write is not replaced. Stale temporary files in the folder (of
    // saves killed before their rename) are removed first.
    virtual WriteResult WriteFileSafely(const std::string& path, const std::string& bytes,
                                        const WriteOptions& options = {});
    // The same safe write, the bytes made while they are written: produce
    // hands them to the writer it is given (gathered into large writes) and
    // returns false to give up, which, like a failed write, leaves the old
    // file as it was. A large file need not be held in memory first.
    virtual WriteResult StreamFileSafely(const std::string& path, const std::function<bool(const Writer&)>& produce,
                                         const WriteOptions& options = {});
    virtual bool RemoveFile(const std::string& path);
    virtual bool DirectoryExists(const std::string& path);
    // The stamp of the file now; nothing when there is no such file.
    virtual std::optional<FileStamp> StampOf(const std::string& path);
    // The names in a folder (no "." and ".."); empty when it cannot be read.
    virtual std::vector<std::string> FolderEntries(const std::string& folder);
    // Removes every temporary file of a safe write in folder that is the
    // user's own and whose process is gone.
    virtual void RemoveStaleTemporaries(const std::string& folder);

    // Advisory locks between processes: an exclusive lock on the file path
    // (made when missing), which the system releases when the process ends,
    // however it ends. Two locks on one file conflict even within one
    // process. Waits for the lock when wait; otherwise answers LockHeld at
    // once. A handle (0 or more) for UnlockFile, or LockHeld,
    // LockUnavailable or LockNotMade. A lock file made here takes the
    // folder's group and the folder's read and write bits for its mode.
    virtual int LockFile(const std::string& path, bool wait);
};

// Releases a lock of LockFile; needs no platform, so that a lock held to
// the end is released after the platform is gone.
void UnlockFile(int handle);

// The machine of the running program, set at start-up.
inline System* Host = nullptr;

// An existing file in the folder of path whose name equals path's name
// without regard to case; path itself when there is none (or it exists).
// For the program's own files only: a name the user gives is taken exactly.
std::string ResolvePath(const std::string& path);

// The name of a new temporary file of a safe write of the file name by
// process pid: ".name.velmora-<pid>-<16 random hex digits>.tmp".
std::string TemporaryName(const std::string& name, long pid);
// The process id in such a name; 0 when entry is no such name.
long TemporaryPid(const std::string& entry);

// Opens a file to append to, made when missing: a regular file, reached as
// ReadFile reaches one. -1 (errno set) for anything else.
int OpenToAppend(const std::string& path);

// The Unicode character of a code page 437 code: 0 and 32 are blanks, 1-31
// and 127 the PC's glyphs (codepage.cpp).
char32_t UnicodeOf(std::uint8_t code);
// c appended to out in UTF-8.
void AppendUtf8(std::string& out, char32_t c);
// Code page 437 bytes as UTF-8.
std::string Cp437ToUtf8(std::string_view text);

// Lines of a text file: split at CR LF or LF, or, in a file without any
// LF, at CR; a last line without an end counts as a line.
std::vector<std::string> SplitLines(const std::string& bytes);

}  // namespace platform
