// The codes of keys as the program reads them: a plain key is its character
// code; an extended key comes as 0 and then its scan code.
#pragma once

#include <cstdint>

namespace platform::key {

constexpr std::uint8_t CtrlC = 3, Backspace = 8, Tab = 9, Enter = 13, Esc = 27, Space = 32;
// Scan codes.
constexpr std::uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67, F10 = 68;
constexpr std::uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81,
                       Ins = 82, Del = 83, ShiftTab = 15, CtrlEnd = 117, CtrlHome = 119;

}  // namespace platform::key
