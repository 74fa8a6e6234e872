// The colour picker: the five configured colours chosen on a palette.
#pragma once

#include <cstdint>

namespace ui {

// Labels of the five categories, each 16 characters, in row order.
inline constexpr const char* CategoryNames[5] = {
    "Highlighted Text", "Standard Display", "Windows & Boxes ", "Titles & Headers",
    "Background Color",
};

// Runs the picker in a full-width box of seven rows from row top. True when
// the user pressed Enter: the five colours are then set and the attributes
// derived. False on Esc: nothing has changed. The box stays on the screen.
bool ColourPicker(std::uint8_t top);

}  // namespace ui
