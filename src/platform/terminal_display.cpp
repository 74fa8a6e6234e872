// The picture on the terminal: the program's cells written with terminfo's
// strings, only where they changed, as one block of bytes per picture.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <langinfo.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <cwchar>
#include <type_traits>

#include "platform/terminal_parts.h"

namespace platform::terminal {

namespace {

std::string WithoutPadding(const char* value) {
    std::string out;
    for (const char* p = value; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            if (const char* end = std::strchr(p, '>')) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

constexpr int CursesColour(int colour) {
    // DOS colour order has red and blue swapped against the ANSI order.
    return (colour & 8) | ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2);
}

// The usual cursor address of ANSI terminals, written without the terminfo
// interpreter at each move.
constexpr const char* AnsiCup = "\033[%i%p1%d;%p2%dH";

// Terminal types that take xterm's title sequence and its title stack:
// xterm itself and those that pass for it (GNOME Terminal, Konsole), tmux
// and screen.
bool XtermLike(const char* type) {
    for (std::string_view family : {"xterm", "vte", "gnome", "konsole", "tmux", "screen"})
        if (type != nullptr && std::string_view(type).starts_with(family)) return true;
    return false;
}

}  // namespace

std::string Capability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return WithoutPadding(value);
}

std::string Capability(const std::string& format, int a, int b) {
    if (format.empty()) return {};
    const char* value = tiparm(format.c_str(), a, b);
    return value ? WithoutPadding(value) : std::string{};
}

void Display::Setup() {
    cup_ = Capability("cup");
    ansiCup_ = cup_ == AnsiCup;
    sgr0_ = Capability("sgr0");
    clear_ = Capability("clear");
    bell_ = Capability("bel");
    if (bell_.empty()) bell_ = Capability("flash");
    bold_ = Capability("bold");
    blink_ = Capability("blink");
    rev_ = Capability("rev");
    smul_ = Capability("smul");
    smacs_ = Capability("smacs");
    rmacs_ = Capability("rmacs");
    civis_ = Capability("civis");
    cnorm_ = Capability("cnorm");
    cvvis_ = Capability("cvvis");
    if (cvvis_.empty()) cvvis_ = cnorm_;
    lastCellScrolls_ = tigetflag("am") > 0 && tigetflag("xenl") <= 0;

    std::string setaf = Capability("setaf"), setab = Capability("setab");
    int colours = tigetnum("colors");
    colour_ = colours >= 8 && !setaf.empty() && !setab.empty() && !sgr0_.empty();
    sixteen_ = colour_ && colours >= 16;
    if (colour_) {
        for (int c = 0; c < (sixteen_ ? 16 : 8); ++c) setaf_[c] = Capability(setaf, c);
        for (int c = 0; c < 8; ++c) setab_[c] = Capability(setab, c);
    }
    SetUpGlyphs();
    SetUpTitle();
    valid_ = surroundValid_ = false;
}

// The window title: terminfo's status line where it is the title (tsl,
// fsl), else xterm's sequence on the types known to take it.
void Display::SetUpTitle() {
    bool xterm = XtermLike(termname());
    titleStart_ = Capability("tsl");
    titleEnd_ = Capability("fsl");
    if ((titleStart_.empty() || titleEnd_.empty()) && xterm) {
        titleStart_ = "\033]2;";
        titleEnd_ = "\007";
    }
    if (titleEnd_.empty()) titleStart_.clear();
    // The stack keeps the window's own title from the start to the end; in
    // between, taking it off and keeping it again shows it again. Elsewhere
    // the status line is put away.
    saveTitle_ = xterm ? "\033[22;0t" : "";
    restoreTitle_ = xterm ? "\033[23;0t" : "";
    leaveTitle_ = xterm ? restoreTitle_ + saveTitle_ : Capability("dsl");
    titled_ = false;
}

// The bytes each code shows as: its Unicode character where the locale can
// write it, else the terminal's line-drawing character, else ASCII.
void Display::SetUpGlyphs() {
    const char* codeset = nl_langinfo(CODESET);
    bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    std::string acsc = Capability("acsc");
    acsUsed_ = false;
    for (int code = 0; code < 256; ++code) {
        Glyph& g = glyphs_[static_cast<std::size_t>(code)];
        auto wc = static_cast<wchar_t>(UnicodeOf(static_cast<std::uint8_t>(code)));
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        std::size_t n = wcwidth(wc) == 1 ? std::wcrtomb(bytes, wc, &state) : static_cast<std::size_t>(-1);
        if (n != static_cast<std::size_t>(-1) && n < sizeof g.bytes && (utf8 || n == 1)) {
            std::memcpy(g.bytes, bytes, n);
            g.length = static_cast<std::uint8_t>(n);
            g.acs = false;
            continue;
        }
        Fallback f = FallbackOf(static_cast<std::uint8_t>(code));
        g = {{f.ascii}, 1, false};
        if (f.acs == 0 || smacs_.empty()) continue;
        for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
            if (acsc[i] != f.acs) continue;
            g = {{acsc[i + 1]}, 1, true};
            acsUsed_ = true;
            break;
        }
    }
}

