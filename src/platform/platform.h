// The terminal program's machine: the screen, the keys, the sound and the
// printer, over the files, locks and clock of every program (system.h). The
// rest of the program never includes a system or ncurses header.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/system.h"

namespace platform {

constexpr int ScreenRows = 25;
constexpr int ScreenCols = 80;
constexpr int ScreenCells = ScreenRows * ScreenCols;

// One screen cell: a code page 437 character and a DOS attribute byte
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

// A window one row short of the screen (24 rows) shows the screen's rows 2
// to 25, and the first row (the date, the time and the version tag) goes
// into the window's title. RowsInTitle is the number of the screen's first
// rows that go there (0 or 1), or -1 when the window is too small to show
// the screen.
int RowsInTitle(int windowRows, int windowCols);
// The first row of cells as a window title: its code page 437 codes without
// the blanks at both ends, a wide gap made three blanks.
std::string TitleText(std::span<const Cell, ScreenCells> cells);

// The three sounds of the program; the tones go with them so that a speaker
// that can play tones plays them, and any other one rings once per sound.
enum class SoundKind { Chirp, EditBeep, ErrorBeep };
struct Tone {
    int hertz;
    int ms;
};

// Shift and lock flags in the PC layout: bit 0 right Shift, 1 left Shift,
// 2 Ctrl, 3 Alt, 4 Scroll Lock, 5 Num Lock, 6 Caps Lock.
using ShiftFlags = std::uint8_t;

// Printer status bits as the PC printer service returns them.
constexpr std::uint8_t PrinterOutOfPaper = 0x20;
constexpr std::uint8_t PrinterNotReady = 0x08;

class Platform : public System {
public:
    // Screen. The cells live in the ui module; Present shows them.
    virtual void Present(std::span<const Cell, ScreenCells> cells) = 0;
    // Cursor: row/column from 1; shape 0 hidden, 1 underline, 2 block.
    virtual void SetCursor(int row, int col, int shape) = 0;
    virtual void SetBorder(int colour) = 0;
    virtual bool IsMonochrome() = 0;

    // Keyboard. ReadKey returns a character code; an extended key gives 0
    // and the next ReadKey gives its scan code.
    virtual bool KeyAvailable() = 0;
    virtual std::uint8_t ReadKey() = 0;
    // Blocks until a key is available or the clock minute may have changed
    // (or the lock state may have changed, where it can be read).
    virtual void WaitForEvent() = 0;
    virtual ShiftFlags ShiftState() = 0;

    virtual void Sound(SoundKind kind, std::span<const Tone> tones) = 0;

    // Printer: sends one byte, returns the PC status byte (0 = accepted).
    virtual std::uint8_t PrintByte(std::uint8_t byte) = 0;
    // Ends one report's print job (the spooler prints it as one job): 0, or
    // the status bits of a fault that met the job at its end.
    virtual std::uint8_t EndPrintJob() = 0;
};

// The platform of the terminal program, set at start-up.
inline Platform* Current = nullptr;

// Makes p the platform of the running program and its machine.
inline void Use(Platform* p) {
    Current = p;
    Host = p;
}

}  // namespace platform
