// Code page 437 glyphs: their Unicode characters, the way back for typed
// characters, and the look-alikes for terminals that cannot show them.
#include <array>

#include "platform/platform.h"
#include "platform/terminal_parts.h"

namespace platform::terminal {

namespace {

// ASCII look-alikes, one character per code.
constexpr char LowAscii[] = " oo****o*oOo+dd*><|!PS-|^v><L-^v";
constexpr char HighAscii[] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "::#|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++##  #"
    "aBGpEsutOOOd8oen"
    "=+><()/~o..vn2# ";
static_assert(sizeof LowAscii == 33 && sizeof HighAscii == 129);

// ACS letters (the terminfo acsc names) of the line-drawing set; double
// lines fall back to single ones. 0 = no ACS character.
constexpr std::array<char, 256> AcsTable() {
    std::array<char, 256> t{};
    t[4] = '`';  // diamond
    t[7] = '~';  // bullet
    t[16] = '+', t[17] = ',', t[24] = '-', t[25] = '.';
    t[26] = '+', t[27] = ',', t[30] = '-', t[31] = '.';
    t[0x9C] = '}';  // pound sign
    t[0xB0] = 'a', t[0xB1] = 'a', t[0xB2] = 'h';
    t[0xB3] = 'x', t[0xBA] = 'x';
    for (int c : {0xB4, 0xB5, 0xB6, 0xB9}) t[c] = 'u';
    for (int c : {0xB7, 0xB8, 0xBB, 0xBF}) t[c] = 'k';
    for (int c : {0xBC, 0xBD, 0xBE, 0xD9}) t[c] = 'j';
    for (int c : {0xC0, 0xC8, 0xD3, 0xD4}) t[c] = 'm';
    for (int c : {0xC1, 0xCA, 0xCF, 0xD0}) t[c] = 'v';
    for (int c : {0xC2, 0xCB, 0xD1, 0xD2}) t[c] = 'w';
    for (int c : {0xC3, 0xC6, 0xC7, 0xCC}) t[c] = 't';
    for (int c : {0xC4, 0xCD}) t[c] = 'q';
    for (int c : {0xC5, 0xCE, 0xD7, 0xD8}) t[c] = 'n';
    for (int c : {0xC9, 0xD5, 0xD6, 0xDA}) t[c] = 'l';
    for (int c : {0xDB, 0xDC, 0xDF, 0xFE}) t[c] = '0';  // solid block
    t[0xE3] = '{';  // pi
    t[0xF1] = 'g', t[0xF2] = 'z', t[0xF3] = 'y', t[0xF8] = 'f', t[0xF9] = '~';
    return t;
}
constexpr std::array<char, 256> Acs = AcsTable();

}  // namespace

char32_t UnicodeOf(std::uint8_t code) { return platform::UnicodeOf(code); }

int Cp437Of(char32_t ch) {
    if (ch >= 32 && ch < 127) return static_cast<int>(ch);
    for (int code = 128; code < 256; ++code)
        if (platform::UnicodeOf(static_cast<std::uint8_t>(code)) == ch) return code;
    return -1;
}

Fallback FallbackOf(std::uint8_t code) {
    char ascii = code < 32    ? LowAscii[code]
                 : code == 127 ? '^'
                 : code > 127  ? HighAscii[code - 128]
                               : static_cast<char>(code);
    return {Acs[code], ascii};
}

}  // namespace platform::terminal
