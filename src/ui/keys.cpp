#include "ui/keys.h"

#include <algorithm>

#include "platform/platform.h"
#include "ui/editor.h"
#include "ui/screen.h"
#include "ui/text.h"

namespace ui {

namespace {

constexpr const char* DayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                    "Thursday", "Friday", "Saturday"};
constexpr const char* MonthNames[] = {"January", "February", "March",     "April",
                                      "May",     "June",     "July",      "August",
                                      "September", "October", "November", "December"};

// The cells of the five shift and lock indicators of the status line: a tag
// where one is on, blanks where it is off.
struct Indicators {
    long key = -1;  // the flags and colours of the cells
    std::array<Cell, 25> cells;
};

[[gnu::cold, gnu::noinline]] void MakeIndicators(Indicators& indicators, long key, platform::ShiftFlags flags) {
    bool on[5] = {
        (flags & 0x08) != 0,
        (flags & 0x04) != 0,
        (flags & 0x43) == 0x40 || (flags & 0x42) == 0x02 || (flags & 0x41) == 0x01,
        (flags & 0x20) != 0,
        (flags & 0x10) != 0,
    };
    static constexpr const char* Names[] = {"Alt", "Ctl", "Cap", "Num", "Scr"};
    for (std::size_t i = 0; i < 5; ++i) {
        std::span<Cell> tag(&indicators.cells[5 * i], 5);
        if (on[i])
            TagCells(Names[i], tag);
        else
            std::fill(tag.begin(), tag.end(), Cell{' ', StatusAttr});
    }
    indicators.key = key;
}

// Draws the indicators; their cells are made again only when the flags or
// the colours change.
VELMORA_KEY_PATH void ShowIndicators() {
    static Indicators indicators;
    platform::ShiftFlags flags = platform::Current->ShiftState();
    long key = flags | InverseAttr << 8 | StatusAttr << 16;
    if (key != indicators.key) MakeIndicators(indicators, key, flags);
    WriteCells(25, 56, indicators.cells);
}

// Out of the code of every key, as the hot key below.
[[gnu::noinline]] void RunScreenSaver() {
    PushScreen();
    int background = StatusAttr / 16;
    SetBackground(0);
    ClearScreen();
    while (!platform::Current->KeyAvailable()) {
        SetCursor(0, 0, 0);
        PresentScreen();
        platform::Current->WaitForEvent();
    }
    PopScreen();
    SetBackground(background);
    LastKey = ReadKeyCode();
}

[[gnu::noinline]] void RunHotKeyHandler() {
    std::string savedText = EditResult;
    std::uint8_t savedHotKey = HotKey;
    HotKey = 0;
    PushScreen();
    HotKeyHandler();
    PopScreen();
    HotKey = savedHotKey;
    EditResult = savedText;
    EditExitCode = 255;
}

// The date and time as the top line shows them. They change once a minute
// but are written at every pass of the key wait, so the texts, and their
// cells in the inverse colour, are kept until the clock shows another
// minute.
struct ClockTexts {
    long long minute = -1;  // the date, weekday and minute of the texts
    std::uint8_t attr = 0;  // the colour of the cells
    std::string date, time;
    std::vector<Cell> dateCells, timeCells;
};

std::vector<Cell> CellsOf(std::string_view text, std::uint8_t attr) {
    std::vector<Cell> cells;
    for (char ch : text) cells.push_back({static_cast<std::uint8_t>(ch), attr});
    return cells;
}

std::string MakeDateText(const platform::DateTime& now) {
    std::string text = std::string(DayNames[now.weekday % 7]) + ", " + MonthNames[(now.month + 11) % 12] + " " +
                       IntToText(static_cast<std::int16_t>(now.day)) + ", " +
                       IntToText(static_cast<std::int16_t>(now.year));
    return PadRight(text, 30);
}

std::string MakeTimeText(const platform::DateTime& now) {
    bool pm = now.hour >= 12;
    int hour = pm ? now.hour - 12 : now.hour;
    std::string hourText = hour == 0 ? "12" : PadRight("", hour < 10 ? 1 : 0) + std::to_string(hour);
    std::string minuteText = (now.minute < 10 ? "0" : "") + std::to_string(now.minute);
    return PadRight(hourText + ":" + minuteText + (pm ? "pm" : "am"), 8);
}

// Once a minute, or when the colours change: kept out of the key path's code.
[[gnu::cold, gnu::noinline]] void RemakeClock(ClockTexts& clock, const platform::DateTime& now, long long minute) {
    std::string date = MakeDateText(now), time = MakeTimeText(now);
    clock = {minute, InverseAttr, date, time, CellsOf(date, InverseAttr), CellsOf(time, InverseAttr)};
}

VELMORA_KEY_PATH const ClockTexts& Clock() {
    static ClockTexts clock;
    platform::DateTime now = platform::Current->ClockMinute();
    MinuteOfDay = static_cast<std::int16_t>(now.hour * 60 + now.minute);
    long long minute = (((now.year * 13LL + now.month) * 32 + now.day) * 7 + now.weekday) * 1440 + MinuteOfDay;
    if (minute != clock.minute || InverseAttr != clock.attr) RemakeClock(clock, now, minute);
    return clock;
}

}  // namespace

