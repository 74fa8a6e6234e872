// Prompts and the line editor: one-character answers and a one-line text
// field edited in place, with insert and overwrite, scrolling and form keys.
#pragma once

#include <cstdint>
#include <string>

namespace ui {

inline std::string EditResult;
// How an edit ended; Editing while it goes on.
enum class EditExit : std::uint8_t { Cancelled = 0, PgUp = 1, PgDn = 2, Up = 3, Down = 4, Enter = 5, Editing = 255 };
inline EditExit EditExitCode = EditExit::Editing;
inline bool InsertMode = true;
inline char PadChar = '_';
inline bool FormEditing = false;
inline bool DigitsOnly = false;

void EditLine(int row, int col, const std::string& text, int width, int maxLength,
              std::uint8_t textAttr, std::uint8_t fillAttr);
void EditFormLine(int row, int col, const std::string& text, int width, int maxLength,
                  std::uint8_t textAttr, std::uint8_t fillAttr);
void EditDigits(int row, int col, const std::string& text, int width, int maxLength,
                std::uint8_t textAttr, std::uint8_t fillAttr);
void EditBeep();

// Waits for one of the characters of choices (upper-case letters) at
// (row, col); LastKey holds it upper-cased, or Cancelled is set.
void AskChoice(int row, int col, const std::string& choices, std::uint8_t attr,
               std::uint8_t blockColour);
void AskYesNo(int row, int col, std::uint8_t attr, std::uint8_t blockColour);

}  // namespace ui
