// The printer on Linux: the parallel port /dev/lp0 when it is there and
// writable, else the print spooler `lp` (one job per report), else the file
// PRINTER.TXT in the start-up directory, each report appended to it.
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/terminal_parts.h"

extern char** environ;

namespace platform::terminal {

namespace {

constexpr const char* Device = "/dev/lp0";
constexpr std::size_t FlushSize = 4096;
constexpr off_t ReserveSize = 64 * 1024;
// A spooler that takes none of the job, or does not end once it has it all,
// for this long is taken to hang: it is stopped and the job goes to the
// file.
constexpr int SpoolerWaitSeconds = 10;
// How often a wait for the spooler looks for a termination signal.
constexpr int WaitSliceMs = 50;

long long MonotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Writes all of bytes; false (errno set) when a write fails.
bool WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

Printer::Printer(std::string startDirectory, const volatile sig_atomic_t& stop)
    : fileName_(std::move(startDirectory) + "PRINTER.TXT"), stop_(stop) {}

Printer::~Printer() { EndJob(); }

std::uint8_t Printer::PrintByte(std::uint8_t byte) {
    if (route_ == Route::None)
        if (std::uint8_t status = StartJob()) return status;
    if (route_ == Route::Spooler) {
        job_.push_back(static_cast<char>(byte));
        if (!spoolerFailed_) {
            pending_.push_back(static_cast<char>(byte));
            // A spooler that hangs is stopped, and says so once: the byte is
            // refused as by a printer that is not ready, and from then on the
            // job is kept for the file.
            if (pending_.size() >= FlushSize && !FlushSpooler()) {
                job_.pop_back();
                return PrinterNotReady;
            }
        }
        return 0;
    }
    // The device and the file take a byte only when it is written or the
    // disk has room set aside for it, so that a fault stops the very byte
    // that meets it: Retry sends that byte again and Ignore leaves out just
    // that one, as on a parallel printer.
    if (room_ == 0 && !Reserve()) {
        if (std::uint8_t status = Flush()) return status;
        return WriteAlone(byte);
    }
    --room_;
    pending_.push_back(static_cast<char>(byte));
    // Blocks go out at each form feed (the end of a page and of a report).
    // A write into the room set aside fails only on an error of the disk
    // itself; the byte that ends the block is then refused, and the bytes
    // before it stay and are tried again with the next byte.
    if (byte == '\f' || pending_.size() >= FlushSize) {
        if (std::uint8_t status = Flush()) {
            pending_.pop_back();
            ++room_;
            return status;
        }
    }
    return 0;
}

std::uint8_t Printer::EndJob() {
    std::uint8_t status = 0;
    switch (route_) {
        case Route::None: return 0;
        case Route::Spooler: status = FinishSpooler(); break;
        case Route::Device: break;
        case Route::File:
            Flush();
            ReleaseReserve();
            break;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pending_.clear();
    job_.clear();
    room_ = 0;
    route_ = Route::None;
    return status;
}

std::uint8_t Printer::StartJob() {
    pending_.clear();
    job_.clear();
    if (::access(Device, W_OK) == 0) {
        fd_ = ::open(Device, O_WRONLY | O_CLOEXEC);
        if (fd_ >= 0) {
            // A printer fault makes writes fail instead of waiting for ever.
            ::ioctl(fd_, LPABORT, 1);
            route_ = Route::Device;
            return 0;
        }
    }
    if (SpoolerOnPath() && StartSpooler()) {
        route_ = Route::Spooler;
        return 0;
    }
    return OpenFile();
}

std::uint8_t Printer::OpenFile() {
    // A link of another user's or a pipe planted under the name is no
    // printer file.
    fd_ = OpenToAppend(fileName_);
    if (fd_ < 0) return FaultStatus(errno);
    route_ = Route::File;
    room_ = 0;
    canReserve_ = true;
    return 0;
}

// Sets disk room aside past the end of the printer file (the file keeps its
// size), so that the bytes taken into it can be written later in blocks.
// False when no room is set aside: a device or pipe under the name, a file
// system that cannot reserve (neither is tried again in this job), or a disk
// that has no room left now.
bool Printer::Reserve() {
    if (route_ != Route::File || !canReserve_) return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        canReserve_ = false;
        return false;
    }
    off_t start = st.st_size + static_cast<off_t>(pending_.size());
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, start, ReserveSize) != 0) {
        if (errno != ENOSPC && errno != EDQUOT && errno != EFBIG && errno != EINTR) canReserve_ = false;
        return false;
    }
    room_ = ReserveSize;
    return true;
}

// Gives back the room set aside past the end of the file. Truncating a file
// to its own size drops the blocks reserved beyond it.
void Printer::ReleaseReserve() {
    struct stat st {};
    if (canReserve_ && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) ::ftruncate(fd_, st.st_size);
}