void KeyStartup() {
    InsertMode = true;
    PadChar = '_';
    HotKey = 0;
    ScreenSaveMinutes = 0;
    HotKeyHandler = nullptr;
}

VELMORA_KEY_PATH std::uint8_t ReadKeyCode() {
    if (ErrorShowing) {
        FillAt(25, 1, ' ', 60, StatusAttr);
        ErrorShowing = false;
    }
    IsExtendedKey = false;
    Cancelled = false;
    std::uint8_t c = platform::Current->ReadKey();
    if (c == 0) {
        c = platform::Current->ReadKey();
        IsExtendedKey = true;
    } else if (c == key::CtrlC || c == key::Esc) {
        Cancelled = true;
    }
    return c;
}

VELMORA_KEY_PATH void WaitKey() {
    for (;;) {
        bool firstPass = true;
        std::int16_t idleStart = 0;
        while (!platform::Current->KeyAvailable()) {
            const ClockTexts& clock = Clock();
            WriteCells(1, 2, clock.dateCells);
            WriteCells(1, 37, clock.timeCells);
            if (firstPass) idleStart = MinuteOfDay, firstPass = false;
            ShowIndicators();
            if (ScreenSaveMinutes > 0 &&
                static_cast<std::int16_t>(MinuteOfDay - idleStart) > ScreenSaveMinutes) {
                RunScreenSaver();
                firstPass = true;
                continue;
            }
            SetCursor(0, 0, 0);
            PresentScreen();
            platform::Current->WaitForEvent();
        }
        LastKey = ReadKeyCode();
        if (IsExtendedKey && LastKey == HotKey && HotKey != 0 && HotKeyHandler) {
            RunHotKeyHandler();
            continue;
        }
        return;
    }
}

bool PollEscape() {
    LastKey = 0;
    bool escape = false;
    if (platform::Current->KeyAvailable()) {
        LastKey = ReadKeyCode();
        escape = LastKey == key::Esc && !IsExtendedKey;
    }
    WriteAt(1, 2, DateText() + "     " + TimeText(), InverseAttr);
    PresentScreen();
    return escape;
}

std::string DateText() { return Clock().date; }

std::string TimeText() { return Clock().time; }

void DrawTopLine(const std::string& title) {
    std::string t = Cut(title, 30);
    std::string line = " " + DateText() + "     " + TimeText() +
                       FillString(' ', 35 - static_cast<int>(t.size())) + t + " ";
    WriteAt(1, 1, line, InverseAttr);
}

}  // namespace ui
