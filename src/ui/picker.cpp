/*
 * Lets the user try out colours on a working copy and stores them only on Enter. ColourPicker
 * draws the box, palette and labels, then hands each key to ExtendedKey or PlainKey, which change
 * the copy through SetValue and SelectCategory; these redraw what the change affects. Apply
 * finally writes the copy to the shared colour variables and derives the attributes from them,
 * while Esc simply drops the copy.
 */
#include "ui/picker.h"

#include "ui/keys.h"
#include "ui/screen.h"

namespace ui {

namespace {

constexpr const char* Hints[4] = {" Use cursor", "  keys to  ", "  select   ", "  colors.  "};
constexpr const char* EnterHint = " Press the ENTER key when finished.";
constexpr const char CategoryLetters[] = "HSWTB";
constexpr int Background = 5;

// The working state of one picker call: nothing outside changes before Enter.
struct Picker {
    int top;
    // Indexed by category number, so element 0 is only a filler.
    int value[6];  // 1..4 foregrounds, 5 the background (0..7)
    int category;
};

std::uint8_t Attr(int background, int foreground) {
    return static_cast<std::uint8_t>(background * 16 + foreground);
}

const char* Swatch(bool chosen) { return chosen ? "\xDB\xDB\xDB" : " \xFE "; }

// Palette row c (1..4) on the working background; the standard row also
// carries the background row, whose swatches sit on the standard colour.
void DrawPaletteRow(const Picker& p, int c) {
    int b = p.value[Background], v = p.value[c];
    // Sixteen swatches of three columns fill columns 20 to 67, so the hint starts at 68.
    for (int k = 0; k < 16; ++k) WriteAt(p.top + c, 20 + 3 * k, Swatch(k == v), Attr(b, k));
    WriteAt(p.top + c, 68, Hints[c - 1], Attr(b, v));
    if (c != 2) return;
    // A background has only eight colours, so a bright standard colour is reduced to its dark
    // partner: 14 becomes 6.
    int s = v % 8;
    for (int k = 0; k < 8; ++k) WriteAt(p.top + 5, 20 + 3 * k, Swatch(k == b), Attr(s, k));
    WriteAt(p.top + 5, 44, EnterHint, Attr(s, b));
}

void SelectCategory(Picker& p, int n) {
    // Stepping past either end wraps round: 0 becomes 5 and 6 becomes 1.
    if (n < 1) n = 5;
    if (n > 5) n = 1;
    for (int i = 1; i <= 5; ++i) {
        if (i == n)
            WriteTag(p.top + i, 2, CategoryNames[i - 1]);
        else
            WriteAt(p.top + i, 2, std::string(" ") + CategoryNames[i - 1] + " ", StandardAttr);
    }
    p.category = n;
}

void SetValue(Picker& p, int v) {
    int last = p.category == Background ? 7 : 15;
    // Out-of-range values wrap too, and Home and End rely on it: 16 lies above both limits and
    // gives 0, -1 gives the last colour.
    if (v < 0) v = last;
    if (v > last) v = 0;
    p.value[p.category] = v;
    if (p.category == Background) {
        // All four text rows stand on the background and must change with it; row 2 redraws the
        // background row as well.
        for (int c = 1; c <= 4; ++c) DrawPaletteRow(p, c);
    } else {
        DrawPaletteRow(p, p.category);
    }
}

void Apply(const Picker& p) {
    HighlightColor = static_cast<std::uint8_t>(p.value[1]);
    StandardColor = static_cast<std::uint8_t>(p.value[2]);
    WindowColor = static_cast<std::uint8_t>(p.value[3]);
    TitleColor = static_cast<std::uint8_t>(p.value[4]);
    // The background is kept already shifted to its place in an attribute, so 5 is stored as 80;
    // ColourPicker divides by 16 when it loads it.
    BackgroundColor = static_cast<std::uint8_t>(p.value[Background] * 16);
    DeriveAttributes();
}

// Acts on an extended key; false when the key has no meaning here.
bool ExtendedKey(Picker& p) {
    switch (LastKey) {
        case key::Right: SetValue(p, p.value[p.category] + 1); return true;
        case key::Left:
        case key::ShiftTab: SetValue(p, p.value[p.category] - 1); return true;
        case key::Home: SetValue(p, 16); return true;
        case key::End: SetValue(p, -1); return true;
        case key::Up: SelectCategory(p, p.category - 1); return true;
        case key::Down: SelectCategory(p, p.category + 1); return true;
        default: return false;
    }
}

// Acts on a plain key other than Enter and Esc; false when it has no meaning.
bool PlainKey(Picker& p) {
    int k = LastKey;
    if (k >= 'a' && k <= 'z') k -= 'a' - 'A';
    switch (k) {
        case key::Tab: SetValue(p, p.value[p.category] + 1); return true;
        case key::Backspace: SelectCategory(p, p.category - 1); return true;
        case key::Space: SelectCategory(p, p.category + 1); return true;
        default: break;
    }
    for (int i = 0; i < 5; ++i) {
        // The letters stand in row order, so the index plus one is the category: W at index 2
        // selects 3.
        if (k == CategoryLetters[i]) {
            SelectCategory(p, i + 1);
            return true;
        }
    }
    return false;
}

}  // namespace

bool ColourPicker(std::uint8_t top) {
    Picker p{top, {0, HighlightColor, StandardColor, WindowColor, TitleColor, BackgroundColor / 16}, 1};
    DrawBox(top, 1, 7, 80, WindowAttr);
    for (int c = 1; c <= 4; ++c) DrawPaletteRow(p, c);
    // Category 1 is already set; the call is needed to draw the five labels.
    SelectCategory(p, 1);
    for (;;) {
        WaitKey();
        if (!IsExtendedKey && LastKey == key::Enter) {
            Apply(p);
            return true;
        }
        // Plain keys only: an extended key with the same code must not close the picker.
        if (!IsExtendedKey && LastKey == key::Esc) return false;
        if (!(IsExtendedKey ? ExtendedKey(p) : PlainKey(p))) Chirp();
    }
}

}  // namespace ui
