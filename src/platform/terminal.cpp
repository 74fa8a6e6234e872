// The terminal platform: its start and end, raw mode, and the screen
// written to the terminal; the key pump, signals, clock and sound are in
// terminal_input.cpp, terminal_signals.cpp, terminal_clock.cpp and
// terminal_sound.cpp.
#include <curses.h>
#include <term.h>

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <linux/kd.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/terminal.h"
#include "platform/terminal_platform.h"

namespace platform {

namespace terminal {

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else if (n == 0 || errno != EINTR) {
            return;
        }
    }
}

Terminal::Terminal(FILE* tty, std::string startDirectory)
    : tty_(tty), fd_(fileno(tty)), startDirectory_(startDirectory), printer_(std::move(startDirectory), EndSignal()) {
    EnterRawMode();
    decoder_.BindTerminfo();
    char kind = 0;
    console_ = ::ioctl(fd_, KDGKBTYPE, &kind) == 0;
    display_.Setup();
    latest_.fill(Cell{' ', 0x07});
    MeasureWindow();
    PrepareRescue();
    ArmRescue(true);
    // The screen's modes and the window's title kept: written with the first
    // picture, the program's first screen, so that start-up writes once.
    opening_ = ScreenModes() + display_.SaveTitle();
    if (display_.TooSmall()) Redraw();
}

// The alternate screen, the keypad's keys, the line-drawing set.
std::string Terminal::ScreenModes() {
    return Capability("smcup") + Capability("smkx") + Capability("enacs");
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
    ArmRescue(false);
    out_.clear();
    display_.LeaveTitle(out_);
    out_.append(RescueReset());
    WriteAll(fd_, out_);
    RestoreMode(fd_);
    std::fclose(tty_);
}

// What puts the terminal back, at the end and from a signal handler: normal
// attributes and colours, the cursor, the keypad, the window's title, the
// normal screen.
void Terminal::PrepareRescue() {
    std::string reset = Capability("sgr0") + Capability("op") + Capability("cnorm") +
                        Capability("rmkx") + display_.RestoreTitle();
    std::string leave = Capability("rmcup");
    if (!leave.empty()) {
        reset += leave;
    } else {
        reset += Capability(Capability("cup"), rows_ - 1, 0);
        reset += "\r\n";
    }
    terminal::PrepareRescue(fd_, reset);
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

// The end by a termination signal, on the program's own path: the rescue
// hook, the terminal put back, and the end by that signal.
void Terminal::End() {
    int sig = EndSignal();
    std::string said = OnTerminate ? OnTerminate() : std::string();
    Close();
    if (!said.empty()) WriteAll(STDERR_FILENO, said);
    EndBySignal(sig);
}

}  // namespace terminal

namespace {

using terminal::Terminal;

Terminal* active = nullptr;

extern "C" void CloseAtExit() {
    if (active) active->Close();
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

int RunInTerminal(const std::function<int()>& program) {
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
    terminal::KeepMode(fileno(tty));
    terminal::InstallWakeHandlers();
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

    terminal::Terminal terminal(tty, start);
    active = &terminal;
    Use(&terminal);
    static bool atExitSet = false;
    if (!atExitSet) atExitSet = std::atexit(CloseAtExit) == 0;
    terminal::InstallFatalHandlers();

    struct Leave {
        terminal::Terminal& terminal;
        ~Leave() {
            terminal.Close();
            Use(nullptr);
            active = nullptr;
        }
    } leave{terminal};
    return program();
}

}  // namespace platform
