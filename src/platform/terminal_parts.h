// Pieces of the terminal platform shared by the terminal*.cpp files: writing,
// signals, the clock, the code page 437 glyph tables, the key tables and the
// printer. Only the terminal platform includes this header.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace platform::terminal {

// Writing.

// Writes all of bytes to fd; stops where the terminal is gone (the wait for
// a key sees that).
void WriteAll(int fd, std::string_view bytes);

// Signals (terminal_signals.cpp).

// Keeps the terminal's mode as the program found it; RestoreMode puts it
// back.
void KeepMode(int fd);
void RestoreMode(int fd);
// The bytes that put the terminal back, written by a signal handler to fd
// while the rescue is armed (the program's own end writes them itself).
void PrepareRescue(int fd, std::string_view reset);
void ArmRescue(bool armed);
std::string_view RescueReset();
// A window change and a continue after a stop wake the key wait.
void InstallWakeHandlers();
// Termination signals are noted (EndSignal) and wake the key wait; a fault
// puts the terminal back and goes on to the handler that was there before.
void InstallFatalHandlers();
// The end of the pipe the handlers wake the wait through; -1 for none.
int WakeFd();
// True when a handler woke the wait and TakeWakes has not yet looked.
bool Woken();
struct Wakes {
    bool resized = false, continued = false;
};
Wakes TakeWakes();
// The termination signal still to be acted on, 0 for none.
volatile sig_atomic_t& EndSignal();
// Ends the process by sig as it would have ended without the handlers.
[[noreturn]] void EndBySignal(int sig);

// Clock (terminal_clock.cpp).

long long MonotonicNanoseconds();

// The local time, and a timer that fires as the next minute begins, or at
// once when the system's clock is set. In a test build the clock on the
// screen runs $VELMORA_TEST_CLOCK_OFFSET seconds ahead of the system's, so
// that a test sees a minute begin within seconds.
class MinuteClock {
public:
    MinuteClock();
    ~MinuteClock();
    MinuteClock(const MinuteClock&) = delete;
    MinuteClock& operator=(const MinuteClock&) = delete;

    DateTime Now() const;
    // The timer to poll; -1 where there is none.
    int Fd() const { return timer_; }
    // The timer fired: set for the next minute.
    void TakeExpiry();
    // Milliseconds until the next minute where there is no timer; -1
    // (no timeout) where the timer wakes the wait.
    int TimeoutMs() const;

private:
    void Arm();

    std::time_t offset_ = 0;
    int timer_ = -1;
};


// Glyphs.

// The Unicode character of a code page 437 code (0 and 32 are blanks).
char32_t UnicodeOf(std::uint8_t code);
// The code page 437 code of a typed character (ASCII 32-126 and the
// characters of codes 128-255); -1 when code page 437 has none.
int Cp437Of(char32_t ch);

// How a glyph is shown where the locale cannot write its character: the
// line-drawing character of the terminal (its ACS letter, 0 for none) and a
// plain ASCII look-alike used when there is no ACS character.
struct Fallback {
    char acs;
    char ascii;
};
Fallback FallbackOf(std::uint8_t code);

// Terminfo.

// A string capability of the current terminal without its padding marks
// ($<5>), which only tputs understands; empty when the terminal has none.
std::string Capability(const char* name);
// A parameterised capability (cup, setaf...) with its arguments, without
// padding marks.
std::string Capability(const std::string& format, int a, int b = 0);

// The screen.

// What the terminal shows, and the bytes that bring it to a new picture:
// the program's 80x25 cells stand centred in the window, the cells around
// them in the border colour, and only the cells that changed since the last
// picture are written. In a window of 24 rows the first row goes into the
// window's title. The caller sends the bytes in one write.
class Display {
public:
    // Reads the capabilities of the current terminal (after setupterm) and
    // works out the glyph of each code for the locale.
    void Setup();
    bool Colour() const { return colour_; }
    // The window's size; the next Paint draws everything.
    void Resize(int rows, int cols);
    bool TooSmall() const { return hidden_ < 0; }
    // The bytes that keep the window's own title at the start (the xterm
    // title stack), and those that put it back at the end; both empty where
    // the terminal is not known to have the stack.
    const std::string& SaveTitle() const { return saveTitle_; }
    const std::string& RestoreTitle() const { return restoreTitle_; }
    // Appends the bytes that end showing the first row in the title.
    void LeaveTitle(std::string& out);
    // Makes the next Paint draw everything, after the screen was cleared.
    void Invalidate() { valid_ = false; }
    // The cells of the last picture painted.
    std::span<const Cell, ScreenCells> Shown() const { return shown_; }
    void SetBorder(int colour);
    // Appends the bytes that show cells with the cursor at row/col (from 1)
    // in shape 0 hidden, 1 underline or 2 block: of each row, the cells from
    // the first that differs from what the terminal shows to the last.
    void Paint(std::span<const Cell, ScreenCells> cells, int row, int col, int shape, std::string& out);
    // Appends the bytes that show a one-line notice on a cleared window.
    void Notice(const std::string& text, std::string& out);
    // The bell.
    const std::string& Bell() const { return bell_; }

private:
    // Attributes as the terminal has them: the modes bits, a colour index or
    // -1 for not known.
    enum Mode : unsigned { Bold = 1, Blink = 2, Reverse = 4, Underline = 8 };
    struct Pen {
        std::uint8_t modes = 0;
        std::int8_t fg = -1, bg = -1;
        std::int8_t acs = -1;  // line-drawing set on (1), off (0), not known (-1)
        bool operator==(const Pen&) const = default;
    };
    struct Glyph {
        char bytes[8];
        std::uint8_t length;
        bool acs;
    };

