// Pieces of the terminal platform shared by the terminal*.cpp files: the code
// page 437 glyph tables, the key tables and the printer. Only the terminal
// platform includes this header.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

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
    std::map<std::string, int, std::less<>> sequences_;  // sequence -> scan code
    std::string held_;
};

// The PC character code of a typed character; -1 when there is none.
int CharCodeOf(std::uint32_t ch);

// OLD (goes when the terminal reads its own input):
// Binds the escape sequences of common terminals that terminfo may lack
// (Ctrl-Home, Ctrl-End, the other forms of Home, End, F1-F5, Shift-Tab).
// Needs ncurses started with keypad on.
void BindKeys();
// The PC scan code of an ncurses key code; 0 when the key means nothing here.
int ScanCodeOf(int key);
class SequenceFilter {
public:
    enum class Verdict { Keep, Drop, DropWithEsc };
    void NewBatch() { afterEsc_ = false; }
    void Key() { afterEsc_ = inSequence_ = false; }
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
