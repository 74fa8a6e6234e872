// The terminal platform: the 80x25 screen, keys, clock, speaker and printer
// of the program on a terminal described by terminfo (ncursesw's).
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <fcntl.h>
#include <linux/kd.h>
#include <linux/keyboard.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keycodes.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "platform/terminal_parts.h"

namespace platform {

namespace {

// ---------------------------------------------------------------------------
// Putting the terminal back from a signal handler: the reset strings are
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

// Ends the process by sig as it would have ended without our handlers.
[[noreturn]] void EndBySignal(int sig) {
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

void InstallWindowChange() {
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

// ---------------------------------------------------------------------------

long long MonotonicNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// How long the rest of an escape sequence may take to come after its Esc;
// an Esc alone that long is the Esc key.
constexpr int EscDelayMs = 25;
// The bytes of keys read at once.
constexpr std::size_t InputBlock = 512;

// Writes all of bytes to the terminal.
void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else if (n == 0 || errno != EINTR) {
            return;  // the terminal is gone: the wait for a key sees that
        }
    }
}

class Terminal final : public Platform {
public:
    Terminal(FILE* tty, std::string startDirectory);
    ~Terminal() override { Close(); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Ends the print job and puts the terminal back; once only.
    void Close();

    void Present(std::span<const Cell, ScreenCells> cells) override;
    void SetCursor(int row, int col, int shape) override;
    void SetBorder(int colour) override;
    bool IsMonochrome() override { return !display_.Colour(); }
    bool KeyAvailable() override;
    std::uint8_t ReadKey() override;
    void WaitForEvent() override;
    ShiftFlags ShiftState() override;
    DateTime Now() override;
    void Sound(SoundKind kind, std::span<const Tone> tones) override;
    std::uint8_t PrintByte(std::uint8_t byte) override { return printer_.PrintByte(byte); }
    std::uint8_t EndPrintJob() override { return printer_.EndJob(); }
    std::size_t FreeMemory() override { return std::size_t{1} << 30; }
    std::string StartDirectory() override { return startDirectory_; }

private:
    void EnterRawMode();
    static std::string ScreenModes();
    void Continue();
    void PrepareRescue();
    void Pump();
    void TakeWake();
    void AwaitRestOfSequence();
    std::size_t ReadInput();
    void CtrlOnConsole(std::size_t from);
    [[noreturn]] void End();
    void MeasureWindow();
    void ArmMinuteTimer();
    int WaitTimeout();
    void Resize();
    void StartPicture();
    void Paint(std::span<const Cell, ScreenCells> cells);
    void Redraw();

    FILE* tty_;
    int fd_;
    bool closed_ = false;
    bool console_ = false;  // the Linux console: lock state and tones
    int rows_ = ScreenRows, cols_ = ScreenCols;
    terminal::Display display_;
    std::string out_;  // the bytes of one picture, written at once
    std::string opening_;  // what goes before the first picture

    // What the program presented while the window was too small to show
    // it (pending_), painted once the window is large enough again; else
    // the display's last picture is the program's.
    std::array<Cell, ScreenCells> latest_{};
    bool pending_ = true;
    int cursorRow_ = 1, cursorCol_ = 1, cursorShape_ = 0;

    terminal::KeyDecoder decoder_;
    std::deque<std::uint8_t> keys_;
    // When the terminal was last looked at for keys (CLOCK_MONOTONIC, ns).
    long long lookedAt_ = 0;
    // Seconds the clock on the screen is ahead of the system's: 0, but in
    // a test build $VELMORA_TEST_CLOCK_OFFSET, so that a test sees a minute
    // begin within seconds.
    std::time_t clockOffset_ = 0;
    // A timer that fires as the next minute of the system's clock begins,
    // or at once when that clock is set; -1 where there is none.
    int minuteTimer_ = -1;
    std::string startDirectory_;
    terminal::Printer printer_;
};

Terminal* active = nullptr;

Terminal::Terminal(FILE* tty, std::string startDirectory)
    : tty_(tty), fd_(fileno(tty)), startDirectory_(startDirectory), printer_(std::move(startDirectory), endSignal) {
#ifdef VELMORA_TEST_CLOCK
    if (const char* offset = std::getenv("VELMORA_TEST_CLOCK_OFFSET")) clockOffset_ = std::atoll(offset);
#endif
    EnterRawMode();
    decoder_.BindTerminfo();
    char kind = 0;
    console_ = ::ioctl(fd_, KDGKBTYPE, &kind) == 0;
    display_.Setup();
    latest_.fill(Cell{' ', 0x07});
    MeasureWindow();
    PrepareRescue();
    rescue.armed = 1;
    // The screen's modes and the window's title kept: written with the first
    // picture, the program's first screen, so that start-up writes once.
    opening_ = ScreenModes() + display_.SaveTitle();
    if (display_.TooSmall()) Redraw();
    minuteTimer_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    ArmMinuteTimer();
}

// Ten milliseconds after the present minute ends, so that the clock then
// shows the next one.
void Terminal::ArmMinuteTimer() {
    if (minuteTimer_ < 0) return;
    timespec clock{};
    ::clock_gettime(CLOCK_REALTIME, &clock);
    std::time_t shown = clock.tv_sec + clockOffset_;
    std::tm tm{};
    localtime_r(&shown, &tm);
    itimerspec at{};
    at.it_value.tv_sec = clock.tv_sec - std::min(tm.tm_sec, 59) + 60;
    at.it_value.tv_nsec = 10'000'000;
    if (::timerfd_settime(minuteTimer_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr) != 0) {
        ::close(minuteTimer_);
        minuteTimer_ = -1;
    }
}

// The alternate screen, the keypad's keys, the line-drawing set.
std::string Terminal::ScreenModes() {
    return terminal::Capability("smcup") + terminal::Capability("smkx") + terminal::Capability("enacs");
}

// Back from a stop: the program's mode and screen again, drawn whole in one
// picture (the window may have changed size meanwhile).
void Terminal::Continue() {
    EnterRawMode();
    opening_ = ScreenModes();
    Resize();
}

// Keys as they are typed, Ctrl-C, Ctrl-Z and Ctrl-S among them; no echo. A
// read returns at once with what has come, or nothing.
void Terminal::EnterRawMode() {
    termios mode{};
    if (::tcgetattr(fd_, &mode) != 0) return;
    mode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    mode.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    mode.c_cflag = (mode.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
    ::tcsetattr(fd_, TCSADRAIN, &mode);
}

void Terminal::Close() {
    if (closed_) return;
    closed_ = true;
    printer_.EndJob();
    rescue.armed = 0;
    out_.clear();
    display_.LeaveTitle(out_);
    out_.append(rescue.reset, static_cast<std::size_t>(rescue.length));
    WriteAll(fd_, out_);
    if (rescue.haveMode) ::tcsetattr(fd_, TCSADRAIN, &rescue.mode);
    std::fclose(tty_);
    if (minuteTimer_ >= 0) ::close(minuteTimer_);
}

// What puts the terminal back, at the end and from a signal handler: normal
// attributes and colours, the cursor, the keypad, the window's title, the
// normal screen.
void Terminal::PrepareRescue() {
    std::string reset = terminal::Capability("sgr0") + terminal::Capability("op") + terminal::Capability("cnorm") +
                        terminal::Capability("rmkx") + display_.RestoreTitle();
    std::string leave = terminal::Capability("rmcup");
    if (!leave.empty()) {
        reset += leave;
    } else {
        reset += terminal::Capability(terminal::Capability("cup"), rows_ - 1, 0);
        reset += "\r\n";
    }
    std::size_t n = std::min(reset.size(), sizeof rescue.reset);
    rescue.length = 0;
    rescue.fd = fd_;
    std::memcpy(rescue.reset, reset.data(), n);
    rescue.length = static_cast<sig_atomic_t>(n);
}

void Terminal::Present(std::span<const Cell, ScreenCells> cells) {
    if (display_.TooSmall()) {
        std::copy(cells.begin(), cells.end(), latest_.begin());
        pending_ = true;
        return;
    }
    StartPicture();
    Paint(cells);
    WriteAll(fd_, out_);
}

void Terminal::Paint(std::span<const Cell, ScreenCells> cells) {
    display_.Paint(cells, cursorRow_, cursorCol_, cursorShape_, out_);
    pending_ = false;
}

// The opening goes once, before the first picture after a start or a
// continue.
void Terminal::StartPicture() {
    out_.clear();
    out_.swap(opening_);
}

void Terminal::Redraw() {
    StartPicture();
    if (display_.TooSmall()) {
        display_.Notice("Please make the window at least 80x24 (it is " + std::to_string(cols_) + "x" +
                            std::to_string(rows_) + ").",
                        out_);
    } else {
        display_.Invalidate();
        Paint(pending_ ? std::span<const Cell, ScreenCells>(latest_) : display_.Shown());
    }
    WriteAll(fd_, out_);
}

// The window's size from the terminal, else from terminfo.
void Terminal::MeasureWindow() {
    winsize size{};
    if (::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows_ = size.ws_row;
        cols_ = size.ws_col;
    } else {
        rows_ = std::max(tigetnum("lines"), 1);
        cols_ = std::max(tigetnum("cols"), 1);
    }
    display_.Resize(rows_, cols_);
}

void Terminal::Resize() {
    MeasureWindow();
    PrepareRescue();
    Redraw();
}

void Terminal::SetCursor(int row, int col, int shape) {
    if (row > 0) {
        cursorRow_ = std::clamp(row, 1, ScreenRows);
        cursorCol_ = std::clamp(col, 1, ScreenCols);
    }
    cursorShape_ = shape;
}

void Terminal::SetBorder(int colour) { display_.SetBorder(colour & 7); }

// Takes every key that has arrived, and a change of window size; ends the
// program here when a termination signal came.
void Terminal::Pump() {
    if (endSignal) End();
    if (woken) TakeWake();
    std::size_t from = keys_.size();
    while (ReadInput() == InputBlock) {
    }
    if (decoder_.Holding()) AwaitRestOfSequence();
    if (console_) CtrlOnConsole(from);
}

// A window change or a continue after a stop, as the handlers told.
void Terminal::TakeWake() {
    woken = 0;
    // Keys typed before the window grew were typed unseen: gone first.
    if (display_.TooSmall())
        while (ReadInput() == InputBlock) {
        }
    char drained[64];
    bool resized = false, continued = false;
    ssize_t n = 0;
    while (wakePipe[0] >= 0 && (n = ::read(wakePipe[0], drained, sizeof drained)) > 0) {
        if (std::memchr(drained, 'w', static_cast<std::size_t>(n))) resized = true;
        if (std::memchr(drained, 'c', static_cast<std::size_t>(n))) continued = true;
    }
    if (continued)
        Continue();
    else if (resized)
        Resize();
}

// The rest of an escape sequence may still be on its way, in more than one
// piece.
void Terminal::AwaitRestOfSequence() {
    while (decoder_.Holding()) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, EscDelayMs) > 0 && (p.revents & POLLIN) && ReadInput() > 0) continue;
        std::size_t before = keys_.size();
        decoder_.Flush(keys_);
        if (display_.TooSmall()) keys_.resize(before);
    }
}

// Reads and decodes what the terminal has, at most InputBlock bytes (a full
// block: there may be more); returns how many bytes came. Keys typed while
// the window is too small to show the screen are dropped: the user cannot
// see what they would do (a 'd' and a 'y' would delete the tree unseen).
std::size_t Terminal::ReadInput() {
    char bytes[InputBlock];
    ssize_t n = 0;
    do n = ::read(fd_, bytes, sizeof bytes);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return 0;
    std::size_t before = keys_.size();
    decoder_.Take(std::string_view(bytes, static_cast<std::size_t>(n)), keys_);
    if (display_.TooSmall()) keys_.resize(before);
    return static_cast<std::size_t>(n);
}

// The Linux console sends the same Home and End with Ctrl held; its shift
// state tells them apart.
void Terminal::CtrlOnConsole(std::size_t from) {
    for (std::size_t i = from; i + 1 < keys_.size(); ++i) {
        if (keys_[i] != 0) continue;
        std::uint8_t& scan = keys_[++i];
        if ((scan == key::Home || scan == key::End) && (ShiftState() & 0x04))
            scan = scan == key::Home ? key::CtrlHome : key::CtrlEnd;
    }
}

bool Terminal::KeyAvailable() {
    if (endSignal || woken) Pump();
    if (!keys_.empty()) return true;
    // A look at the terminal is a system call, and a printed report looks
    // once a line: while nothing came, the terminal is looked at once a
    // millisecond at most. The wait for a key looks at once all the same.
    long long now = MonotonicNanoseconds();
    if (now - lookedAt_ < 1000000) return false;
    Pump();
    lookedAt_ = now;
    return !keys_.empty();
}

std::uint8_t Terminal::ReadKey() {
    while (!KeyAvailable()) WaitForEvent();
    std::uint8_t code = keys_.front();
    keys_.pop_front();
    return code;
}

void Terminal::WaitForEvent() {
    // The callers have just looked for a key (KeyAvailable); a key or a
    // signal that comes after that look ends the poll at once.
    if (!keys_.empty()) return;
    // Wake for a key, a window change or the next clock minute; on the
    // Linux console also a few times a second for the lock indicators.
    // Where there is no pipe or timer, poll passes their -1 by.
    pollfd fds[3] = {{fd_, POLLIN, 0}, {wakePipe[0], POLLIN, 0}, {minuteTimer_, POLLIN, 0}};
    int ready = ::poll(fds, 3, WaitTimeout());
    // The terminal has gone away: end as when it hangs up.
    if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && endSignal == 0) endSignal = SIGHUP;
    if (fds[2].revents != 0) {
        // Its count of expiries, or ECANCELED when the clock was set.
        std::uint64_t expiries = 0;
        ssize_t ignored = ::read(minuteTimer_, &expiries, sizeof expiries);
        (void)ignored;
        ArmMinuteTimer();
    }
    Pump();
    lookedAt_ = MonotonicNanoseconds();
}

