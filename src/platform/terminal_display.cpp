// The picture on the terminal: the program's cells written with terminfo's
// strings, only where they changed, as one block of bytes per picture.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <langinfo.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>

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

// Appends bytes to a picture, in one place out of line: std::string's
// append, inlined at each append, made the display's code for a key several
// times the size of its work, all of it fetched at every key. The few bytes
// of a key's appends are copied one by one: append calls libc's memcpy,
// whose code is not among what a key fetches ahead, and its first call
// after a sleep costs more than a microsecond of cache misses. Large
// appends, of whole pictures, take memcpy.
VELMORA_KEY_PATH [[gnu::noinline]] void Append(std::string& out, std::string_view bytes) {
    if (bytes.size() > 256) {
        out.append(bytes);
        return;
    }
    for (char byte : bytes) out.push_back(byte);
}

// Writes the digits of N (0 or more) at AT; returns the end. The digits are
// counted first and written in place, a loop of no copy that the compiler
// could make a call of.
VELMORA_KEY_PATH char* PutNumber(int n, char* at) {
    int digits = 1;
    for (int rest = n; rest >= 10; rest /= 10) ++digits;
    char* end = at + digits;
    for (char* p = end; p > at; n /= 10) *--p = static_cast<char>('0' + n % 10);
    return end;
}

// The usual cursor address of ANSI terminals, written without the terminfo
// interpreter.
constexpr const char* AnsiCup = "\033[%i%p1%d;%p2%dH";

// Terminal types that take xterm's title sequence and its title stack:
// xterm itself and those that pass for it (GNOME Terminal, Konsole), tmux
// and screen.
bool XtermLike(const char* type) {
    for (std::string_view family : {"xterm", "vte", "gnome", "konsole", "tmux", "screen"})
        if (type != nullptr && std::string_view(type).starts_with(family)) return true;
    return false;
}

// The first column from c on, before end, whose cell differs between the
// rows at first of a and b; end when none.
VELMORA_KEY_PATH int NextChange(const Cell* a, const Cell* b, std::size_t first, int c, int end) {
    return FirstDifference(a + first, b + first, c, end);
}