    void SetUpGlyphs();
    Pen PenOf(Cell cell, bool acs) const;
    void Use(const Pen& pen, std::string& out);
    void Reset(std::string& out);
    void MoveTo(int row, int col, std::string& out);
    void Put(int row, int col, const Glyph& glyph, const Pen& pen, std::string& out);
    void PaintSurround(std::string& out);
    void PaintRow(std::span<const Cell, ScreenCells> cells, int r, int from, int to, std::string& out);
    void ShowCursor(int row, int col, int shape, std::string& out);
    void SetUpTitle();
    void ShowTitle(std::span<const Cell, ScreenCells> cells, std::string& out);

    // Capabilities.
    std::string cup_, sgr0_, clear_, bell_;
    std::string bold_, blink_, rev_, smul_, smacs_, rmacs_;
    std::string civis_, cnorm_, cvvis_;
    std::string setaf_[16], setab_[8];
    bool ansiCup_ = false;
    bool colour_ = false, sixteen_ = false;
    bool lastCellScrolls_ = false;  // auto margins without the newline glitch
    bool acsUsed_ = false;

    std::array<Glyph, 256> glyphs_{};
    std::array<Cell, ScreenCells> shown_{};
    bool valid_ = false;
    bool surroundValid_ = false;
    int rows_ = ScreenRows, cols_ = ScreenCols;
    int top_ = 0, left_ = 0;
    int hidden_ = 0;  // rows of the screen in the title, -1 window too small
    // The title: the strings around its text, those of the title stack, and
    // the text shown (empty while the window has its own title).
    std::string titleStart_, titleEnd_, saveTitle_, restoreTitle_, leaveTitle_;
    std::string title_;
    bool titled_ = false;
    int border_ = 0;
    Pen pen_;
    int atRow_ = -1, atCol_ = -1;  // where the cursor is; -1 not known
    int shape_ = -1;
};

// Keys.

// Turns the bytes a terminal sends into PC key codes: a character as its
// code page 437 code, an extended key as 0 followed by its scan code. It
// knows the common forms of xterm, rxvt, the Linux console, screen and tmux
// in normal and application cursor mode, and the sequences that terminfo
// gives the current terminal (BindTerminfo). Escape sequences of keys that
// mean nothing here (Ctrl-Left, Shift-Up, Alt-Right, F12...) come to
// nothing, instead of arriving as an Esc and text.
class KeyDecoder {
public:
    // The common forms only.
    KeyDecoder();
    // Adds the key sequences of the current terminal's terminfo entry (after
    // setupterm): arrows, Home, End, PgUp, PgDn, Ins, Del, F1-F10,
    // Shift-Tab, Ctrl-Home (kHOM5), Ctrl-End (kEND5), keypad Enter (kent).
    void BindTerminfo();
    // Binds SEQUENCE (starting with Esc) to the extended key SCAN.
    void Bind(std::string_view sequence, int scan);

    // Decodes bytes read from the terminal, appending key codes to keys.
    // Bytes at the end that may be the start of a longer sequence, or of a
    // multibyte character, are held back until more bytes come.
    void Take(std::string_view bytes, std::deque<std::uint8_t>& keys);
    // True while bytes are held back: the caller waits the Esc delay for
    // more, then calls Flush.
    bool Holding() const { return !held_.empty(); }
    // Nothing more came in time: a lone Esc is the Esc key; the rest held
    // back is decoded as it stands.
    void Flush(std::deque<std::uint8_t>& keys);

private:
    // Sequence and scan code, sorted by sequence.
    std::vector<std::pair<std::string, int>> sequences_;
    struct Pending {
        std::string_view sequence;
        int scan;
        bool replace;  // over a binding of the same sequence before it
    };
    void BindAll(std::vector<Pending> pending);
    std::string held_;
};

// The PC character code of a typed character; -1 when there is none.
int CharCodeOf(std::uint32_t ch);

// Printer: /dev/lp0, else the spooler `lp`, else the file PRINTER.TXT in
// the start-up directory. One report is one job. A wait for the spooler ends
// as stop becomes set (a termination signal).
class Printer {
public:
    Printer(std::string startDirectory, const volatile sig_atomic_t& stop);
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Takes one byte; returns 0, or the PC status bits of a fault (the byte
    // is then not taken).
    std::uint8_t PrintByte(std::uint8_t byte);
    // 0, or PrinterNotReady when a spooler hung over the job and was stopped
    // (the job went to the file).
    std::uint8_t EndJob();

private:
    enum class Route { None, Device, Spooler, File };
    enum class Ended { Printed, Failed, Hung };

    std::uint8_t StartJob();
    bool StartSpooler();
    bool Reserve();
    std::uint8_t WriteAlone(std::uint8_t byte);
    void ReleaseReserve();
    std::uint8_t Flush();
    bool FlushSpooler();
    bool AwaitRoom();
    Ended ReapSpooler();
    void StopSpooler();
    std::uint8_t FinishSpooler();
    bool SpoolerOnPath();
    std::uint8_t OpenFile();
    std::uint8_t FaultStatus(int error);

    std::string fileName_;
    Route route_ = Route::None;
    int fd_ = -1;
    pid_t spooler_ = -1;
    bool spoolerFailed_ = false;
    int spoolerKnown_ = -1;  // -1 not looked for yet, 0 absent, 1 present
    std::string spoolerPath_;
    std::string pending_;  // bytes taken but not yet written
    off_t room_ = 0;       // bytes that may still be taken into the disk room set aside
    bool canReserve_ = false;
    std::string job_;      // the whole job, kept for the file when the spooler fails
    const volatile sig_atomic_t& stop_;
};

}  // namespace platform::terminal
