// Keys of the terminal as PC codes: ncurses key codes to scan codes, typed
// characters to code page 437, and the escape sequences that terminfo
// entries often lack.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <map>

#include "platform/terminal_parts.h"

namespace platform::terminal {

namespace {

// Key codes of the sequences bound here: this base plus the scan code. Far
// above the codes ncurses gives the terminfo keys.
constexpr int BoundKeyBase = 0x4000;

constexpr int F1 = 59, Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79,
              Down = 80, PgDn = 81, Ins = 82, Del = 83, ShiftTab = 15, CtrlEnd = 117,
              CtrlHome = 119;

struct Binding {
    const char* sequence;
    int scan;
};

// Forms of xterm, rxvt, the Linux console, screen and tmux, in normal and
// application cursor mode.
constexpr Binding Bindings[] = {
    {"\033[1;5H", CtrlHome}, {"\033[7;5~", CtrlHome}, {"\033[1;5~", CtrlHome},
    {"\033[7^", CtrlHome},   {"\033O5H", CtrlHome},   {"\033[1;5F", CtrlEnd},
    {"\033[4;5~", CtrlEnd},  {"\033[8;5~", CtrlEnd},  {"\033[8^", CtrlEnd},
    {"\033[4^", CtrlEnd},    {"\033O5F", CtrlEnd},    {"\033[1~", Home},
    {"\033[7~", Home},       {"\033[H", Home},        {"\033OH", Home},
    {"\033[4~", End},        {"\033[8~", End},        {"\033[F", End},
    {"\033OF", End},         {"\033OP", F1},          {"\033OQ", F1 + 1},
    {"\033OR", F1 + 2},      {"\033OS", F1 + 3},      {"\033[11~", F1},
    {"\033[12~", F1 + 1},    {"\033[13~", F1 + 2},    {"\033[14~", F1 + 3},
    {"\033[15~", F1 + 4},    {"\033[17~", F1 + 5},    {"\033[18~", F1 + 6},
    {"\033[19~", F1 + 7},    {"\033[20~", F1 + 8},    {"\033[21~", F1 + 9},
    {"\033[[A", F1},         {"\033[[B", F1 + 1},     {"\033[[C", F1 + 2},
    {"\033[[D", F1 + 3},     {"\033[[E", F1 + 4},     {"\033[A", Up},
    {"\033[B", Down},        {"\033[C", Right},       {"\033[D", Left},
    {"\033OA", Up},          {"\033OB", Down},        {"\033OC", Right},
    {"\033OD", Left},        {"\033[2~", Ins},        {"\033[3~", Del},
    {"\033[5~", PgUp},       {"\033[6~", PgDn},       {"\033[Z", ShiftTab},
    {"\033\t", ShiftTab},
};

// Codes that terminfo gave to a sequence bound above (extended names such
// as kHOM5), with their scan codes.
std::map<int, int> TerminfoCodes;

void Bind(const char* sequence, int scan) {
    if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1) || *sequence == '\0') return;
    int code = key_defined(sequence);
    if (code == 0)
        define_key(sequence, BoundKeyBase + scan);
    else if (code > 0 && ScanCodeOf(code) == 0)
        TerminfoCodes[code] = scan;
}

}  // namespace

void BindKeys() {
    TerminfoCodes.clear();
    Bind(tigetstr("kHOM5"), CtrlHome);
    Bind(tigetstr("kEND5"), CtrlEnd);
    for (const Binding& b : Bindings) Bind(b.sequence, b.scan);
}

int ScanCodeOf(int key) {
    if (key >= KEY_F(1) && key <= KEY_F(10)) return F1 + (key - KEY_F(1));
    switch (key) {
        case KEY_HOME: case KEY_A1: case KEY_FIND: return Home;
        case KEY_UP: return Up;
        case KEY_PPAGE: case KEY_A3: return PgUp;
        case KEY_LEFT: return Left;
        case KEY_RIGHT: return Right;
        case KEY_END: case KEY_C1: case KEY_SELECT: return End;
        case KEY_DOWN: return Down;
        case KEY_NPAGE: case KEY_C3: return PgDn;
        case KEY_IC: return Ins;
        case KEY_DC: return Del;
        case KEY_BTAB: return ShiftTab;
        default: break;
    }
    if (key > BoundKeyBase && key < BoundKeyBase + 256) return key - BoundKeyBase;
    auto it = TerminfoCodes.find(key);
    return it == TerminfoCodes.end() ? 0 : it->second;
}

int CharCodeOf(std::uint32_t ch) {
    switch (ch) {
        case 0: return -1;  // would read as the start of an extended key
        case '\n': case '\r': return 13;
        case 127: return 8;
        default: break;
    }
    if (ch < 32) return static_cast<int>(ch);
    return Cp437Of(static_cast<char32_t>(ch));
}

SequenceFilter::Verdict SequenceFilter::Take(std::uint32_t ch) {
    if (inSequence_) {
        if (ch >= 0x20 && ch <= 0x3F) return Verdict::Drop;  // parameters, intermediates
        inSequence_ = false;
        if (ch >= 0x40 && ch <= 0x7E) return Verdict::Drop;  // the final byte
        // Anything else ends it and counts on its own.
    }
    if (afterEsc_ && (ch == '[' || ch == 'O')) {
        afterEsc_ = false;
        inSequence_ = true;
        return Verdict::DropWithEsc;
    }
    afterEsc_ = ch == 27;
    return Verdict::Keep;
}

}  // namespace platform::terminal
