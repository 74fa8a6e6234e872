// How the 80x25 screen fits the window it is shown in: the same rule for
// the terminal and for the headless platform of the tests.
#include "platform/platform.h"

namespace platform {

int RowsInTitle(int windowRows, int windowCols) {
    if (windowCols < ScreenCols || windowRows < ScreenRows - 1) return -1;
    return windowRows < ScreenRows ? 1 : 0;
}

std::string TitleText(std::span<const Cell, ScreenCells> cells) {
    std::string text;
    int blanks = 0;
    for (int c = 0; c < ScreenCols; ++c) {
        std::uint8_t ch = cells[static_cast<std::size_t>(c)].ch;
        if (ch == ' ' || ch == 0 || ch == 0xFF) {
            ++blanks;
            continue;
        }
        // A wide gap between the parts (date, time, tag) stays visible
        // without taking half the title.
        if (!text.empty() && blanks > 0) text.append(blanks > 1 ? 3 : 1, ' ');
        blanks = 0;
        text += static_cast<char>(ch);
    }
    return text;
}

}  // namespace platform
