// The terminal platform: the 80x25 screen, keys, clock, speaker and printer
// of the program on a terminal through ncursesw.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <linux/keyboard.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <string>
#include <vector>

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

void InstallWindowChange() {
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction act {};
    act.sa_handler = OnWindowChange;
    act.sa_flags = SA_RESTART;
    sigemptyset(&act.sa_mask);
    ::sigaction(SIGWINCH, &act, nullptr);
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

// A terminfo string without its padding marks ($<5>), which only tputs
// understands.
std::string Capability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    std::string out;
    for (const char* p = value; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

// ---------------------------------------------------------------------------

long long MonotonicNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

constexpr short CursesColour(int colour) {
    // DOS colour order has red and blue swapped against the ANSI order.
    return static_cast<short>((colour & 8) | ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2));
}

class Terminal final : public Platform {
public:
    Terminal(FILE* tty, SCREEN* screen, std::string startDirectory);
    ~Terminal() override { Close(); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Ends the print job and puts the terminal back; once only.
    void Close();

    void Present(std::span<const Cell, ScreenCells> cells) override;
    void SetCursor(int row, int col, int shape) override;
    void SetBorder(int colour) override;
    bool IsMonochrome() override { return !colour_; }
    bool KeyAvailable() override;
    std::uint8_t ReadKey() override;
    void WaitForEvent() override;
    ShiftFlags ShiftState() override;
    DateTime Now() override;
    void Sound(SoundKind kind, std::span<const Tone> tones) override;
    std::uint8_t PrintByte(std::uint8_t byte) override { return printer_.PrintByte(byte); }
    void EndPrintJob() override { printer_.EndJob(); }
    std::size_t FreeMemory() override { return std::size_t{1} << 30; }
    std::string StartDirectory() override { return startDirectory_; }

private:
    struct Glyph {
        wchar_t ch;
        attr_t attrs;  // A_ALTCHARSET for a line-drawing character
    };

    void SetUpGlyphs();
    void PrepareRescue();
    void Pump();
    [[noreturn]] void End();
    void Push(int code) { keys_.push_back(static_cast<std::uint8_t>(code)); }
    void Resize();
    void Redraw();
    void PaintSurround();
    void DrawChanged();
    void ShowCursor();
    cchar_t CellChar(Cell cell);
    short PairFor(int fg, int bg);
    bool PlayTones(std::span<const Tone> tones);

    FILE* tty_;
    SCREEN* screen_;
    int fd_;
    WINDOW* input_ = nullptr;
    bool closed_ = false;
    bool console_ = false;  // the Linux console: lock state and tones
    bool colour_ = false;
    bool sixteen_ = false;
    int pairLimit_ = 0;
    short nextPair_ = 1;
    std::array<short, 128> pairs_{};
    std::array<Glyph, 256> glyphs_{};

    std::array<Cell, ScreenCells> latest_{};  // as the program last presented it
    std::array<Cell, ScreenCells> drawn_{};   // as written to the curses screen
    bool drawnValid_ = false;
    bool tooSmall_ = false;
    int top_ = 0, left_ = 0;
    int border_ = 0;
    int cursorRow_ = 1, cursorCol_ = 1, cursorShape_ = 0;
    int shownShape_ = 1;

    std::deque<std::uint8_t> keys_;
    // When Pump last took all the terminal had (CLOCK_MONOTONIC, ns).
    long long emptyLookAt_ = 0;
    // The local time of the second nowSecond_.
    std::time_t nowSecond_ = -1;
    DateTime now_{};
    terminal::SequenceFilter sequences_;
    std::string startDirectory_;
    terminal::Printer printer_;
};

Terminal* active = nullptr;

Terminal::Terminal(FILE* tty, SCREEN* screen, std::string startDirectory)
    : tty_(tty),
      screen_(screen),
      fd_(fileno(tty)),
      startDirectory_(startDirectory),
      printer_(std::move(startDirectory)) {
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    set_escdelay(25);
    // A screen update is never cut short by typed keys: each present leaves
    // the whole picture on the terminal.
    typeahead(-1);
    // Keys are read through a pad, which reading never refreshes (a window
    // would be drawn over the screen at the first read).
    input_ = newpad(1, 1);
    keypad(input_, TRUE);
    nodelay(input_, TRUE);
    terminal::BindKeys();

    char kind = 0;
    console_ = ::ioctl(fd_, KDGKBTYPE, &kind) == 0;
    if (has_colors() && start_color() == OK) {
        colour_ = true;
        sixteen_ = COLORS >= 16;
        pairLimit_ = std::min(COLOR_PAIRS, 129);
    }
    SetUpGlyphs();
    latest_.fill(Cell{' ', 0x07});
    PrepareRescue();
    rescue.armed = 1;
    Redraw();
}

void Terminal::Close() {
    if (closed_) return;
    closed_ = true;
    printer_.EndJob();
    rescue.armed = 0;
    endwin();
    if (input_) delwin(input_);
    delscreen(screen_);
    std::fclose(tty_);
}

// The character each code shows as: its Unicode glyph where the locale can
// write it, else the terminal's line-drawing character, else ASCII.
void Terminal::SetUpGlyphs() {
    const char* codeset = nl_langinfo(CODESET);
    bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    for (int code = 0; code < 256; ++code) {
        auto wc = static_cast<wchar_t>(terminal::UnicodeOf(static_cast<std::uint8_t>(code)));
        bool writable = wcwidth(wc) == 1;
        if (writable && !utf8) {
            char bytes[MB_LEN_MAX];
            std::mbstate_t state{};
            writable = std::wcrtomb(bytes, wc, &state) != static_cast<std::size_t>(-1);
        }
        if (writable) {
            glyphs_[static_cast<std::size_t>(code)] = {wc, A_NORMAL};
            continue;
        }
        terminal::Fallback f = terminal::FallbackOf(static_cast<std::uint8_t>(code));
        Glyph g{static_cast<wchar_t>(f.ascii), A_NORMAL};
        if (f.acs) {
            wchar_t text[CCHARW_MAX + 1] = {};
            attr_t attrs = 0;
            short pair = 0;
            if (getcchar(NCURSES_WACS(f.acs), text, &attrs, &pair, nullptr) == OK && text[0] != 0)
                g = {text[0], attrs & A_ALTCHARSET};
        }
        glyphs_[static_cast<std::size_t>(code)] = g;
    }
}

// What a signal handler writes to put the terminal back: normal
// attributes and colours, the cursor, the keypad, the normal screen.
void Terminal::PrepareRescue() {
    std::string reset = Capability("sgr0") + Capability("op") + Capability("cnorm") + Capability("rmkx");
    std::string leave = Capability("rmcup");
    if (!leave.empty()) {
        reset += leave;
    } else {
        std::string move = Capability("cup");
        if (!move.empty()) reset += tiparm(move.c_str(), LINES - 1, 0);
        reset += "\r\n";
    }
    std::size_t n = std::min(reset.size(), sizeof rescue.reset);
    rescue.length = 0;
    rescue.fd = fd_;
    std::memcpy(rescue.reset, reset.data(), n);
    rescue.length = static_cast<sig_atomic_t>(n);
}

short Terminal::PairFor(int fg, int bg) {
    int key = bg * 16 + fg;
    if (pairs_[static_cast<std::size_t>(key)] != 0) return pairs_[static_cast<std::size_t>(key)];
    if (nextPair_ < pairLimit_ && init_pair(nextPair_, CursesColour(fg), CursesColour(bg)) == OK) {
        pairs_[static_cast<std::size_t>(key)] = nextPair_;
        return nextPair_++;
    }
    // No pair left: the same background at least.
    for (int f = 0; f < 16; ++f)
        if (short p = pairs_[static_cast<std::size_t>(bg * 16 + f)]) return p;
    return 0;
}

cchar_t Terminal::CellChar(Cell cell) {
    Glyph g = glyphs_[cell.ch];
    attr_t attrs = g.attrs;
    short pair = 0;
    int a = cell.attr;
    if (colour_) {
        int fg = a & 15;
        if (!sixteen_) {
            if (fg & 8) attrs |= A_BOLD;
            fg &= 7;
        }
        pair = PairFor(fg, (a >> 4) & 7);
    } else {
        // As a monochrome adapter shows the attributes.
        if ((a & 0x77) == 0) g = {L' ', A_NORMAL}, attrs = A_NORMAL;
        if (a & 0x08) attrs |= A_BOLD;
        if (a & 0x70)
            attrs |= A_REVERSE;
        else if ((a & 0x07) == 1)
            attrs |= A_UNDERLINE;
    }
    if (a & 0x80) attrs |= A_BLINK;
    wchar_t text[2] = {g.ch, 0};
    cchar_t cc{};
    setcchar(&cc, text, attrs, pair, nullptr);
    return cc;
}

void Terminal::PaintSurround() {
    cchar_t blank{};
    setcchar(&blank, L" ", A_NORMAL, colour_ ? PairFor(7, border_) : 0, nullptr);
    for (int y = 0; y < LINES; ++y) {
        if (y < top_ || y >= top_ + ScreenRows) {
            mvhline_set(y, 0, &blank, COLS);
            continue;
        }
        if (left_ > 0) mvhline_set(y, 0, &blank, left_);
        int right = COLS - (left_ + ScreenCols);
        if (right > 0) mvhline_set(y, left_ + ScreenCols, &blank, right);
    }
}

void Terminal::DrawChanged() {
    for (int i = 0; i < ScreenCells; ++i) {
        auto k = static_cast<std::size_t>(i);
        // Most rows are as they were: a row is compared as its bytes.
        if (drawnValid_ && i % ScreenCols == 0 &&
            std::memcmp(&latest_[k], &drawn_[k], ScreenCols * sizeof(Cell)) == 0) {
            i += ScreenCols - 1;
            continue;
        }
        if (drawnValid_ && latest_[k] == drawn_[k]) continue;
        cchar_t cc = CellChar(latest_[k]);
        // The bottom right corner of the window cannot take the cursor
        // after the character: the character is written all the same.
        mvadd_wch(top_ + i / ScreenCols, left_ + i % ScreenCols, &cc);
        drawn_[k] = latest_[k];
    }
    drawnValid_ = true;
}

void Terminal::ShowCursor() {
    int shape = tooSmall_ ? 0 : cursorShape_;
    if (shape != shownShape_) {
        if (curs_set(shape) == ERR && shape == 2) curs_set(1);
        shownShape_ = shape;
    }
    if (shape == 0) {
        leaveok(stdscr, TRUE);
    } else {
        leaveok(stdscr, FALSE);
        move(top_ + cursorRow_ - 1, left_ + cursorCol_ - 1);
    }
}

void Terminal::Present(std::span<const Cell, ScreenCells> cells) {
    std::copy(cells.begin(), cells.end(), latest_.begin());
    if (tooSmall_) return;
    DrawChanged();
    ShowCursor();
    wrefresh(stdscr);
}

void Terminal::Redraw() {
    tooSmall_ = LINES < ScreenRows || COLS < ScreenCols;
    werase(stdscr);
    if (tooSmall_) {
        std::string notice = "Please make the window at least 80x25 (it is " + std::to_string(COLS) + "x" +
                             std::to_string(LINES) + ").";
        mvaddnstr(0, 0, notice.c_str(), COLS);
    } else {
        top_ = (LINES - ScreenRows) / 2;
        left_ = (COLS - ScreenCols) / 2;
        PaintSurround();
        drawnValid_ = false;
        DrawChanged();
    }
    ShowCursor();
    clearok(curscr, TRUE);
    wrefresh(stdscr);
}

void Terminal::Resize() {
    winsize size{};
    if (::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resize_term(size.ws_row, size.ws_col);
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

void Terminal::SetBorder(int colour) {
    colour &= 7;
    if (colour == border_) return;
    border_ = colour;
    if (!tooSmall_) PaintSurround();
}

// Takes every key that has arrived, and a change of window size; ends the
// program here when a termination signal came.
void Terminal::Pump() {
    if (endSignal) End();
    if (woken) {
        woken = 0;
        char drained[64];
        bool resized = false;
        ssize_t n = 0;
        while (wakePipe[0] >= 0 && (n = ::read(wakePipe[0], drained, sizeof drained)) > 0)
            if (std::memchr(drained, 'w', static_cast<std::size_t>(n))) resized = true;
        if (resized) Resize();
    }
    sequences_.NewBatch();
    for (;;) {
        wint_t ch = 0;
        int kind = wget_wch(input_, &ch);
        if (kind == ERR) break;
        if (kind == KEY_CODE_YES) {
            sequences_.Key();
            auto key = static_cast<int>(ch);
            if (key == KEY_ENTER)
                Push(13);
            else if (key == KEY_BACKSPACE)
                Push(8);
            else if (int scan = terminal::ScanCodeOf(key)) {
                // The Linux console sends the same Home and End with Ctrl
                // held; its shift state tells them apart.
                if (console_ && (scan == 71 || scan == 79) && (ShiftState() & 0x04)) scan = scan == 71 ? 119 : 117;
                Push(0);
                Push(scan);
            }
            // Other keys (KEY_RESIZE among them: the size is taken from the
            // signal) mean nothing here.
            continue;
        }
        using Verdict = terminal::SequenceFilter::Verdict;
        Verdict verdict = sequences_.Take(static_cast<std::uint32_t>(ch));
        if (verdict == Verdict::DropWithEsc) keys_.pop_back();
        if (verdict != Verdict::Keep) continue;
        // A character that code page 437 lacks is not delivered at all.
        int code = terminal::CharCodeOf(static_cast<std::uint32_t>(ch));
        if (code >= 0) Push(code);
    }
    emptyLookAt_ = MonotonicNanoseconds();
}

bool Terminal::KeyAvailable() {
    if (endSignal || woken) Pump();
    if (!keys_.empty()) return true;
    // A look at the terminal is a system call, and a printed report looks
    // once a line: while nothing came, the terminal is looked at once a
    // millisecond at most. The wait for a key looks at once all the same.
    if (MonotonicNanoseconds() - emptyLookAt_ < 1000000) return false;
    Pump();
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
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    long intoMinute = (now.tv_sec % 60) * 1000 + now.tv_nsec / 1000000;
    int timeout = static_cast<int>(60000 - intoMinute + 10);
    if (console_) timeout = std::min(timeout, 250);
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    int ready = ::poll(fds, wakePipe[0] >= 0 ? 2 : 1, timeout);
    // The terminal has gone away: end as when it hangs up.
    if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && endSignal == 0) endSignal = SIGHUP;
    Pump();
}

// The end by a termination signal, on the program's own path: the rescue
// hook, the terminal put back, and the end by that signal.
void Terminal::End() {
    int sig = endSignal;
    if (OnTerminate) OnTerminate();
    Close();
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
    // The clock is read for every printed report line: the local time is
    // worked out once a second.
    std::time_t t = std::time(nullptr);
    if (t == nowSecond_) return now_;
    std::tm tm{};
    localtime_r(&t, &tm);
    nowSecond_ = t;
    now_ = {tm.tm_wday, tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59)};
    return now_;
}

// The Linux console's speaker plays the tones themselves.
bool Terminal::PlayTones(std::span<const Tone> tones) {
    for (const Tone& t : tones) {
        int divisor = t.hertz > 0 ? 1193180 / t.hertz : 0;
        if (::ioctl(fd_, KIOCSOUND, divisor) != 0) return false;
        timespec pause{t.ms / 1000, (t.ms % 1000) * 1000000L};
        while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
    }
    ::ioctl(fd_, KIOCSOUND, 0);
    return true;
}

void Terminal::Sound(SoundKind, std::span<const Tone> tones) {
    if (console_ && !tones.empty() && PlayTones(tones)) return;
    beep();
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
            "started in. It needs a window of at least 80 columns by 25 rows.\n"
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
    std::setlocale(LC_ALL, "");
    // Characters as the user's locale has them; numbers always as in C.
    std::setlocale(LC_NUMERIC, "C");
    // A print spooler that stops reading must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    // In raw mode Ctrl-Z is a key, not a stop. Ignoring the stop signal also
    // keeps ncurses from switching a handler of its own off and on around
    // every screen update (two system calls each time).
    std::signal(SIGTSTP, SIG_IGN);
    std::string start = CurrentDirectory();

    FILE* tty = std::fopen("/dev/tty", "r+e");
    if (tty == nullptr) {
        std::fprintf(stderr, "velmora: cannot open the terminal: %s\n", std::strerror(errno));
        return 1;
    }
    rescue.haveMode = ::tcgetattr(fileno(tty), &rescue.mode) == 0;
    // Our handler first, so that ncurses leaves the window size to us.
    InstallWindowChange();
    SCREEN* screen = newterm(nullptr, tty, tty);
    // A terminal that cannot place the cursor cannot show the screen.
    if (screen == nullptr || Capability("cup").empty()) {
        if (screen) {
            endwin();
            delscreen(screen);
        }
        const char* type = std::getenv("TERM");
        std::fprintf(stderr, "velmora: cannot use the terminal type '%s'\n", type ? type : "");
        std::fclose(tty);
        return 1;
    }

    Terminal terminal(tty, screen, start);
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
