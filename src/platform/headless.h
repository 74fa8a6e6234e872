// The headless platform for tests: a script of keys and clock steps, a
// settable clock, lock state and memory, and a record of everything the
// program sends out (presented screens, sounds, cursor, border, printer).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

// Thrown when the program waits for a key and the script has none left.
struct ScriptEnded : std::runtime_error {
    ScriptEnded() : std::runtime_error("key script ended") {}
};

class Headless : public Platform {
public:
    // A script step: a key code (extended keys as 0 then the scan code are
    // pushed as two codes), or a clock advance in seconds.
    struct Step {
        bool isClock = false;
        int value = 0;
    };

    explicit Headless(std::string startDirectory);

    // Script building.
    void PushKey(std::uint8_t code);
    void PushExtended(std::uint8_t scan);
    void PushClock(int seconds);

    // Settable state.
    DateTime clock{0, 13, 12, 2026, 10, 0, 0};
    ShiftFlags shift = 0;
    bool monochrome = false;
    std::size_t freeMemory = 1u << 30;

    // Printer: bytes received; a test may queue status bytes that the next
    // sends return instead of 0 (the byte is not received when the status
    // reports a fault).
    std::string printed;
    std::deque<std::uint8_t> printerFaults;
    // Bytes the printer still takes; at 0 every byte is refused as out of
    // paper, as on a full disk under the printer file, until a test gives
    // more room.
    std::size_t printerRoom = SIZE_MAX;
    int printJobs = 0;

    // Called when the program needs a key and the script has none: true when
    // the script was given more steps, false to end the run.
    std::function<bool()> onStarved;

    // File faults: while set, safe writes fail (as on a full disk); those
    // of files named failWritesTo (in any folder) fail too.
    bool failWrites = false;
    std::string failWritesTo;
    // Called in each safe write once the new bytes are made, before the
    // file is checked and replaced: a test plays another program that
    // changes the file during a slow save.
    std::function<void(const std::string& path)> whileWriting;

    // The window the screen is shown in (80 columns): at 24 rows the
    // window shows the screen's rows 2 to 25 and row 1 is in its title.
    int windowRows = ScreenRows;

    // Recorded output.
    std::array<Cell, ScreenCells> presented{};
    // The window's title as last presented (code page 437), empty while the
    // first row is on the screen.
    std::string title;
    // The cell at row/col (from 1) of the window as last presented.
    Cell WindowCell(int row, int col) const;
    int presentCount = 0;
    std::vector<SoundKind> sounds;
    int cursorRow = 0, cursorCol = 0, cursorShape = 0;
    int border = -1;

    void Present(std::span<const Cell, ScreenCells> cells) override;
    void SetCursor(int row, int col, int shape) override;
    void SetBorder(int colour) override;
    bool IsMonochrome() override { return monochrome; }
    bool KeyAvailable() override;
    std::uint8_t ReadKey() override;
    void WaitForEvent() override;
    ShiftFlags ShiftState() override { return shift; }
    DateTime Now() override { return clock; }
    void Sound(SoundKind kind, std::span<const Tone> tones) override;
    std::uint8_t PrintByte(std::uint8_t byte) override;
    std::uint8_t EndPrintJob() override {
        ++printJobs;
        return 0;
    }
    std::size_t FreeMemory() override { return freeMemory; }
    std::string StartDirectory() override { return startDirectory_; }
    WriteResult StreamFileSafely(const std::string& path, const std::function<bool(const Writer&)>& produce,
                                 const WriteOptions& options = {}) override;

    // Advances the clock by seconds, rolling over minutes, hours and days.
    void Advance(int seconds);
    bool ScriptEmpty() const { return script_.empty(); }

private:
    // Waits for more script when it is empty; throws ScriptEnded when none comes.
    void Refill();

    std::string startDirectory_;
    std::deque<Step> script_;
};

}  // namespace platform
