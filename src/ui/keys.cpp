/*
 * Waits for keys and keeps the clock and the lock indicators current meanwhile. WaitKey loops
 * until ReadKeyCode delivers a key that is not an active hot key, and starts the screen saver
 * after enough idle minutes. Callers get the result through the shared LastKey, IsExtendedKey and
 * Cancelled, which the next read overwrites, so they must be used before another wait. PollEscape
 * looks for a key without waiting.
 */
#include "ui/keys.h"

#include <algorithm>

#include "platform/platform.h"
#include "store/text.h"
#include "ui/editor.h"
#include "ui/screen.h"

namespace ui {

namespace {

constexpr const char* DayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                    "Thursday", "Friday", "Saturday"};
constexpr const char* MonthNames[] = {"January", "February", "March",     "April",
                                      "May",     "June",     "July",      "August",
                                      "September", "October", "November", "December"};

// The five shift and lock indicators of the status line: a tag where one is
// on, blanks where it is off.
void ShowIndicators() {
    platform::ShiftFlags flags = platform::Current->ShiftState();
    // Cap tells whether letters come out as capitals, not whether the lock is on: lock (0x40)
    // without a shift key (0x01, 0x02), or a shift key without the lock. Lock and shift together,
    // 0x41, match none of the three tests and leave it off.
    bool on[5] = {
        (flags & 0x08) != 0,
        (flags & 0x04) != 0,
        (flags & 0x43) == 0x40 || (flags & 0x42) == 0x02 || (flags & 0x41) == 0x01,
        (flags & 0x20) != 0,
        (flags & 0x10) != 0,
    };
    static constexpr const char* Names[] = {"Alt", "Ctl", "Cap", "Num", "Scr"};
    for (int i = 0; i < 5; ++i) {
        if (on[i])
            WriteTag(25, 56 + 5 * i, Names[i]);
        else
            FillAt(25, 56 + 5 * i, ' ', 5, StatusAttr);
    }
}

void RunScreenSaver() {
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
    // The key that ends the saver goes no further: WaitKey resumes waiting and overwrites it with
    // the next one.
    LastKey = ReadKeyCode();
}

void RunHotKeyHandler() {
    std::string savedText = EditResult;
    std::uint8_t savedHotKey = HotKey;
    // While HotKey is 0, a WaitKey inside the handler returns the hot key as an ordinary key, so
    // the handler cannot start itself again.
    HotKey = 0;
    PushScreen();
    HotKeyHandler();
    PopScreen();
    HotKey = savedHotKey;
    EditResult = savedText;
    // An edit run by the handler leaves its own exit code behind; without this reset the
    // interrupted edit would end as soon as its key was done.
    EditExitCode = EditExit::Editing;
}

// The date and time as the top line shows them.
struct ClockTexts {
    std::string date, time;
};

std::string MakeDateText(const platform::DateTime& now) {
    // Month 1 gives index 0 and month 12 gives 23 % 12 = 11; the remainders keep both indexes
    // inside their tables.
    std::string text = std::string(DayNames[now.weekday % 7]) + ", " + MonthNames[(now.month + 11) % 12] + " " +
                       store::IntToText(static_cast<std::int16_t>(now.day)) + ", " +
                       store::IntToText(static_cast<std::int16_t>(now.year));
    return store::PadRight(text, 30);
}

std::string MakeTimeText(const platform::DateTime& now) {
    bool pm = now.hour >= 12;
    // Hours 0 and 12 both become 0, shown as 12; 13:05 becomes " 1:05pm".
    int hour = pm ? now.hour - 12 : now.hour;
    std::string hourText = hour == 0 ? "12" : store::PadRight("", hour < 10 ? 1 : 0) + std::to_string(hour);
    std::string minuteText = (now.minute < 10 ? "0" : "") + std::to_string(now.minute);
    return store::PadRight(hourText + ":" + minuteText + (pm ? "pm" : "am"), 8);
}

// The texts change once a minute: they are made again only then.
const ClockTexts& Clock() {
    // No real date has year -1, so the first call makes the texts.
    static platform::DateTime shown{.year = -1};
    static ClockTexts clock;
    platform::DateTime now = platform::Current->Now();
    MinuteOfDay = static_cast<std::int16_t>(now.hour * 60 + now.minute);
    // Seconds are dropped before comparing, or the texts would be made again each second.
    now.second = 0;
    if (!(now == shown)) {
        shown = now;
        clock = {MakeDateText(now), MakeTimeText(now)};
    }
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

std::uint8_t ReadKeyCode() {
    if (ErrorShowing) {
        FillAt(25, 1, ' ', 60, StatusAttr);
        ErrorShowing = false;
    }
    IsExtendedKey = false;
    Cancelled = false;
    std::uint8_t c = platform::Current->ReadKey();
    if (c == 0) {
        // A first byte of 0 announces an extended key whose scan code follows. Scan codes skip the
        // Cancelled test, since one may equal a plain code.
        c = platform::Current->ReadKey();
        IsExtendedKey = true;
    } else if (c == key::CtrlC || c == key::Esc) {
        Cancelled = true;
    }
    return c;
}

void WaitKey() {
    for (;;) {
        bool firstPass = true;
        std::int16_t idleStart = 0;
        while (!platform::Current->KeyAvailable()) {
            const ClockTexts& clock = Clock();
            WriteAt(1, 2, clock.date, InverseAttr);
            WriteAt(1, 37, clock.time, InverseAttr);
            if (firstPass) idleStart = MinuteOfDay, firstPass = false;
            ShowIndicators();
            // The limit must be exceeded: with 5 minutes and a wait begun at minute 600, the saver
            // starts at 606.
            if (ScreenSaveMinutes > 0 &&
                static_cast<std::int16_t>(MinuteOfDay - idleStart) > ScreenSaveMinutes) {
                RunScreenSaver();
                // Idle time counts afresh from the saver's end; otherwise it would start again at
                // once.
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
    std::string t = store::Cut(title, 30);
    // The parts add up to the full row: 1 + 30 + 5 + 8 + 35 + 1 = 80, whatever the title's length.
    std::string line = " " + DateText() + "     " + TimeText() +
                       store::FillString(' ', 35 - static_cast<int>(t.size())) + t + " ";
    WriteAt(1, 1, line, InverseAttr);
}

}  // namespace ui
