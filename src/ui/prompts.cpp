// One-character answers at a fixed place on the screen.
#include "store/text.h"
#include "ui/editor.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace ui {

namespace {

std::string Glyph(std::uint8_t code) { return std::string(1, static_cast<char>(code)); }

}  // namespace

void AskChoice(int row, int col, const std::string& choices, std::uint8_t attr,
               std::uint8_t blockColour) {
    const auto block = static_cast<std::uint8_t>(0x80 + (blockColour % 8) * 16 + attr % 16);
    do {
        WriteAt(row, col, "\xDB", block);
        WaitKey();
        if (IsExtendedKey)
            LastKey = 0xDB;
        else if (LastKey >= 'a' && LastKey <= 'z')
            LastKey = static_cast<std::uint8_t>(LastKey - 'a' + 'A');
        WriteAt(row, col, Glyph(LastKey), InverseAttr);
    } while (choices.find(static_cast<char>(LastKey)) == std::string::npos && !Cancelled);
    // After Esc or Ctrl-C the cell keeps the glyph of that code.
    WriteAt(row, col, Glyph(LastKey), attr);
}

void AskYesNo(int row, int col, std::uint8_t attr, std::uint8_t blockColour) {
    WriteTag(25, 1, "Yes, No, or Esc");
    AskChoice(row, col, "YN", attr, blockColour);
    WriteAt(25, 1, store::FillString(' ', 17), WindowColor);
}

}  // namespace ui
