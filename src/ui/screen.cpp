/*
 * Draws into Screen, an array of character and attribute cells in memory; nothing drawn shows
 * until PresentScreen hands the array to the platform, while cursor, border and sounds go there at
 * once. The writers clip at the ends of the whole array, not at column 80, so long text runs on
 * into the next row. ScreenStartup needs platform::Current to be set, and picks the colours from
 * which DeriveAttributes builds the drawing attributes. PushScreen and PopScreen copy whole
 * screens, so that a window can be drawn over one and taken away again.
 */
#include "ui/screen.h"

#include <algorithm>

#include "store/text.h"

namespace ui {

namespace {

struct Frame {
    std::uint8_t topLeft, topRight, bottomLeft, bottomRight, top, bottom, side;
};

Frame FrameOf(char style) {
    // Style N draws the frame with the fill character, so that the edge looks like the inside.
    std::uint8_t f = BoxFill;
    switch (style) {
        case 'D': return {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xCD, 0xBA};
        case 'B': return {0xDB, 0xDB, 0xDB, 0xDB, 0xDF, 0xDC, 0xDB};
        case 'N': return {f, f, f, f, f, f, f};
        default: return {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xC4, 0xB3};
    }
}

// The cells of the count (0 or more) from row/col on that fall on the
// screen: from..to-1.
struct CellRange {
    int from, to;
};
CellRange CellsFrom(int row, int col, int count) {
    int index = (row - 1) * platform::ScreenCols + (col - 1);
    // Both ends are clamped separately: index -5 with count 8 gives 0 to 3, and a range wholly off
    // the screen comes out empty.
    return {std::clamp(index, 0, platform::ScreenCells), std::clamp(index + count, 0, platform::ScreenCells)};
}

}  // namespace

void FillAt(int row, int col, std::uint8_t ch, int count, std::uint8_t attr) {
    auto [from, to] = CellsFrom(row, col, std::clamp(count, 0, 255));
    std::fill(Screen.begin() + from, Screen.begin() + to, Cell{ch, attr});
}

std::uint8_t ShadeAttr() { return static_cast<std::uint8_t>(BackgroundColor + StandardColor % 8); }

void WriteAt(int row, int col, std::string_view text, std::uint8_t attr) {
    long index = (row - 1L) * platform::ScreenCols + (col - 1);
    // The part of the text that falls on the screen.
    long from = std::max(0L, -index);
    // With index -2, from is 2 and the third character lands in cell 0. For text wholly off the
    // screen, to is not above from and nothing is written.
    long to = std::min(static_cast<long>(text.size()), platform::ScreenCells - index);
    for (long k = from; k < to; ++k)
        Screen[static_cast<std::size_t>(index + k)] = {static_cast<std::uint8_t>(text[static_cast<std::size_t>(k)]), attr};
}

void WriteCells(int row, int col, std::span<const Cell> cells) {
    int index = (row - 1) * platform::ScreenCols + (col - 1);
    auto [from, to] = CellsFrom(row, col, static_cast<int>(cells.size()));
    // The offset is taken from the unclamped index, so cells cut off before the screen are
    // skipped, not shifted.
    for (int at = from; at < to; ++at) Screen[static_cast<std::size_t>(at)] = cells[static_cast<std::size_t>(at - index)];
}

void Recolour(int row, int col, int count, std::uint8_t attr) {
    auto [from, to] = CellsFrom(row, col, std::max(count, 0));
    for (int at = from; at < to; ++at) Screen[static_cast<std::size_t>(at)].attr = attr;
}

void TagCells(std::string_view text, std::span<Cell> tag) {
    tag[0] = {0xDD, InverseAttr};
    for (std::size_t k = 0; k < text.size(); ++k) tag[k + 1] = {static_cast<std::uint8_t>(text[k]), InverseAttr};
    tag[text.size() + 1] = {0xDE, InverseAttr};
}

void WriteTag(int row, int col, std::string_view text) {
    // 80 characters and the two half blocks just fill the 82 cells.
    text = text.substr(0, 80);
    std::array<Cell, 82> cells;
    std::span<Cell> tag(cells.data(), text.size() + 2);
    TagCells(text, tag);
    WriteCells(row, col, tag);
}

void DrawBox(int top, int left, int height, int width, std::uint8_t attr) {
    Frame f = FrameOf(BoxStyle);
    int inner = width - 2;
    auto line = [&](int row, std::uint8_t l, std::uint8_t mid, std::uint8_t r) {
        FillAt(row, left, l, 1, attr);
        FillAt(row, left + 1, mid, inner, attr);
        // The clamp repeats the one in FillAt, so the right corner follows the last cell drawn;
        // for widths 2 to 257 that is column left + width - 1.
        FillAt(row, left + 1 + std::clamp(inner, 0, 255), r, 1, attr);
    };
    line(top, f.topLeft, f.top, f.topRight);
    for (int r = top + 1; r <= top + height - 2; ++r) {
        FillAt(r, left, f.side, 1, attr);
        if (BoxFill != 0) FillAt(r, left + 1, BoxFill, inner, attr);
        FillAt(r, left + width - 1, f.side, 1, attr);
    }
    line(top + height - 1, f.bottomLeft, f.bottom, f.bottomRight);
}

void PushScreen() {
    if (ScreenSaveStack.size() >= MaxSavedScreens) {
        ShowError("SCR110  Screen save stack overflow!");
        return;
    }
    ScreenSaveStack.push_back(Screen);
}

void DropScreen() {
    if (ScreenSaveStack.empty()) {
        ShowError("SCR100  Screen save stack underflow!");
        return;
    }
    ScreenSaveStack.pop_back();
}

// Only the cells come back; cursor, colours and ErrorShowing stay as they are. On an empty stack
// the screen is kept and DropScreen reports the underflow.
void PopScreen() {
    if (!ScreenSaveStack.empty()) {
        Screen = ScreenSaveStack.back();
    }
    DropScreen();
}

void SetCursor(int row, int col, int shape) {
    if (shape < 0 || shape > 2) shape = 0;
    platform::Current->SetCursor(row, col, shape);
}

void SetBackground(int colour) {
    if (MonoDisplay) colour = 0;
    colour %= 8;
    // The remainder keeps the sign in C++: -3 stays -3 and becomes 5 here.
    if (colour < 0) colour += 8;
    platform::Current->SetBorder(colour);
    // Text in the background's own colour could not be read, so the next colour is taken.
    int foreground = StandardColor == colour ? colour + 1 : StandardColor;
    StatusAttr = static_cast<std::uint8_t>(colour * 16 + foreground);
    WriteAt(25, 1, store::FillString(' ', 80), StatusAttr);
}

void DeriveAttributes() {
    StandardAttr = static_cast<std::uint8_t>(BackgroundColor + StandardColor);
    HighlightAttr = static_cast<std::uint8_t>(BackgroundColor + HighlightColor);
    WindowAttr = static_cast<std::uint8_t>(BackgroundColor + WindowColor);
    TitleAttr = static_cast<std::uint8_t>(BackgroundColor + TitleColor);
    // Swaps the two colours: standard 15 on background 16 gives 7 * 16 + 1 = 0x71.
    InverseAttr = static_cast<std::uint8_t>((StandardColor % 8) * 16 + BackgroundColor / 16);
}

void ShowError(const std::string& message) {
    std::string text = store::Cut(message, 64);
    int n = static_cast<int>(text.size());
    WriteTag(25, 1, text);
    // The tag ends at column n + 2 and the blanks at column 60: 10 characters leave 48 blanks from
    // column 13. Above 58 characters the count is negative and adds none.
    WriteAt(25, n + 3, store::FillString(' ', 58 - n), StatusAttr);
    ErrorShowing = true;
    ErrorEndColumn = n + 2;
    static constexpr platform::Tone Beep[] = {{999, 99}};
    platform::Current->Sound(platform::SoundKind::ErrorBeep, Beep);
}

void ScreenStartup() {
    SetCursor(0, 0, 0);
    ErrorShowing = false;
    ErrorEndColumn = 0;
    BoxFill = ' ';
    BoxStyle = 'S';
    ScreenSaveStack.clear();
    ScreenSaveStack.reserve(MaxSavedScreens);
    MonoDisplay = platform::Current->IsMonochrome();
    if (MonoDisplay) {
        HighlightColor = 15, StandardColor = 7, WindowColor = 7, TitleColor = 1, BackgroundColor = 0;
    } else {
        HighlightColor = 14, StandardColor = 15, WindowColor = 3, TitleColor = 11, BackgroundColor = 16;
    }
    // Must follow the colour choice above, which it reads.
    DeriveAttributes();
    StatusAttr = StandardColor;
    Screen.fill(Cell{' ', 0x07});
}

void Chirp() {
    static constexpr platform::Tone Tones[] = {{25, 18},  {50, 16},  {100, 14},  {200, 12},  {400, 10},
                                               {800, 8},  {1600, 6}, {3200, 4},  {6400, 2}};
    platform::Current->Sound(platform::SoundKind::Chirp, Tones);
}

void ClearScreen() {
    Screen.fill(Cell{' ', 0x0E});
}

void PresentScreen() { platform::Current->Present(Screen); }

std::string ScreenText(int row, int col, int length) {
    std::string text;
    int index = (row - 1) * platform::ScreenCols + (col - 1);
    // Stops at the end of the screen, so the text can be shorter than length. The start is not
    // clamped: row and col must name a cell on the screen.
    for (int i = 0; i < length && index + i < platform::ScreenCells; ++i)
        text += static_cast<char>(Screen[static_cast<std::size_t>(index + i)].ch);
    return text;
}

}  // namespace ui
