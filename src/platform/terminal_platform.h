// The terminal platform's Platform: the screen on a terminal described by
// terminfo, its keys, clock, sound and printer. Its parts are in the
// terminal*.cpp files; only they include this header.
#pragma once

#include <cstdio>
#include <deque>
#include <string>

#include "platform/platform.h"
#include "platform/terminal_parts.h"

namespace platform::terminal {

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
    DateTime Now() override { return clock_.Now(); }
    void Sound(SoundKind kind, std::span<const Tone> tones) override;
    std::uint8_t PrintByte(std::uint8_t byte) override { return printer_.PrintByte(byte); }
    std::uint8_t EndPrintJob() override { return printer_.EndJob(); }
    std::size_t FreeMemory() override { return std::size_t{1} << 30; }
    std::string StartDirectory() override { return startDirectory_; }

private:
    // The screen (terminal.cpp).
    void EnterRawMode();
    static std::string ScreenModes();
    void Continue();
    void PrepareRescue();
    void MeasureWindow();
    void Resize();
    void StartPicture();
    void Paint(std::span<const Cell, ScreenCells> cells);
    void Redraw();
    [[noreturn]] void End();

    // The key pump (terminal_input.cpp).
    void Pump();
    void TakeWake();
    void AwaitRestOfSequence();
    std::size_t ReadInput();
    void CtrlOnConsole(std::size_t from);
    int WaitTimeout() const;

    FILE* tty_;
    int fd_;
    bool closed_ = false;
    bool console_ = false;  // the Linux console: lock state and tones
    int rows_ = ScreenRows, cols_ = ScreenCols;
    Display display_;
    std::string out_;      // the bytes of one picture, written at once
    std::string opening_;  // what goes before the first picture

    // What the program presented while the window was too small to show
    // it (pending_), painted once the window is large enough again; else
    // the display's last picture is the program's.
    std::array<Cell, ScreenCells> latest_{};
    bool pending_ = true;
    int cursorRow_ = 1, cursorCol_ = 1, cursorShape_ = 0;

    KeyDecoder decoder_;
    std::deque<std::uint8_t> keys_;
    // When the terminal was last looked at for keys (CLOCK_MONOTONIC, ns).
    long long lookedAt_ = 0;
    MinuteClock clock_;
    std::string startDirectory_;
    Printer printer_;
};

}  // namespace platform::terminal
