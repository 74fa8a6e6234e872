// The key wait: the one place the program waits for the keyboard, keeping
// the clock, the lock indicators, the screen saver and the hot key going.
#pragma once

#include <cstdint>
#include <string>

namespace ui {

// Codes of plain keys and scan codes of extended keys.
namespace key {
constexpr std::uint8_t CtrlC = 3, Backspace = 8, Tab = 9, Enter = 13, Esc = 27, Space = 32;
constexpr std::uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66,
                       F9 = 67, F10 = 68;
constexpr std::uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
                       PgDn = 81, Ins = 82, Del = 83, ShiftTab = 15, CtrlEnd = 117, CtrlHome = 119;
}  // namespace key

inline std::uint8_t LastKey = 0;
inline bool IsExtendedKey = false;
inline bool Cancelled = false;

inline std::uint8_t HotKey = 0;
inline void (*HotKeyHandler)() = nullptr;

inline std::int16_t ScreenSaveMinutes = 0;
inline std::int16_t MinuteOfDay = 0;

void KeyStartup();
std::uint8_t ReadKeyCode();
void WaitKey();
bool PollEscape();
std::string DateText();
std::string TimeText();
void DrawTopLine(const std::string& title);

}  // namespace ui
