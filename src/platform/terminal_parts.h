// Pieces of the terminal platform shared by the terminal*.cpp files: the code
// page 437 glyph tables, the key tables and the printer. Only the terminal
// platform includes this header.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace platform::terminal {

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

// Keys.

// Binds the escape sequences of common terminals that terminfo may lack
// (Ctrl-Home, Ctrl-End, the other forms of Home, End, F1-F5, Shift-Tab).
// Needs ncurses started with keypad on.
void BindKeys();
// The PC scan code of an ncurses key code; 0 when the key means nothing here.
int ScanCodeOf(int key);
// The PC character code of a typed character; -1 when there is none.
int CharCodeOf(std::uint32_t ch);

// Spots the escape sequences that no key is bound to (Ctrl-Left, Shift-Up,
// Alt-Right... as xterm sends them to a terminal type without them), which
// ncurses hands on as Esc and plain characters: Esc followed in the same
// batch of input by '[' or 'O', then parameter bytes and a final byte. They
// are dropped, as keys that mean nothing here are, instead of arriving as
// an Esc and text.
class SequenceFilter {
public:
    enum class Verdict { Keep, Drop, DropWithEsc };
    // A new batch of input read at once: an Esc of an earlier batch was a
    // key of its own.
    void NewBatch() { afterEsc_ = false; }
    // A key that ncurses recognised.
    void Key() { afterEsc_ = inSequence_ = false; }
    // The next character of the batch: keep it, drop it, or drop it and the
    // Esc kept just before it.
    Verdict Take(std::uint32_t ch);

private:
    bool afterEsc_ = false;
    bool inSequence_ = false;
};

// Printer: /dev/lp0, else the spooler `lp`, else the file PRINTER.TXT in
// the start-up directory. One report is one job.
class Printer {
public:
    explicit Printer(std::string startDirectory);
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Takes one byte; returns 0, or the PC status bits of a fault (the byte
    // is then not taken).
    std::uint8_t PrintByte(std::uint8_t byte);
    void EndJob();

private:
    enum class Route { None, Device, Spooler, File };

    std::uint8_t StartJob();
    bool StartSpooler();
    std::uint8_t Flush();
    void FlushSpooler();
    void FinishSpooler();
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
    std::string job_;      // the whole job, kept for the file when the spooler fails
};

}  // namespace platform::terminal