// A byte written on its own; the status of the fault when it is refused.
std::uint8_t Printer::WriteAlone(std::uint8_t byte) {
    for (;;) {
        ssize_t n = ::write(fd_, &byte, 1);
        if (n == 1) return 0;
        if (n < 0 && errno == EINTR) continue;
        return FaultStatus(n < 0 ? errno : EIO);
    }
}

bool Printer::SpoolerOnPath() {
    if (spoolerKnown_ < 0) {
        spoolerKnown_ = 0;
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/bin:/bin";
        std::size_t start = 0;
        while (start <= dirs.size()) {
            std::size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            std::string dir = dirs.substr(start, end - start);
            std::string candidate = (dir.empty() ? std::string(".") : dir) + "/lp";
            struct stat st {};
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0) {
                spoolerPath_ = candidate;
                spoolerKnown_ = 1;
                break;
            }
            start = end + 1;
        }
    }
    return spoolerKnown_ == 1;
}

bool Printer::StartSpooler() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    // Writes that would wait come back at once: the wait is ours, bounded.
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    // The spooler reads the job from the pipe; its messages must not reach
    // the screen, and it gets no terminal to ask anything on.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTSTP);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#endif
    posix_spawnattr_setflags(&attr, flags);
    char* argv[] = {const_cast<char*>("lp"), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, spoolerPath_.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        return false;
    }
    fd_ = fds[1];
    spooler_ = pid;
    spoolerFailed_ = false;
    return true;
}

// Sends the bytes taken to the spooler. False when it hung (it is then
// stopped); a spooler that failed otherwise is only marked failed.
bool Printer::FlushSpooler() {
    bool hung = false;
    for (std::size_t done = 0; !spoolerFailed_ && done < pending_.size();) {
        ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            hung = !AwaitRoom();
            if (hung) spoolerFailed_ = true;
        } else if (n == 0 || errno != EINTR) {
            spoolerFailed_ = true;
        }
    }
    pending_.clear();
    if (hung) StopSpooler();
    return !hung;
}

// Waits for room in the pipe to the spooler, at most SpoolerWaitSeconds;
// false when none came in time or a termination signal came.
bool Printer::AwaitRoom() {
    long long deadline = MonotonicMs() + SpoolerWaitSeconds * 1000LL;
    while (!stop_ && MonotonicMs() < deadline) {
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, WaitSliceMs) > 0) return true;
    }
    return false;
}

// Waits for the spooler to end, at most SpoolerWaitSeconds and not past a
// termination signal; one that is still running then is killed (Hung).
Printer::Ended Printer::ReapSpooler() {
    long long deadline = MonotonicMs() + SpoolerWaitSeconds * 1000LL;
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(spooler_, &status, WNOHANG);
        if (done == spooler_) break;
        if (done < 0 && errno != EINTR) return Ended::Failed;
        if (stop_ || MonotonicMs() >= deadline) {
            StopSpooler();
            return Ended::Hung;
        }
        timespec pause{0, WaitSliceMs * 1000000L};
        ::nanosleep(&pause, nullptr);
    }
    spooler_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Ended::Printed : Ended::Failed;
}

// Kills the spooler (its whole session: a script's children as well) and
// collects it.
void Printer::StopSpooler() {
    if (spooler_ < 0) return;
    ::kill(-spooler_, SIGKILL);
    ::kill(spooler_, SIGKILL);
    while (::waitpid(spooler_, nullptr, 0) < 0 && errno == EINTR) {
    }
    spooler_ = -1;
}

// Ends the spooler's job; a spooler that failed (no print server, say)
// leaves the job to the file, so that no report is lost. One that hung is
// stopped, and its job too goes to the file: PrinterNotReady.
std::uint8_t Printer::FinishSpooler() {
    bool hung = !FlushSpooler();
    ::close(fd_);
    fd_ = -1;
    Ended ended = spooler_ >= 0 ? ReapSpooler() : Ended::Failed;
    hung = hung || ended == Ended::Hung;
    if (ended == Ended::Printed && !spoolerFailed_) return 0;
    if (OpenFile() == 0) {
        WriteAll(fd_, job_.data(), job_.size());
        ::close(fd_);
        fd_ = -1;
    }
    return hung ? PrinterNotReady : 0;
}

std::uint8_t Printer::Flush() {
    std::size_t done = 0;
    while (done < pending_.size()) {
        ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int error = n < 0 ? errno : EIO;
            pending_.erase(0, done);
            return FaultStatus(error);
        }
        done += static_cast<std::size_t>(n);
    }
    pending_.clear();
    return 0;
}

std::uint8_t Printer::FaultStatus(int error) {
    if (route_ == Route::Device) {
        int status = 0;
        if (::ioctl(fd_, LPGETSTATUS, &status) == 0 && (status & LP_POUTPA)) return PrinterOutOfPaper;
    }
    if (error == ENOSPC || error == EDQUOT) return PrinterOutOfPaper;
    return PrinterNotReady;
}

}  // namespace platform::terminal
