/*
 * Plays a queued script of keys and clock steps to the program and records what the program sends
 * out. Time moves only when Advance runs: ReadKey and WaitForEvent call it for clock steps at the
 * front of the queue, so a run repeats exactly. Both first go through Refill, which asks onStarved
 * for more steps and ends the run by throwing ScriptEnded. File writes go on to the real file code
 * unless a fault is set.
 */
#include "platform/headless.h"

#include <algorithm>

namespace platform {

Headless::Headless(std::string startDirectory) : startDirectory_(std::move(startDirectory)) {
    if (startDirectory_.empty() || startDirectory_.back() != '/') startDirectory_ += '/';
}

void Headless::PushKey(std::uint8_t code) { script_.push_back({false, code}); }

void Headless::PushExtended(std::uint8_t scan) {
    script_.push_back({false, 0});
    script_.push_back({false, scan});
}

void Headless::PushClock(int seconds) { script_.push_back({true, seconds}); }

void Headless::Present(std::span<const Cell, ScreenCells> cells) {
    std::copy(cells.begin(), cells.end(), presented.begin());
    ++presentCount;
    title = RowsInTitle(windowRows, ScreenCols) > 0 ? TitleText(cells) : std::string{};
}

Cell Headless::WindowCell(int row, int col) const {
    // At 24 rows the window's row 1, column 1 is cell (1 - 1 + 1) * 80 + 0 = 80, the start of the
    // screen's second row. A window too small gives -1, counted as 0 here.
    int index = (row - 1 + std::max(RowsInTitle(windowRows, ScreenCols), 0)) * ScreenCols + col - 1;
    if (row < 1 || col < 1 || col > ScreenCols || index >= ScreenCells) return Cell{};
    return presented[static_cast<std::size_t>(index)];
}

void Headless::SetCursor(int row, int col, int shape) {
    if (row > 0) {
        cursorRow = row;
        cursorCol = col;
    }
    cursorShape = shape;
}

void Headless::SetBorder(int colour) { border = colour; }

// A key behind a clock step is not there yet: polling alone never reaches it, the program has to
// wait.
bool Headless::KeyAvailable() { return !script_.empty() && !script_.front().isClock; }

void Headless::Refill() {
    if (!script_.empty()) return;
    // The last test catches an onStarved that returns true but pushed nothing; the callers read
    // front() next, which needs a step.
    if (!onStarved || !onStarved() || script_.empty()) throw ScriptEnded();
}

std::uint8_t Headless::ReadKey() {
    // Clock steps before the key pass while the program waits.
    for (;;) {
        Refill();
        if (!script_.front().isClock) break;
        Advance(script_.front().value);
        script_.pop_front();
    }
    auto code = static_cast<std::uint8_t>(script_.front().value);
    script_.pop_front();
    return code;
}

void Headless::WaitForEvent() {
    Refill();
    if (script_.front().isClock) {
        Advance(script_.front().value);
        script_.pop_front();
    }
}

void Headless::Sound(SoundKind kind, std::span<const Tone>) { sounds.push_back(kind); }

std::uint8_t Headless::PrintByte(std::uint8_t byte) {
    if (!printerFaults.empty()) {
        std::uint8_t status = printerFaults.front();
        printerFaults.pop_front();
        // A queued status with neither bit set is used up and the byte goes on to the room check.
        if (status & (PrinterOutOfPaper | PrinterNotReady)) return status;
    }
    if (printerRoom == 0) return PrinterOutOfPaper;
    --printerRoom;
    printed.push_back(static_cast<char>(byte));
    return 0;
}

WriteResult Headless::StreamFileSafely(const std::string& path, const std::function<bool(const Writer&)>& produce,
                                       const WriteOptions& options) {
    if (failWrites) return WriteResult::Failed;
    // Matches a whole file name: "A.TXT" fails "/x/A.TXT" but not "/x/BA.TXT". The size test comes
    // first so that the subtractions cannot wrap.
    if (!failWritesTo.empty() && path.size() >= failWritesTo.size() &&
        path.compare(path.size() - failWritesTo.size(), std::string::npos, failWritesTo) == 0 &&
        (path.size() == failWritesTo.size() || path[path.size() - failWritesTo.size() - 1] == '/'))
        return WriteResult::Failed;
    if (!whileWriting) return Platform::StreamFileSafely(path, produce, options);
    auto slow = [&](const Writer& write) {
        if (!produce(write)) return false;
        whileWriting(path);
        return true;
    };
    return Platform::StreamFileSafely(path, slow, options);
}

void Headless::Advance(int seconds) {
    static constexpr int DaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    long total = clock.hour * 3600L + clock.minute * 60L + clock.second + seconds;
    while (total >= 86400) {
        total -= 86400;
        clock.weekday = (clock.weekday + 1) % 7;
        // February 2028 has 29 days, February 2100 has 28.
        bool leap = (clock.year % 4 == 0 && clock.year % 100 != 0) || clock.year % 400 == 0;
        int days = DaysIn[clock.month - 1] + (clock.month == 2 && leap ? 1 : 0);
        if (++clock.day > days) {
            clock.day = 1;
            if (++clock.month > 12) {
                clock.month = 1;
                ++clock.year;
            }
        }
    }
    clock.hour = static_cast<int>(total / 3600);
    clock.minute = static_cast<int>(total / 60 % 60);
    clock.second = static_cast<int>(total % 60);
}

}  // namespace platform
