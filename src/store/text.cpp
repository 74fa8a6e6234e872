/*
 * Cuts, pads and upper-cases short byte strings and turns 16-bit numbers into text and back. The
 * padding functions are built on Cut, FillString and IntToText. No state is shared, so calls may
 * come in any order.
 */
#include "store/text.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace store {

std::string FillString(char ch, int count) {
    if (count < 1) return {};
    return std::string(static_cast<std::size_t>(std::min(count, 255)), ch);
}

// When text is as long as width or longer, the fill count is zero or negative and FillString adds
// nothing.
std::string PadRight(const std::string& text, int width) {
    return Cut(text, static_cast<std::size_t>(std::max(width, 0))) +
           FillString(' ', width - static_cast<int>(text.size()));
}

std::string IntToText(std::int16_t number) {
    // The longest text, -32768, takes six characters; to_chars writes no terminator, so its end
    // pointer sets the length.
    char room[8];
    return std::string(room, std::to_chars(room, std::end(room), number).ptr);
}

std::string RightAligned(int number, int width) {
    std::string text = IntToText(static_cast<std::int16_t>(number));
    if (width > static_cast<int>(text.size())) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

std::int16_t TextToInt(std::string_view text) {
    std::string_view t = text.substr(0, 10);
    std::size_t i = t.find_first_not_of(' ');
    if (i == std::string::npos) return 0;
    bool negative = false;
    if (t[i] == '+' || t[i] == '-') negative = t[i++] == '-';
    if (i >= t.size()) return 0;
    long value = 0;
    for (; i < t.size(); ++i) {
        // One stray character voids the whole number, even a trailing blank: " -12" gives -12, "12
        // " gives 0.
        if (t[i] < '0' || t[i] > '9') return 0;
        value = value * 10 + (t[i] - '0');
    }
    if (negative) value = -value;
    // A number that does not fit 16 bits is no number.
    if (value < -32768 || value > 32767) return 0;
    return static_cast<std::int16_t>(value);
}

std::string UpperText(const std::string& text) {
    std::string result = Cut(text, 80);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::string Cut(const std::string& text, std::size_t max) {
    return text.size() > max ? text.substr(0, max) : text;
}

}  // namespace store
