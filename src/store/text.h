// Small string and number routines used everywhere. Strings are bytes of
// code page 437.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace store {

// count copies of ch; count above 255 gives 255, below 1 the empty string.
std::string FillString(char ch, int count);
// text cut to width characters or filled with blanks to width.
std::string PadRight(const std::string& text, int width);
// Decimal text of a 16-bit number, minus sign for negatives.
std::string IntToText(std::int16_t number);
// Decimal text of number right-aligned in width characters (blanks before).
std::string RightAligned(int number, int width);
// The 16-bit number the first 10 characters hold after leading blanks; 0
// when they hold no number.
std::int16_t TextToInt(std::string_view text);
// The first 80 characters with a-z made A-Z.
std::string UpperText(const std::string& text);
// text cut to at most max characters.
std::string Cut(const std::string& text, std::size_t max);

}  // namespace store