// Milliseconds: none (-1) where the timer wakes the wait for the minute,
// else until the next minute begins; on the Linux console at most 250.
int Terminal::WaitTimeout() {
    int timeout = -1;
    if (minuteTimer_ < 0) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        long intoMinute = ((now.tv_sec + clockOffset_) % 60) * 1000 + now.tv_nsec / 1000000;
        timeout = static_cast<int>(60000 - intoMinute + 10);
    }
    if (console_) timeout = timeout < 0 ? 250 : std::min(timeout, 250);
    return timeout;
}

// The end by a termination signal, on the program's own path: the rescue
// hook, the terminal put back, and the end by that signal.
void Terminal::End() {
    int sig = endSignal;
    std::string said = OnTerminate ? OnTerminate() : std::string();
    Close();
    if (!said.empty()) WriteAll(STDERR_FILENO, said);
    EndBySignal(sig);
}

ShiftFlags Terminal::ShiftState() {
    if (!console_) return 0;
    ShiftFlags flags = 0;
    char state = 6;  // TIOCLINUX subcode: shift state
    if (::ioctl(fd_, TIOCLINUX, &state) == 0) {
        auto s = static_cast<unsigned char>(state);
        if (s & (1u << KG_SHIFTR)) flags |= 0x01;
        if (s & (1u << KG_SHIFTL)) flags |= 0x02;
        if ((s & (1u << KG_SHIFT)) && !(flags & 0x03)) flags |= 0x02;
        if (s & (1u << KG_CTRL)) flags |= 0x04;
        if (s & ((1u << KG_ALT) | (1u << KG_ALTGR))) flags |= 0x08;
    }
    char leds = 0;
    if (::ioctl(fd_, KDGKBLED, &leds) == 0) {
        if (leds & K_SCROLLLOCK) flags |= 0x10;
        if (leds & K_NUMLOCK) flags |= 0x20;
        if (leds & K_CAPSLOCK) flags |= 0x40;
    }
    return flags;
}

