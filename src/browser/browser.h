// The tree browser: one person, one marriage and four children at a time.
#pragma once

#include <cstdint>

namespace browser {

// The person in the upper left box.
inline std::int16_t TopPerson = 0;
// The couple on display; 0 when the top person has no marriage.
inline std::int16_t CurrentCouple = 0;
// 0 the top person, -1..-16 the spouse positions, 1..32 the child positions.
inline std::int16_t CursorPointer = 0;

// Where the label under the cursor stands.
struct LabelCell {
    int row, col;
};
LabelCell CursorLabelCell();
// Writes the label of person at cell (one of the browser's label places).
void DrawLabel(LabelCell cell, int person, std::uint8_t attr);

// The person under the cursor, 0 when there is none.
int PersonAtCursor();
// The first free slot of the table; 0, after the message, when it is full.
int FindFreeRecord();

// Loads the top person and the couple on display into the buffers again,
// after a routine used them for other records.
void ReloadBuffers();

void EnterBrowser();
void BrowserKey();
void ShowTopPerson(int person);
void ShowCouple(int couple);
void ShowChildren(int first);
void ShowSpouseCursor();
void ShowChildCursor();
void MoveLeft();
void MoveRight(int count);
void MoveUp();
void MoveDown(int count);
void GoToFather();
void GoToLastChild();
void GoToEnd();

}  // namespace browser
