// Signals of the terminal platform: the wake of the key wait by a window
// change, a continue or a termination signal, and the terminal put back
// from a signal handler when the program cannot do it itself.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/terminal_parts.h"

namespace platform::terminal {

namespace {

// Putting the terminal back from a signal handler: the reset bytes are
// prepared while the program runs, so that the handler only writes them.
struct Rescue {
    int fd = -1;
    char reset[512] = {};
    volatile sig_atomic_t length = 0;
    termios mode{};
    bool haveMode = false;
    volatile sig_atomic_t armed = 0;
};
Rescue rescue;

// Wakes the wait in poll: a window change or a termination signal.
int wakePipe[2] = {-1, -1};
// Set with each byte written to wakePipe, so that the pipe is read only when
// it holds something, not at every look for a key.
volatile sig_atomic_t woken = 0;

// A termination signal that the program's own path has still to act on. The
// handler only notes it and wakes the wait; the rescue of the tree (which
// allocates and writes files) runs outside the handler, at the program's
// next look for a key, where no allocation or screen update is under way.
volatile sig_atomic_t endSignal = 0;
// Seconds the program's path has for that before the handler ends it anyway
// (a program stuck elsewhere still ends, with the terminal put back).
constexpr unsigned EndGraceSeconds = 5;

void Wake(char why) {
    int saved = errno;
    woken = 1;
    ssize_t ignored = ::write(wakePipe[1], &why, 1);
    (void)ignored;
    errno = saved;
}

void RestoreFromSignal() {
    if (!rescue.armed) return;
    rescue.armed = 0;
    if (rescue.length > 0) {
        ssize_t ignored = ::write(rescue.fd, rescue.reset, static_cast<std::size_t>(rescue.length));
        (void)ignored;
    }
    if (rescue.haveMode) ::tcsetattr(rescue.fd, TCSANOW, &rescue.mode);
}

// Signals that end the program from outside (SIGINT and SIGQUIT only come
// from kill: the terminal is in raw mode); the others are faults.
bool IsTermination(int sig) { return sig == SIGTERM || sig == SIGHUP || sig == SIGQUIT || sig == SIGINT; }

constexpr int FatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGALRM, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
struct sigaction previousAction[NSIG];

extern "C" void OnFatalSignal(int sig, siginfo_t* info, void*) {
    // A closed window brings SIGHUP twice (from the kernel and from the
    // shell): a signal after the first waits for the same end.
    if (IsTermination(sig) && rescue.armed) {
        if (endSignal == 0) {
            endSignal = sig;
            Wake('t');
            ::alarm(EndGraceSeconds);
        }
        return;
    }
    if (sig == SIGALRM) {
        if (endSignal == 0) return;  // not ours
        sig = endSignal;
    }
    // The grace run out, or a fault: put the terminal back here and end at
    // once.
    static volatile sig_atomic_t handling = 0;
    if (!handling) {
        handling = 1;
        RestoreFromSignal();
    }
    if (IsTermination(sig)) EndBySignal(sig);
    // A fault goes to the handler that was there before (a sanitizer's, say).
    ::sigaction(sig, &previousAction[sig], nullptr);
    // A real fault happens again when the handler returns; a sent signal is
    // sent again.
    if (sig != SIGABRT && info != nullptr && info->si_code > 0) return;
    ::raise(sig);
}

extern "C" void OnWindowChange(int) { Wake('w'); }
// A stopped program that goes on (kill -STOP, then fg or kill -CONT): the
// shell had the terminal meanwhile and left it in its own mode and screen.
extern "C" void OnContinue(int) { Wake('c'); }

}  // namespace

void KeepMode(int fd) { rescue.haveMode = ::tcgetattr(fd, &rescue.mode) == 0; }

void RestoreMode(int fd) {
    if (rescue.haveMode) ::tcsetattr(fd, TCSADRAIN, &rescue.mode);
}

void PrepareRescue(int fd, std::string_view reset) {
    std::size_t n = std::min(reset.size(), sizeof rescue.reset);
    rescue.length = 0;
    rescue.fd = fd;
    std::memcpy(rescue.reset, reset.data(), n);
    rescue.length = static_cast<sig_atomic_t>(n);
}

void ArmRescue(bool armed) { rescue.armed = armed ? 1 : 0; }

std::string_view RescueReset() { return {rescue.reset, static_cast<std::size_t>(rescue.length)}; }

void InstallWakeHandlers() {
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction act {};
    act.sa_handler = OnWindowChange;
    act.sa_flags = SA_RESTART;
    sigemptyset(&act.sa_mask);
    ::sigaction(SIGWINCH, &act, nullptr);
    act.sa_handler = OnContinue;
    ::sigaction(SIGCONT, &act, nullptr);
}

void InstallFatalHandlers() {
    for (int sig : FatalSignals) {
        struct sigaction act {};
        act.sa_sigaction = OnFatalSignal;
        act.sa_flags = SA_SIGINFO;
        sigemptyset(&act.sa_mask);
        ::sigaction(sig, &act, &previousAction[sig]);
    }
}

int WakeFd() { return wakePipe[0]; }

bool Woken() { return woken != 0; }

Wakes TakeWakes() {
    woken = 0;
    Wakes wakes;
    char drained[64];
    ssize_t n = 0;
    while (wakePipe[0] >= 0 && (n = ::read(wakePipe[0], drained, sizeof drained)) > 0) {
        if (std::memchr(drained, 'w', static_cast<std::size_t>(n))) wakes.resized = true;
        if (std::memchr(drained, 'c', static_cast<std::size_t>(n))) wakes.continued = true;
    }
    return wakes;
}

volatile sig_atomic_t& EndSignal() { return endSignal; }

void EndBySignal(int sig) {
    struct sigaction next {};
    next.sa_handler = SIG_DFL;
    ::sigaction(sig, &next, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

}  // namespace platform::terminal