DateTime Terminal::Now() {
    // The clock the minute timer runs on.
    timespec clock{};
    ::clock_gettime(CLOCK_REALTIME, &clock);
    std::time_t t = clock.tv_sec + clockOffset_;
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_wday, tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59)};
}

// The Linux console's speaker plays the tones themselves.
bool PlayTones(int fd, std::span<const Tone> tones) {
    for (const Tone& t : tones) {
        int divisor = t.hertz > 0 ? 1193180 / t.hertz : 0;
        if (::ioctl(fd, KIOCSOUND, divisor) != 0) return false;
        timespec pause{t.ms / 1000, (t.ms % 1000) * 1000000L};
        while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
    }
    ::ioctl(fd, KIOCSOUND, 0);
    return true;
}

void Terminal::Sound(SoundKind, std::span<const Tone> tones) {
    if (console_ && !tones.empty() && PlayTones(fd_, tones)) return;
    WriteAll(fd_, display_.Bell());
}

extern "C" void CloseAtExit() {
    if (active) active->Close();
}

constexpr const char* Usage = "Usage: velmora [--help | --version]\n";

int Arguments(int argc, char** argv) {
    std::string arg = argv[1];
    if (argc == 2 && arg == "--version") {
        std::fputs("velmora 1.26\n", stdout);
        return 0;
    }
    if (argc == 2 && arg == "--help") {
        std::fputs(Usage, stdout);
        std::fputs(
            "\nVELMORA (TM), a genealogy program for the terminal. It keeps up to 90\n"
            "family trees as text files and reads CONFIG.VLM from the folder it is\n"
            "started in. It needs a window of at least 80 columns by 24 rows: in\n"
            "one of 24 rows the top line (date, time and version) is in the title.\n"
            "F1 shows help in the program; the manual page velmora(1) tells the\n"
            "keys, the files and how to bring back a rescue file.\n",
            stdout);
        return 0;
    }
    // The argument that is wrong: an option with another after it is not.
    if (argc > 2 && (arg == "--help" || arg == "--version")) arg = argv[2];
    std::fprintf(stderr, "velmora: unknown argument '%s'\n%s", arg.c_str(), Usage);
    return 2;
}