void Display::Resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    hidden_ = RowsInTitle(rows, cols);
    top_ = hidden_ > 0 ? -hidden_ : std::max(0, (rows - ScreenRows) / 2);
    left_ = std::max(0, (cols - ScreenCols) / 2);
    valid_ = surroundValid_ = false;
}

void Display::SetBorder(int colour) {
    if (colour == border_) return;
    border_ = colour;
    surroundValid_ = false;
}

Display::Pen Display::PenOf(Cell cell, bool acs) const {
    Pen pen;
    pen.acs = acs ? 1 : 0;
    int a = cell.attr;
    if (a & 0x80) pen.modes |= Blink;
    if (colour_) {
        int fg = a & 15;
        if (!sixteen_) {
            if (fg & 8) pen.modes |= Bold;
            fg &= 7;
        }
        pen.fg = CursesColour(fg);
        pen.bg = CursesColour((a >> 4) & 7);
        return pen;
    }
    // As a monochrome adapter shows the attributes.
    if (a & 0x08) pen.modes |= Bold;
    if (a & 0x70)
        pen.modes |= Reverse;
    else if ((a & 0x07) == 1)
        pen.modes |= Underline;
    return pen;
}

// Back to plain text: sgr0 also ends the colours and, on most terminals, the
// line-drawing set.
void Display::Reset(std::string& out) {
    out.append(sgr0_);
    pen_ = Pen{};
    pen_.acs = acsUsed_ ? -1 : 0;
}

void Display::Use(const Pen& pen, std::string& out) {
    if (pen == pen_) return;
    // A mode is switched off only by starting over.
    if (pen_.modes & ~pen.modes) Reset(out);
    unsigned add = pen.modes & ~pen_.modes;
    if (add & Bold) out.append(bold_);
    if (add & Blink) out.append(blink_);
    if (add & Reverse) out.append(rev_);
    if (add & Underline) out.append(smul_);
    pen_.modes = pen.modes;
    if (colour_) {
        if (pen.fg != pen_.fg) out.append(setaf_[pen.fg]);
        if (pen.bg != pen_.bg) out.append(setab_[pen.bg]);
        pen_.fg = pen.fg;
        pen_.bg = pen.bg;
    }
    if (pen.acs != pen_.acs) {
        out.append(pen.acs ? smacs_ : rmacs_);
        pen_.acs = pen.acs;
    }
}

void Display::MoveTo(int row, int col, std::string& out) {
    if (row == atRow_ && col == atCol_) return;
    if (ansiCup_) {
        char cup[24] = "\033[";
        char* end = std::to_chars(cup + 2, std::end(cup), row + 1).ptr;
        *end++ = ';';
        end = std::to_chars(end, std::end(cup), col + 1).ptr;
        *end++ = 'H';
        out.append(cup, end);
    } else {
        out.append(Capability(cup_, row, col));
    }
    atRow_ = row;
    atCol_ = col;
}

// One cell of the window (row and col from 0).
void Display::Put(int row, int col, const Glyph& glyph, const Pen& pen, std::string& out) {
    // Writing the last cell of a terminal with plain auto margins would
    // scroll the window: that one cell stays unwritten.
    if (lastCellScrolls_ && row == rows_ - 1 && col == cols_ - 1) return;
    // Most cells follow the one before in the same pen, one byte long.
    if (row != atRow_ || col != atCol_) MoveTo(row, col, out);
    if (!(pen == pen_)) Use(pen, out);
    out.append(glyph.bytes, glyph.length);
    // After the last column the terminal's cursor waits to wrap: where it
    // stands is not known for sure.
    if (++atCol_ >= cols_) atRow_ = atCol_ = -1;
}

void Display::PaintSurround(std::string& out) {
    // Light grey on the border colour; plain on a monochrome display.
    Pen pen = colour_ ? PenOf(Cell{' ', static_cast<std::uint8_t>(0x07 | border_ << 4)}, false) : Pen{0, -1, -1, 0};
    Glyph blank{{' '}, 1, false};
    for (int y = 0; y < rows_; ++y) {
        bool inside = y >= top_ && y < top_ + ScreenRows;
        for (int x = 0; x < cols_; ++x) {
            if (inside && x == left_) x += ScreenCols;
            if (x < cols_) Put(y, x, blank, pen, out);
        }
    }
    surroundValid_ = true;
}

