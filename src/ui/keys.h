// The key wait: the one place the program waits for the keyboard, keeping
// the clock, the lock indicators, the screen saver and the hot key going.
#pragma once

#include <cstdint>
#include <string>

#include "platform/keycodes.h"

namespace ui {

// Codes of plain keys and scan codes of extended keys.
namespace key = platform::key;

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
