// Character sets: code page 437 to and from Unicode, and the encodings a
// GEDCOM file may come in (UTF-8, UTF-16, ANSEL, ASCII, Windows-1252).
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "gedcom.h"
#include "platform/system.h"

namespace gedcom {

namespace {

// ---- Unicode helpers ----

using platform::AppendUtf8;


// Windows-1252 codes 0x80-0x9F; the five it leaves undefined stay C1 codes.
constexpr char32_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t Cp1252Of(std::uint8_t b) { return b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : b; }

// One character of UTF-8 at i; a byte that starts no valid sequence is read
// as Windows-1252, the usual cause of such bytes.
char32_t NextUtf8(std::string_view s, std::size_t& i) {
    auto b = static_cast<std::uint8_t>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    int more = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
    char32_t c = b & (0x3F >> more);
    bool valid = more > 0;
    for (int k = 1; valid && k <= more; ++k) {
        std::size_t at = i + static_cast<std::size_t>(k);
        valid = at < s.size() && (static_cast<std::uint8_t>(s[at]) & 0xC0) == 0x80;
        if (valid) c = (c << 6) | (static_cast<std::uint8_t>(s[at]) & 0x3F);
    }
    if (!valid) {
        ++i;
        return Cp1252Of(b);
    }
    i += static_cast<std::size_t>(more) + 1;
    return c;
}

bool IsCombining(char32_t c) { return (c >= 0x0300 && c <= 0x036F) || (c >= 0xFE20 && c <= 0xFE2F); }

// ---- Code page 437 ----

// The code page's letters with accents, as a letter and a combining accent.
struct Composed {
    char base;
    char32_t mark;
    std::uint8_t code;
};
constexpr Composed Compositions[] = {
    {'C', 0x327, 0x80}, {'u', 0x308, 0x81}, {'e', 0x301, 0x82}, {'a', 0x302, 0x83}, {'a', 0x308, 0x84},
    {'a', 0x300, 0x85}, {'a', 0x30A, 0x86}, {'c', 0x327, 0x87}, {'e', 0x302, 0x88}, {'e', 0x308, 0x89},
    {'e', 0x300, 0x8A}, {'i', 0x308, 0x8B}, {'i', 0x302, 0x8C}, {'i', 0x300, 0x8D}, {'A', 0x308, 0x8E},
    {'A', 0x30A, 0x8F}, {'E', 0x301, 0x90}, {'o', 0x302, 0x93}, {'o', 0x308, 0x94}, {'o', 0x300, 0x95},
    {'u', 0x302, 0x96}, {'u', 0x300, 0x97}, {'y', 0x308, 0x98}, {'O', 0x308, 0x99}, {'U', 0x308, 0x9A},
    {'a', 0x301, 0xA0}, {'i', 0x301, 0xA1}, {'o', 0x301, 0xA2}, {'u', 0x301, 0xA3}, {'n', 0x303, 0xA4},
    {'N', 0x303, 0xA5},
};

// Base letters of the Latin letters with marks, U+00C0 to U+017F and U+1E00
// to U+1EFF; the ligatures and a few others are in Specials.
constexpr std::string_view Latin1Base =  // U+00C0
    "AAAAAAACEEEEIIII" "DNOOOOOxOUUUUYTs" "aaaaaaaceeeeiiii" "dnooooo/ouuuuyty";
constexpr std::string_view ExtendedABase =  // U+0100
    "AaAaAaCcCcCcCcDd" "DdEeEeEeEeEeGgGg" "GgGgHhHhIiIiIiIi" "IiIiJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOo" "OoOoRrRrRrSsSsSs" "SsTtTtTtUuUuUuUu" "UuUuWwYyYZzZzZzs";
constexpr std::string_view AdditionalBase =  // U+1E00
    "AaBbBbBbCcDdDdDd" "DdDdEeEeEeEeEeFf" "GgHhHhHhHhHhIiIi" "KkKkKkLlLlLlLlMm"
    "MmMmNnNnNnNnOoOo" "OoOoPpPpRrRrRrRr" "SsSsSsSsSsTtTtTt" "TtUuUuUuUuUuVvVv"
    "WwWwWwWwWwXxXxYy" "ZzZzZzhtwyasssSd" "AaAaAaAaAaAaAaAa" "AaAaAaAaEeEeEeEe"
    "EeEeEeEeIiIiOoOo" "OoOoOoOoOoOoOoOo" "OoOoUuUuUuUuUuUu" "UuYyYyYyYyLlVvYy";
static_assert(Latin1Base.size() == 64 && ExtendedABase.size() == 128 && AdditionalBase.size() == 256);

struct Special {
    char32_t code;
    const char* text;
};
constexpr Special Specials[] = {
    // ligatures and letters of their own
    {0xC6, "AE"}, {0xE6, "ae"}, {0xDE, "Th"}, {0xFE, "th"}, {0xDF, "ss"}, {0x132, "IJ"}, {0x133, "ij"},
    {0x152, "OE"}, {0x153, "oe"}, {0x1E9E, "SS"}, {0x149, "n"},
    // Latin Extended-B in common use
    {0x180, "b"}, {0x181, "B"}, {0x189, "D"}, {0x18F, "E"}, {0x191, "F"}, {0x192, "f"}, {0x197, "I"},
    {0x19A, "l"}, {0x1A0, "O"}, {0x1A1, "o"}, {0x1AF, "U"}, {0x1B0, "u"}, {0x1B5, "Z"}, {0x1B6, "z"},
    {0x1C4, "DZ"}, {0x1C5, "Dz"}, {0x1C6, "dz"}, {0x1C7, "LJ"}, {0x1C8, "Lj"}, {0x1C9, "lj"},
    {0x1CA, "NJ"}, {0x1CB, "Nj"}, {0x1CC, "nj"}, {0x1CD, "A"}, {0x1CE, "a"}, {0x1CF, "I"}, {0x1D0, "i"},
    {0x1D1, "O"}, {0x1D2, "o"}, {0x1D3, "U"}, {0x1D4, "u"}, {0x1D5, "U"}, {0x1D6, "u"}, {0x1D7, "U"},
    {0x1D8, "u"}, {0x1D9, "U"}, {0x1DA, "u"}, {0x1DB, "U"}, {0x1DC, "u"}, {0x1DE, "A"}, {0x1DF, "a"},
    {0x1E2, "AE"}, {0x1E3, "ae"}, {0x1E6, "G"}, {0x1E7, "g"}, {0x1E8, "K"}, {0x1E9, "k"}, {0x1EA, "O"},
    {0x1EB, "o"}, {0x1F0, "j"}, {0x1F4, "G"}, {0x1F5, "g"}, {0x1F8, "N"}, {0x1F9, "n"}, {0x1FA, "A"},
    {0x1FB, "a"}, {0x1FC, "AE"}, {0x1FD, "ae"}, {0x1FE, "O"}, {0x1FF, "o"}, {0x218, "S"}, {0x219, "s"},
    {0x21A, "T"}, {0x21B, "t"}, {0x259, "e"},
    // signs
    {0xA4, "*"}, {0xA6, "|"}, {0xA7, "S"}, {0xA8, "\""}, {0xA9, "(C)"}, {0xAE, "(R)"}, {0xAF, "-"},
    {0xB3, "3"}, {0xB4, "'"}, {0xB6, "P"}, {0xB8, ","}, {0xB9, "1"}, {0xBE, "3/4"}, {0xD7, "x"},
    {0xF7, "/"}, {0x2B9, "'"}, {0x2BA, "\""}, {0x2BB, "'"}, {0x2BC, "'"}, {0x2C6, "^"}, {0x2DC, "~"},
    {0x2018, "'"}, {0x2019, "'"}, {0x201A, ","}, {0x201B, "'"}, {0x201C, "\""}, {0x201D, "\""},
    {0x201E, "\""}, {0x201F, "\""}, {0x2020, "+"}, {0x2021, "+"}, {0x2022, "\xF9"}, {0x2026, "..."},
    {0x2030, "%"}, {0x2032, "'"}, {0x2033, "\""}, {0x2039, "<"}, {0x203A, ">"}, {0x20AC, "E"},
    {0x2113, "l"}, {0x2116, "No"}, {0x2117, "(P)"}, {0x2122, "TM"}, {0x25A1, "\xFE"}, {0x266D, "b"},
    {0x266F, "#"}, {0x2212, "-"},
    // Greek letters the code page lacks
    {0x391, "A"}, {0x392, "B"}, {0x394, "D"}, {0x395, "E"}, {0x396, "Z"}, {0x397, "I"}, {0x399, "I"},
    {0x39A, "K"}, {0x39B, "L"}, {0x39C, "M"}, {0x39D, "N"}, {0x39E, "X"}, {0x39F, "O"}, {0x3A0, "P"},
    {0x3A1, "R"}, {0x3A4, "T"}, {0x3A5, "Y"}, {0x3A7, "Ch"}, {0x3A8, "Ps"}, {0x3B2, "b"}, {0x3B3, "g"},
    {0x3B6, "z"}, {0x3B7, "i"}, {0x3B8, "th"}, {0x3B9, "i"}, {0x3BA, "k"}, {0x3BB, "l"}, {0x3BC, "m"},
    {0x3BD, "n"}, {0x3BE, "x"}, {0x3BF, "o"}, {0x3C1, "r"}, {0x3C2, "s"}, {0x3C5, "y"}, {0x3C7, "ch"},
    {0x3C8, "ps"}, {0x3C9, "o"}, {0x386, "A"}, {0x388, "E"}, {0x389, "I"}, {0x38A, "I"}, {0x38C, "O"},
    {0x38E, "Y"}, {0x38F, "O"}, {0x3AC, "a"}, {0x3AD, "e"}, {0x3AE, "i"}, {0x3AF, "i"}, {0x3CC, "o"},
    {0x3CD, "y"}, {0x3CE, "o"}, {0x3CA, "i"}, {0x3CB, "y"}, {0x390, "i"}, {0x3B0, "y"},
    // and those it has as signs (α for alpha, ß for beta), so that a Greek
    // word comes out in one script
    {0x393, "G"}, {0x398, "Th"}, {0x3A3, "S"}, {0x3A6, "F"}, {0x3A9, "O"}, {0x3AA, "I"}, {0x3AB, "Y"},
    {0x3B1, "a"}, {0x3B4, "d"}, {0x3B5, "e"}, {0x3C0, "p"}, {0x3C3, "s"}, {0x3C4, "t"}, {0x3C6, "f"},
    // Cyrillic letters outside the main block
    {0x401, "Yo"}, {0x451, "yo"}, {0x404, "Ye"}, {0x454, "ye"}, {0x406, "I"}, {0x456, "i"}, {0x407, "Yi"},
    {0x457, "yi"}, {0x490, "G"}, {0x491, "g"}, {0x40E, "U"}, {0x45E, "u"}, {0x408, "J"}, {0x458, "j"},
};

// А to я (U+0410 to U+044F), capitals first.
constexpr const char* Cyrillic[32] = {"A", "B",  "V",  "G",  "D",    "E", "Zh", "Z",  "I",  "Y", "K",
                                      "L", "M",  "N",  "O",  "P",    "R", "S",  "T",  "U",  "F", "Kh",
                                      "Ts", "Ch", "Sh", "Shch", "",  "Y", "",   "E",  "Yu", "Ya"};

// The code page's own glyphs for codes 1-31 never go into a field: a tree
// line must hold no control bytes. Their look-alikes instead.
constexpr std::string_view LowLikeness = " oo****o*oOo+dd*><|!PS-|^v><L-^v";

const std::unordered_map<char32_t, std::uint8_t>& Cp437Codes() {
    static const std::unordered_map<char32_t, std::uint8_t> codes = [] {
        std::unordered_map<char32_t, std::uint8_t> m;
        for (int b = 1; b < 256; ++b) m.emplace(platform::UnicodeOf(static_cast<std::uint8_t>(b)), b);
        return m;
    }();
    return codes;
}

const std::unordered_map<char32_t, const char*>& SpecialTexts() {
    static const std::unordered_map<char32_t, const char*> texts = [] {
        std::unordered_map<char32_t, const char*> m;
        for (const auto& s : Specials) m.emplace(s.code, s.text);
        return m;
    }();
    return texts;
}

bool IsSpace(char32_t c) {
    return c == 0x09 || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsInvisible(char32_t c) { return c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF; }

// The likeness of a character the code page lacks; empty when it has none.
std::string Likeness(char32_t c) {
    if (c >= 0xC0 && c <= 0xFF && Latin1Base[c - 0xC0] != ' ') {
        auto it = SpecialTexts().find(c);
        return it != SpecialTexts().end() ? it->second : std::string(1, Latin1Base[c - 0xC0]);
    }
    auto it = SpecialTexts().find(c);
    if (it != SpecialTexts().end()) return it->second;
    if (c >= 0x100 && c <= 0x17F) return std::string(1, ExtendedABase[c - 0x100]);
    if (c >= 0x1E00 && c <= 0x1EFF) return std::string(1, AdditionalBase[c - 0x1E00]);
    if (c >= 0x410 && c <= 0x42F) return Cyrillic[c - 0x410];
    if (c >= 0x430 && c <= 0x44F) {
        std::string s = Cyrillic[c - 0x430];
        for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    }
    if (c >= 0xFF01 && c <= 0xFF5E) return std::string(1, static_cast<char>(c - 0xFF01 + 0x21));
    // A code page 437 glyph that stands on a control code.
    auto code = Cp437Codes().find(c);
    if (code != Cp437Codes().end() && code->second < 32) return std::string(1, LowLikeness[code->second]);
    return {};
}

bool IsGreek(char32_t c) { return c >= 0x370 && c <= 0x3FF; }
bool IsGreekO(char32_t c) { return c == 0x3BF || c == 0x3CC || c == 0x39F || c == 0x38C; }
bool IsGreekU(char32_t c) { return c == 0x3C5 || c == 0x3CD || c == 0x3A5 || c == 0x38E; }

// A word (up to the next blank or line break) with a Greek letter that the
// code page lacks: all its Greek letters are written in Latin ones, so that
// the word does not come out half in signs of the code page (α, π, Σ).
bool GreekInLatin(std::string_view text, std::size_t i) {
    while (i < text.size() && text[i] != ' ' && text[i] != '\n') {
        char32_t c = NextUtf8(text, i);
        if (IsGreek(c) && !Cp437Codes().contains(c)) return true;
    }
    return false;
}

// Puts one character; the accents after it are joined in by the caller.
// changed counts each character written as another (its likeness or
// nothing), dropped those of them with no likeness at all.
void PutCp437(std::string& out, char32_t c, bool latinGreek, int& dropped, int& changed) {
    if (c == '\n') {  // the line breaks of a note
        out += '\n';
        return;
    }
    if (IsSpace(c)) {
        out += c == 0xA0 ? '\xFF' : ' ';
        return;
    }
    if (IsInvisible(c)) return;
    if (c >= 32 && c < 127) {
        out += static_cast<char>(c);
        return;
    }
    if (c != 0xF7 && !(latinGreek && IsGreek(c))) {  // ÷ is the field separator of the tree files
        auto code = Cp437Codes().find(c);
        if (code != Cp437Codes().end() && code->second >= 127) {
            out += static_cast<char>(code->second);
            return;
        }
    }
    std::string like = Likeness(c);
    if (like.empty() && c >= 32) ++dropped;
    if (c >= 32) ++changed;
    out += like;
}

// ---- ANSEL ----

// Spacing characters 0xA1-0xCF (0 where the set has none).
constexpr char32_t AnselSpacing[47] = {
    0x0141, 0x00D8, 0x0110, 0x00DE, 0x00C6, 0x0152, 0x02B9, 0x00B7, 0x266D, 0x00AE, 0x00B1, 0x01A0,
    0x01AF, 0x02BC, 0,      0x02BB, 0x0142, 0x00F8, 0x0111, 0x00FE, 0x00E6, 0x0153, 0x02BA, 0x0131,
    0x00A3, 0x00F0, 0,      0x01A1, 0x01B0, 0x25A1, 0x25A0, 0x00B0, 0x2113, 0x2117, 0x00A9, 0x266F,
    0x00BF, 0x00A1, 0x00DF, 0x20AC, 0,      0,      0,      0,      0x0065, 0x006F, 0x00DF,
};
// Combining accents 0xE0-0xFE; ANSEL writes them before their letter.
constexpr char32_t AnselMarks[31] = {
    0x0309, 0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307, 0x0308, 0x030C, 0x030A,
    0xFE20, 0xFE21, 0x0315, 0x030B, 0x0310, 0x0327, 0x0328, 0x0323, 0x0324, 0x0325, 0x0333,
    0x0332, 0x0326, 0x031C, 0x032E, 0xFE22, 0xFE23, 0,      0,      0x0313,
};

std::string AnselToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::u32string marks;
    for (char ch : bytes) {
        auto b = static_cast<std::uint8_t>(ch);
        if (b >= 0xE0 && b <= 0xFE && AnselMarks[b - 0xE0] != 0) {
            marks += AnselMarks[b - 0xE0];
            continue;
        }
        char32_t c = b;
        if (b >= 0xA1 && b <= 0xCF && AnselSpacing[b - 0xA1] != 0) c = AnselSpacing[b - 0xA1];
        else if (b >= 0x80) c = Cp1252Of(b);
        AppendUtf8(out, c);
        // Accents before a line end have no letter and are dropped.
        if (b != '\n' && b != '\r')
            for (char32_t m : marks) AppendUtf8(out, m);
        marks.clear();
    }
    return out;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size() / 2);
    auto unit = [&](std::size_t i) -> char32_t {
        auto a = static_cast<std::uint8_t>(bytes[i]), b = static_cast<std::uint8_t>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
        AppendUtf8(out, c);
    }
    return out;
}

std::string SingleByteToUtf8(std::string_view bytes, bool cp437) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        auto b = static_cast<std::uint8_t>(ch);
        AppendUtf8(out, b < 0x80 ? b : cp437 ? platform::UnicodeOf(b) : Cp1252Of(b));
    }
    return out;
}

bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<std::uint8_t>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int more = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
        if (more < 0 || i + static_cast<std::size_t>(more) >= s.size()) return false;
        for (int k = 1; k <= more; ++k)
            if ((static_cast<std::uint8_t>(s[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

// The value of the header's CHAR line, upper case; empty when there is none.
std::string DeclaredCharset(std::string_view bytes) {
    std::size_t start = 0;
    for (int n = 0; n < 200 && start < bytes.size(); ++n) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (n > 0 && line.starts_with("0 ")) break;  // past the header
        if (line.starts_with("1 CHAR ")) {
            std::string value(line.substr(7));
            while (!value.empty() && value.back() == ' ') value.pop_back();
            for (auto& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return value;
        }
        start = end + 1;
    }
    return {};
}

}  // namespace


std::string Utf8ToCp437(std::string_view text, int* dropped, int* changed) {
    std::string out;
    out.reserve(text.size());
    int lost = 0, other = 0;
    char last = 0;  // the plain letter last put, for the accents after it
    bool latinGreek = false;
    char32_t previous = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\n') latinGreek = GreekInLatin(text, i);
        char32_t c = NextUtf8(text, i);
        if (IsCombining(c)) {
            bool joined = false;
            for (const auto& k : Compositions)
                if (last && k.base == last && k.mark == c && !out.empty()) {
                    out.back() = static_cast<char>(k.code);
                    joined = true;
                    break;
                }
            other += !joined;
            last = 0;  // a further accent is dropped: the letter stays
            continue;
        }
        std::size_t before = out.size();
        if (latinGreek && IsGreekU(c) && IsGreekO(previous)) {  // ου is "ou"
            out += c == 0x3A5 || c == 0x38E ? 'U' : 'u';
            ++other;
        } else {
            PutCp437(out, c, latinGreek, lost, other);
        }
        previous = c;
        last = out.size() == before + 1 && std::isalpha(static_cast<unsigned char>(out.back())) ? out.back() : 0;
    }
    if (dropped) *dropped += lost;
    if (changed) *changed += other;
    return out;
}

std::vector<LetterChange> ChangedWords(std::string_view text) {
    std::vector<LetterChange> words;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of(" \t\n", start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(start, end - start);
        int changed = 0;
        std::string written = Utf8ToCp437(word, nullptr, &changed);
        if (changed > 0) words.push_back({std::string(word), Cp437ToUtf8(written)});
        start = end + 1;
    }
    return words;
}

std::string Clipped(std::string_view text, std::size_t width) {
    std::string out;
    std::size_t shown = 0;
    for (std::size_t i = 0; i < text.size(); ++shown) {
        if (shown == width) {
            out += "\xE2\x80\xA6";  // …
            break;
        }
        char32_t c = NextUtf8(text, i);
        AppendUtf8(out, c < 0x20 || (c >= 0x7F && c < 0xA0) ? U' ' : c);
    }
    return out;
}

std::string RepairedUtf8(std::string_view text) {
    if (IsValidUtf8(text)) return {};
    std::string out;
    for (std::size_t i = 0; i < text.size();) AppendUtf8(out, NextUtf8(text, i));
    return out;
}

std::string DecodeFile(const std::string& bytes, std::string& charset) {
    std::string_view b = bytes;
    if (b.starts_with("\xEF\xBB\xBF")) {
        charset = "UTF-8";
        return std::string(b.substr(3));
    }
    if (b.starts_with("\xFF\xFE") || b.starts_with("\xFE\xFF")) {
        charset = "UTF-16";
        return Utf16ToUtf8(b.substr(2), b[0] == '\xFE');
    }
    // UTF-16 without a mark: the first line begins with the digit 0.
    if (b.size() >= 2 && b[0] == '0' && b[1] == '\0') {
        charset = "UTF-16";
        return Utf16ToUtf8(b, false);
    }
    if (b.size() >= 2 && b[0] == '\0' && b[1] == '0') {
        charset = "UTF-16";
        return Utf16ToUtf8(b, true);
    }
    std::string declared = DeclaredCharset(b);
    if (declared == "ANSEL") {
        charset = declared;
        return AnselToUtf8(b);
    }
    if (declared == "IBMPC" || declared == "IBM-PC" || declared == "CP437" || declared == "IBM WINDOWS") {
        charset = "IBMPC";
        return SingleByteToUtf8(b, declared != "IBM WINDOWS");
    }
    // UTF-8 as declared, as GEDCOM 7 has it, or as the bytes show; else the
    // Windows code page that ANSI and most undeclared 8-bit files use.
    if (declared == "UTF-8" || declared == "UTF8" || declared == "UNICODE" || IsValidUtf8(b)) {
        charset = declared.empty() ? "UTF-8" : declared;
        return bytes;  // invalid bytes are read as Windows-1252 where the text is taken
    }
    charset = declared.empty() ? "ANSI" : declared;
    return SingleByteToUtf8(b, false);
}

}  // namespace gedcom