void Display::ShowCursor(int row, int col, int shape, std::string& out) {
    if (top_ + row - 1 < 0) shape = 0;  // on the row in the title
    if (shape != shape_) {
        out.append(shape == 0 ? civis_ : shape == 2 ? cvvis_ : cnorm_);
        shape_ = shape;
    }
    if (shape != 0) MoveTo(top_ + row - 1, left_ + col - 1, out);
}

// The cells from..to-1 of row r that differ from what is shown.
void Display::PaintRow(std::span<const Cell, ScreenCells> cells, int r, int from, int to, std::string& out) {
    const Glyph blank{{' '}, 1, false};
    // Neighbours mostly share their attribute: its pen is worked out once.
    int penAttr = -1;
    bool penAcs = false;
    Pen pen;
    for (int c = from; c < to; ++c) {
        auto k = static_cast<std::size_t>(r * ScreenCols + c);
        Cell cell = cells[k];
        if (valid_ && cell == shown_[k]) continue;
        shown_[k] = cell;
        // A monochrome display shows a cell without foreground and
        // background as a blank.
        bool hidden = !colour_ && (cell.attr & 0x77) == 0;
        const Glyph& glyph = hidden ? blank : glyphs_[cell.ch];
        if (cell.attr != penAttr || glyph.acs != penAcs) {
            penAttr = cell.attr;
            penAcs = glyph.acs;
            pen = PenOf(cell, penAcs);
        }
        Put(top_ + r, left_ + c, glyph, pen, out);
    }
}

// Rows of cells are compared as bytes.
static_assert(std::has_unique_object_representations_v<Cell>);

void Display::Paint(std::span<const Cell, ScreenCells> cells, int row, int col, int shape, std::string& out) {
    if (!valid_) {
        Reset(out);
        out.append(clear_);
        atRow_ = atCol_ = -1;
        surroundValid_ = false;
    }
    if (!surroundValid_) PaintSurround(out);
    if (hidden_ == 0) LeaveTitle(out);
    for (int r = 0; r < ScreenRows; ++r) {
        auto first = static_cast<std::size_t>(r * ScreenCols);
        // The row's damage: the cells from its first change to its last.
        auto now = cells.subspan(first, ScreenCols);
        auto shown = std::span(shown_).subspan(first, ScreenCols);
        int from = 0, to = ScreenCols;
        if (valid_) {
            // Most rows are as shown: one memcmp passes them.
            if (std::memcmp(now.data(), shown.data(), now.size_bytes()) == 0) continue;
            from = static_cast<int>(std::mismatch(now.begin(), now.end(), shown.begin()).first - now.begin());
            to = static_cast<int>(std::mismatch(now.rbegin(), now.rend(), shown.rbegin()).first.base() - now.begin());
        }
        if (r < hidden_) {
            ShowTitle(cells, out);
            // memmove: a redraw paints shown_ itself.
            std::memmove(&shown_[first], &cells[first], ScreenCols * sizeof(Cell));
            continue;
        }
        PaintRow(cells, r, from, to, out);
    }
    valid_ = true;
    ShowCursor(row, col, shape, out);
}

void Display::Notice(const std::string& text, std::string& out) {
    Reset(out);
    out += clear_;
    out += text.substr(0, static_cast<std::size_t>(std::max(cols_, 0)));
    atRow_ = atCol_ = -1;
    valid_ = surroundValid_ = false;
    LeaveTitle(out);
}

// The screen's first row as the window's title, in the characters the
// locale can write (an ASCII look-alike for the others).
void Display::ShowTitle(std::span<const Cell, ScreenCells> cells, std::string& out) {
    if (titleStart_.empty()) return;
    std::string text = TitleText(cells);
    if (titled_ && text == title_) return;
    titled_ = true;
    title_ = text;
    out += titleStart_;
    for (char ch : text) {
        auto code = static_cast<std::uint8_t>(ch);
        const Glyph& glyph = glyphs_[code];
        if (glyph.acs)
            out += FallbackOf(code).ascii;
        else
            out.append(glyph.bytes, glyph.length);
    }
    out += titleEnd_;
}

void Display::LeaveTitle(std::string& out) {
    if (!titled_) return;
    titled_ = false;
    out.append(leaveTitle_);
}

}  // namespace platform::terminal