// One past the last column before end, from begin on, whose cell differs;
// begin when none.
VELMORA_KEY_PATH int LastChange(const Cell* a, const Cell* b, std::size_t first, int begin, int end) {
    for (; end - 4 >= begin; end -= 4) {
        std::uint64_t x, y;
        std::memcpy(&x, a + first + static_cast<std::size_t>(end - 4), sizeof x);
        std::memcpy(&y, b + first + static_cast<std::size_t>(end - 4), sizeof y);
        if (x != y) break;
    }
    while (end > begin && a[first + static_cast<std::size_t>(end - 1)] == b[first + static_cast<std::size_t>(end - 1)]) --end;
    return end;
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
    plainAscii_ = true;
    for (int code = 0x20; code < 0x7F; ++code) {
        const Glyph& g = glyphs_[static_cast<std::size_t>(code)];
        plainAscii_ = plainAscii_ && g.length == 1 && g.bytes[0] == static_cast<char>(code) && !g.acs;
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

VELMORA_KEY_PATH Display::Pen Display::PenOf(Cell cell, bool acs) const {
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
    Append(out, sgr0_);
    pen_ = Pen{};
    pen_.acs = acsUsed_ ? -1 : 0;
}

VELMORA_KEY_PATH void Display::Use(const Pen& pen, std::string& out) {
    if (pen == pen_) return;
    // A mode is switched off only by starting over.
    if (pen_.modes & ~pen.modes) Reset(out);
    unsigned add = pen.modes & ~pen_.modes;
    if (add & Bold) Append(out, bold_);
    if (add & Blink) Append(out, blink_);
    if (add & Reverse) Append(out, rev_);
    if (add & Underline) Append(out, smul_);
    pen_.modes = pen.modes;
    if (colour_) {
        if (pen.fg != pen_.fg) Append(out, setaf_[pen.fg]);
        if (pen.bg != pen_.bg) Append(out, setab_[pen.bg]);
        pen_.fg = pen.fg;
        pen_.bg = pen.bg;
    }
    if (pen.acs != pen_.acs) {
        Append(out, pen.acs ? smacs_ : rmacs_);
        pen_.acs = pen.acs;
    }
}

VELMORA_KEY_PATH void Display::MoveTo(int row, int col, std::string& out) {
    if (row == atRow_ && col == atCol_) return;
    if (ansiCup_) {
        // Written by hand: printf's code is large, and this runs cold at
        // every key.
        char cup[24];
        cup[0] = '\033';
        cup[1] = '[';
        char* end = PutNumber(row + 1, cup + 2);
        *end++ = ';';
        end = PutNumber(col + 1, end);
        *end++ = 'H';
        Append(out, std::string_view(cup, static_cast<std::size_t>(end - cup)));
    } else {
        AppendCup(row, col, out);
    }
    atRow_ = row;
    atCol_ = col;
}

void Display::AppendCup(int row, int col, std::string& out) { Append(out, Capability(cup_, row, col)); }

// One cell of the window (row and col from 0).
void Display::Put(int row, int col, const Glyph& glyph, const Pen& pen, std::string& out) {
    // Writing the last cell of a terminal with plain auto margins would
    // scroll the window: that one cell stays unwritten.
    if (lastCellScrolls_ && row == rows_ - 1 && col == cols_ - 1) return;
    // Most cells follow the one before in the same pen, one byte long.
    if (row != atRow_ || col != atCol_) MoveTo(row, col, out);
    if (!(pen == pen_)) Use(pen, out);
    Append(out, std::string_view(glyph.bytes, glyph.length));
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

VELMORA_KEY_PATH void Display::ShowCursor(int row, int col, int shape, std::string& out) {
    if (top_ + row - 1 < 0) shape = 0;  // on the row in the title
    if (shape != shape_) {
        Append(out, shape == 0 ? civis_ : shape == 2 ? cvvis_ : cnorm_);
        shape_ = shape;
    }
    if (shape != 0) MoveTo(top_ + row - 1, left_ + col - 1, out);
}

// The cells from..to-1 of row r that differ from what is shown. The bytes
// of cells that follow on from each other in one pen are gathered in a run
// and appended at once; a move or a new pen ends the run.
VELMORA_KEY_PATH void Display::PaintRow(std::span<const Cell, ScreenCells> cells, int r, int from, int to,
                                        std::string& out) {
    const auto first = static_cast<std::size_t>(r * ScreenCols);
    // What the loop reads is held in locals: each byte appended to out could
    // alias the members, which would be read again at every cell.
    const bool valid = valid_, colour = colour_, plainAscii = plainAscii_;
    const int y = top_ + r, x = left_, cols = cols_;
    // Writing the last cell of a terminal with plain auto margins would
    // scroll the window: that one cell stays unwritten.
    const int unwritten = lastCellScrolls_ && y == rows_ - 1 ? cols - 1 - x : -1;
    int at = atRow_ == y ? atCol_ : -1;  // the cursor's column on this row; -1 not known
    Pen shownPen = pen_;
    const Glyph blank{{' '}, 1, false};
    Glyph ascii{{' '}, 1, false};
    // Neighbours mostly share their attribute: its pen is worked out once.
    Cell penCell{0, 0};
    bool penAcs = false;
    Pen pen = PenOf(penCell, penAcs);
    char run[ScreenCols * sizeof(Glyph::bytes)];
    std::size_t used = 0;
    for (int c = from; c < to; ++c) {
        std::size_t k = first + static_cast<std::size_t>(c);
        Cell cell = cells[k];
        if (valid && cell == shown_[k]) {
            c = NextChange(cells.data(), shown_.data(), first, c, to);
            if (c == to) break;
            k = first + static_cast<std::size_t>(c);
            cell = cells[k];
        }
        shown_[k] = cell;
        if (c == unwritten) continue;
        // A monochrome display shows a cell without foreground and
        // background as a blank.
        bool hidden = !colour && (cell.attr & 0x77) == 0;
        const Glyph* chosen = hidden ? &blank : &glyphs_[cell.ch];
        // Printable ASCII, where it shows as itself, is not looked up:
        // names would touch a good part of the table at every key.
        if (!hidden && plainAscii && cell.ch >= 0x20 && cell.ch < 0x7F) {
            ascii.bytes[0] = static_cast<char>(cell.ch);
            chosen = &ascii;
        }
        const Glyph& glyph = *chosen;
        if (cell.attr != penCell.attr || glyph.acs != penAcs) {
            penCell = cell;
            penAcs = glyph.acs;
            pen = PenOf(penCell, penAcs);
        }
        if (x + c != at || !(pen == shownPen)) {
            Append(out, std::string_view(run, used));
            used = 0;
            if (x + c != at) {
                atRow_ = -1;
                MoveTo(y, x + c, out);
            }
            if (!(pen == shownPen)) {
                Use(pen, out);
                shownPen = pen_;
            }
            at = x + c;
        }
        std::memcpy(run + used, glyph.bytes, sizeof glyph.bytes);
        used += glyph.length;
        // After the last column the terminal's cursor waits to wrap: where it
        // stands is not known for sure.
        if (++at >= cols) at = -1;
    }
    Append(out, std::string_view(run, used));
    atRow_ = at < 0 ? -1 : y;
    atCol_ = at;
}

VELMORA_KEY_PATH void Display::Paint(std::span<const Cell, ScreenCells> cells, RowSet changed, int row, int col, int shape,
                    std::string& out) {
    if (!valid_) {
        Reset(out);
        Append(out, clear_);
        atRow_ = atCol_ = -1;
        surroundValid_ = false;
    }
    if (!surroundValid_) PaintSurround(out);
    if (hidden_ == 0) LeaveTitle(out);
    for (int r = 0; r < ScreenRows; ++r) {
        auto first = static_cast<std::size_t>(r * ScreenCols);
        // Most rows are as they were: they are passed by unread. Of a row
        // that may have changed, only the cells from the first change to the
        // last are looked at.
        if (valid_ && (changed >> r & 1) == 0) continue;
        int from = valid_ ? NextChange(cells.data(), shown_.data(), first, 0, ScreenCols) : 0;
        if (from == ScreenCols) continue;
        if (r < hidden_) {
            ShowTitle(cells, out);
            // memmove: a redraw paints shown_ itself.
            std::memmove(&shown_[first], &cells[first], ScreenCols * sizeof(Cell));
            continue;
        }
        int to = valid_ ? LastChange(cells.data(), shown_.data(), first, from, ScreenCols) : ScreenCols;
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
    Append(out, leaveTitle_);
}

}  // namespace platform::terminal
