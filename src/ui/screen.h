// The screen writer: cells of the 80x25 text screen, boxes, the screen save
// stack, cursor and border, the configured colours and derived attributes,
// error messages and the menu chirp.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace ui {

using platform::Cell;

// The screen: row r, column c (from 1) is cell (r - 1) * 80 + (c - 1).
inline std::array<Cell, platform::ScreenCells> Screen{};

inline bool MonoDisplay = false;

// Configured colours (BackgroundColor held multiplied by 16).
inline std::uint8_t HighlightColor = 14;
inline std::uint8_t StandardColor = 15;
inline std::uint8_t WindowColor = 3;
inline std::uint8_t TitleColor = 11;
inline std::uint8_t BackgroundColor = 16;

// Derived attributes.
inline std::uint8_t StandardAttr = 0;
inline std::uint8_t HighlightAttr = 0;
inline std::uint8_t WindowAttr = 0;
inline std::uint8_t TitleAttr = 0;
inline std::uint8_t InverseAttr = 0;
inline std::uint8_t StatusAttr = 0;

// Box settings: style S, D, B or N; fill character (0 leaves the inside).
inline char BoxStyle = 'S';
inline std::uint8_t BoxFill = ' ';

// A message stands on row 25 until the next key is read (ShowError, the
// start-up notice); ErrorEndColumn is the last column it takes.
inline bool ErrorShowing = false;
inline int ErrorEndColumn = 0;

constexpr int MaxSavedScreens = 10;
inline std::vector<std::array<Cell, platform::ScreenCells>> ScreenSaveStack;

// The shade beside the main menu and the windows over it: the standard
// colour without its intensity on the background.
std::uint8_t ShadeAttr();

void WriteAt(int row, int col, std::string_view text, std::uint8_t attr);
// COUNT cells of CH from row/col on, as WriteAt writes FillString(ch, count)
// (none below 1, at most 255), without making the text.
void FillAt(int row, int col, std::uint8_t ch, int count, std::uint8_t attr);
// The count cells from row/col on keep their characters and take attr.
void Recolour(int row, int col, int count, std::uint8_t attr);
void WriteTag(int row, int col, std::string_view text);
// The cells of a tag as WriteTag writes it: the text between half blocks, in
// the inverse colour; tag holds text.size() + 2 cells.
void TagCells(std::string_view text, std::span<Cell> tag);
// Writes cells as they stand from row/col on.
void WriteCells(int row, int col, std::span<const Cell> cells);
void DrawBox(int top, int left, int height, int width, std::uint8_t attr);
void PushScreen();
void DropScreen();
void PopScreen();
void SetCursor(int row, int col, int shape);
void SetBackground(int colour);
void DeriveAttributes();
void ShowError(const std::string& message);
// The message of every step the user cancels.
constexpr const char* CancelledMessage = "VLM001  Procedure cancelled!";
void ScreenStartup();
void Chirp();
// The console's clear-screen: every cell blank in attribute 0Eh.
void ClearScreen();
// Shows the cells on the platform's screen (the platform sends what differs
// from what it shows).
void PresentScreen();

// Text of the cells of one row from column col on (for tests and tools).
std::string ScreenText(int row, int col = 1, int length = 80);

}  // namespace ui