std::string CurrentDirectory() {
    std::string dir;
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return "/";
        buffer.resize(buffer.size() * 2);
    }
    dir = buffer.data();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

}  // namespace

int RunInTerminal(int argc, char** argv, const std::function<int()>& program) {
    if (argc > 1) return Arguments(argc, argv);
    // Characters as the user's locale has them, the one part of the locale
    // the program uses (its texts, numbers and dates are its own).
    std::setlocale(LC_CTYPE, "");
    // A print spooler that stops reading must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    // In raw mode Ctrl-Z is a key, not a stop; a stop sent from outside
    // would leave the shell a terminal in raw mode.
    std::signal(SIGTSTP, SIG_IGN);
    std::string start = CurrentDirectory();

    FILE* tty = std::fopen("/dev/tty", "r+e");
    if (tty == nullptr) {
        std::fprintf(stderr, "velmora: cannot open the terminal: %s\n", std::strerror(errno));
        return 1;
    }
    rescue.haveMode = ::tcgetattr(fileno(tty), &rescue.mode) == 0;
    InstallWindowChange();
    int error = 0;
    bool known = setupterm(nullptr, fileno(tty), &error) == OK;
    // A terminal that cannot place the cursor cannot show the screen.
    if (!known || terminal::Capability("cup").empty()) {
        if (known) del_curterm(cur_term);
        const char* type = std::getenv("TERM");
        std::fprintf(stderr, "velmora: cannot use the terminal type '%s'\n", type ? type : "");
        std::fclose(tty);
        return 1;
    }

    Terminal terminal(tty, start);
    active = &terminal;
    Current = &terminal;
    static bool atExitSet = false;
    if (!atExitSet) atExitSet = std::atexit(CloseAtExit) == 0;
    InstallFatalHandlers();

    struct Leave {
        Terminal& terminal;
        ~Leave() {
            terminal.Close();
            Current = nullptr;
            active = nullptr;
        }
    } leave{terminal};
    return program();
}

}  // namespace platform
