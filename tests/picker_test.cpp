// The colour picker: wraps, keys, Esc and Enter, and what each change redraws.
#include <gtest/gtest.h>

#include <array>

#include "harness/scenario.h"
#include "ui/keys.h"
#include "ui/picker.h"
#include "ui/screen.h"

namespace {

using platform::SoundKind;
using Colours = std::array<int, 5>;  // highlight, standard, window, title, background / 16

// Screen row of the box's upper edge. The five categories take the next rows, and the lower edge
// is at Top + 6, row 24.
constexpr int Top = 18;
// In the order of Colours, which is also the order of the category rows, so row c has entry c - 1.
constexpr Colours StartColours = {14, 15, 3, 11, 1};

Colours Current() {
    // The background is kept as the high half of an attribute, hence the division: 0x30 is colour
    // 3.
    return {ui::HighlightColor, ui::StandardColor, ui::WindowColor, ui::TitleColor, ui::BackgroundColor / 16};
}

class PickerTest : public ::testing::Test {
protected:
    test::Scenario scenario;  // for its headless platform
    // Also called by hand between the key cases, because Enter leaves its colours in force and
    // each result counts from the same start.
    void SetUp() override {
        ui::ScreenStartup();
        ui::KeyStartup();
        ui::SetBackground(1);
        ui::BoxStyle = 'B';
    }
    // Runs the picker on the keys; the script must end with Enter or Esc.
    bool Pick(const std::string& keys) {
        scenario.Keys(keys);
        return ui::ColourPicker(Top);
    }
    // Runs the picker on keys that leave it waiting.
    void PickAndStop(const std::string& keys) {
        scenario.Keys(keys);
        // Running out of keys throws out of the picker, so the screen stays as last drawn and can
        // be examined.
        EXPECT_THROW(ui::ColourPicker(Top), platform::ScriptEnded);
    }
    int Attr(int row, int col) const { return scenario.Attr(row, col); }
    // The category row (1..5) shown as the selected tag.
    int SelectedCategory() const {
        // Gives 0 when no row shows the tag and -1 when several do, so comparing with a category
        // also proves that the old tag was taken away.
        int found = 0;
        for (int c = 1; c <= 5; ++c)
            if (scenario.Shows(Top + c, 2, "\xDD", ui::InverseAttr)) found = found ? -1 : c;
        return found;
    }
};

TEST_F(PickerTest, FirstDrawing) {
    // Attributes are the background times 16 plus the foreground, so window colour 3 on background
    // 1 is 0x13. Swatches are three columns wide from column 20: sixteen end at column 67, just
    // before the hint text, and the eight backgrounds end at 43. On the background row standard
    // colour 15 serves as the background without its intensity bit, as 7, which gives 0x70 + k.
    PickAndStop("");
    EXPECT_TRUE(scenario.Shows(Top, 1, "\xDB" + std::string(78, '\xDF') + "\xDB", 0x13));
    EXPECT_TRUE(scenario.Shows(Top + 6, 1, "\xDB" + std::string(78, '\xDC') + "\xDB", 0x13));
    EXPECT_TRUE(scenario.Shows(Top + 3, 80, "\xDB", 0x13));
    EXPECT_TRUE(scenario.Shows(Top + 1, 2, "\xDDHighlighted Text\xDE", 0x71));
    EXPECT_TRUE(scenario.Shows(Top + 2, 2, " Standard Display ", 0x1F));
    EXPECT_TRUE(scenario.Shows(Top + 3, 2, " Windows & Boxes  ", 0x1F));
    EXPECT_TRUE(scenario.Shows(Top + 4, 2, " Titles & Headers ", 0x1F));
    EXPECT_TRUE(scenario.Shows(Top + 5, 2, " Background Color ", 0x1F));
    // Each palette row: colour k on the background, the chosen one as blocks.
    for (int c = 1; c <= 4; ++c) {
        for (int k = 0; k < 16; ++k) {
            std::string swatch = k == StartColours[c - 1] ? "\xDB\xDB\xDB" : " \xFE ";
            EXPECT_TRUE(scenario.Shows(Top + c, 20 + 3 * k, swatch, 0x10 + k)) << c << " " << k;
        }
    }
    EXPECT_TRUE(scenario.Shows(Top + 1, 68, " Use cursor", 0x1E));
    EXPECT_TRUE(scenario.Shows(Top + 2, 68, "  keys to  ", 0x1F));
    EXPECT_TRUE(scenario.Shows(Top + 3, 68, "  select   ", 0x13));
    EXPECT_TRUE(scenario.Shows(Top + 4, 68, "  colors.  ", 0x1B));
    // The background row: colour k on the standard colour.
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(scenario.Shows(Top + 5, 20 + 3 * k, k == 1 ? "\xDB\xDB\xDB" : " \xFE ", 0x70 + k)) << k;
    EXPECT_TRUE(scenario.Shows(Top + 5, 44, " Press the ENTER key when finished.", 0x71));
    EXPECT_TRUE(scenario.Shows(Top + 5, 79, " \xDB", 0x13));
}

TEST_F(PickerTest, KeysMoveWrapAndSelect) {
    struct Case {
        const char* keys;
        Colours result;
    } cases[] = {
        {"Right Enter", {15, 15, 3, 11, 1}},
        {"Right Right Enter", {0, 15, 3, 11, 1}},
        {"Home Left Enter", {15, 15, 3, 11, 1}},
        {"Home Enter", {0, 15, 3, 11, 1}},
        {"End Enter", {15, 15, 3, 11, 1}},
        {"Tab Tab ShiftTab Enter", {15, 15, 3, 11, 1}},
        {"B Right Enter", {14, 15, 3, 11, 2}},
        {"B End Right Enter", {14, 15, 3, 11, 0}},
        {"B Home Left Enter", {14, 15, 3, 11, 7}},
        {"B End Enter", {14, 15, 3, 11, 7}},
        {"Up Right Enter", {14, 15, 3, 11, 2}},
        {"Bksp Left Enter", {14, 15, 3, 11, 0}},
        {"Up Down Right Enter", {15, 15, 3, 11, 1}},
        {"B Space Left Enter", {13, 15, 3, 11, 1}},
        {"Down Down Down Down Down Right Enter", {15, 15, 3, 11, 1}},
        {"s Right Enter", {14, 0, 3, 11, 1}},
        {"S Left Enter", {14, 14, 3, 11, 1}},
        {"w Left Enter", {14, 15, 2, 11, 1}},
        {"W Right Enter", {14, 15, 4, 11, 1}},
        {"t Home Enter", {14, 15, 3, 0, 1}},
        {"T End Enter", {14, 15, 3, 15, 1}},
        {"b Left Enter", {14, 15, 3, 11, 0}},
        {"h Right Enter", {15, 15, 3, 11, 1}},
        {"Down Right t Right h Left b Right Enter", {13, 0, 3, 12, 2}},
    };
    // Colours wrap within their row: from 14, two steps right give 15 and then 0, while the
    // background row has eight colours and goes from 7 to 0. Space moves on a category like Down,
    // and Bksp moves back like Up. In the last case each category keeps its choice while others
    // are edited: standard 15 to 0, title 11 to 12, highlight 14 to 13 and background 1 to 2.
    for (const auto& c : cases) {
        SetUp();
        EXPECT_TRUE(Pick(c.keys)) << c.keys;
        EXPECT_EQ(Current(), c.result) << c.keys;
        EXPECT_EQ(scenario.CountSounds(SoundKind::Chirp), 0) << c.keys;
    }
}

TEST_F(PickerTest, UpFromTheFirstCategorySelectsTheLastAndDownWrapsBack) {
    PickAndStop("Up");
    EXPECT_EQ(SelectedCategory(), 5);
    EXPECT_TRUE(scenario.Shows(Top + 5, 2, "\xDD" "Background Color\xDE", 0x71));
    EXPECT_TRUE(scenario.Shows(Top + 1, 2, " Highlighted Text ", 0x1F));
    PickAndStop("Up Down");
    EXPECT_EQ(SelectedCategory(), 1);
    PickAndStop("w");
    EXPECT_EQ(SelectedCategory(), 3);
}

TEST_F(PickerTest, DigitsFunctionKeysAndOtherKeysChirp) {
    EXPECT_TRUE(Pick("1 F3 x PgDn CtrlC Ins Enter"));
    EXPECT_EQ(scenario.CountSounds(SoundKind::Chirp), 6);
    EXPECT_EQ(Current(), StartColours);
    // Up's scan code is the code of H: as an extended key it moves up, and
    // never selects the highlight category by letter.
    PickAndStop("s Up");
    EXPECT_EQ(SelectedCategory(), 1);
    // From category 2 the letter H would also have led to 1. From category 5, Up gives 4 and the
    // letter would give 1, so this run tells them apart.
    PickAndStop("b Up");
    EXPECT_EQ(SelectedCategory(), 4);
}

TEST_F(PickerTest, EscLeavesEveryColourAndAttributeAsItWas) {
    std::array<int, 5> attrs = {ui::StandardAttr, ui::HighlightAttr, ui::WindowAttr, ui::TitleAttr,
                                ui::InverseAttr};
    // The keys change all five colours before Esc, so one applied too early would show: highlight
    // 15, standard 14, window 0, title 15 and background 2.
    EXPECT_FALSE(Pick("Right s Left w Home t End B Right Esc"));
    EXPECT_EQ(Current(), StartColours);
    EXPECT_EQ(attrs, (std::array<int, 5>{ui::StandardAttr, ui::HighlightAttr, ui::WindowAttr, ui::TitleAttr,
                                         ui::InverseAttr}));
    // The box stays; the caller restores the screen.
    EXPECT_TRUE(scenario.Shows(Top + 5, 2, "\xDD" "Background Color\xDE"));
}

TEST_F(PickerTest, EnterAppliesAllFiveAndDerivesTheAttributes) {
    // Standard goes from 15 to 0 and background from 1 to 3. Four attributes are 0x30 plus their
    // own colour; the inverse one swaps the pair, with standard 0 behind and colour 3 in front,
    // which gives 0x03.
    EXPECT_TRUE(Pick("s Right B Right Right Enter"));
    EXPECT_EQ(Current(), (Colours{14, 0, 3, 11, 3}));
    EXPECT_EQ(ui::BackgroundColor, 0x30);
    EXPECT_EQ(ui::StandardAttr, 0x30);
    EXPECT_EQ(ui::HighlightAttr, 0x3E);
    EXPECT_EQ(ui::WindowAttr, 0x33);
    EXPECT_EQ(ui::TitleAttr, 0x3B);
    EXPECT_EQ(ui::InverseAttr, 0x03);
}

TEST_F(PickerTest, BackgroundChangeRedrawsEveryRowOnTheNewBackground) {
    // Moves the background from 1 to 4, so the old choice at column 23 goes back to a small square
    // and the new one at column 32 becomes blocks.
    PickAndStop("B Right Right Right");
    for (int c = 1; c <= 4; ++c) {
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(Attr(Top + c, 20 + 3 * k), 0x40 + k) << c << " " << k;
        EXPECT_EQ(Attr(Top + c, 68), 0x40 + StartColours[c - 1]) << c;
    }
    // A swatch in the background colour itself is invisible on its row.
    EXPECT_TRUE(scenario.Shows(Top + 1, 20 + 3 * 4, " \xFE ", 0x44));
    EXPECT_TRUE(scenario.Shows(Top + 5, 20 + 3 * 4, "\xDB\xDB\xDB", 0x74));
    EXPECT_TRUE(scenario.Shows(Top + 5, 23, " \xFE ", 0x71));
    EXPECT_TRUE(scenario.Shows(Top + 5, 44, " Press the ENTER key when finished.", 0x74));
    // The labels keep the attributes the picker started with.
    EXPECT_TRUE(scenario.Shows(Top + 1, 2, " Highlighted Text ", 0x1F));
}

TEST_F(PickerTest, StandardChangeRedrawsItsRowAndTheBackgroundRow) {
    PickAndStop("s Right Right Right");  // standard 15 -> 2
    EXPECT_TRUE(scenario.Shows(Top + 2, 20 + 3 * 2, "\xDB\xDB\xDB", 0x12));
    EXPECT_TRUE(scenario.Shows(Top + 2, 20 + 3 * 15, " \xFE ", 0x1F));
    EXPECT_TRUE(scenario.Shows(Top + 2, 68, "  keys to  ", 0x12));
    // This row is drawn on the standard colour, now 2, so a change in one category has to redraw
    // two rows.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(Attr(Top + 5, 20 + 3 * k), 0x20 + k) << k;
    EXPECT_TRUE(scenario.Shows(Top + 5, 44, " Press the ENTER key when finished.", 0x21));
    // Other rows are untouched.
    EXPECT_TRUE(scenario.Shows(Top + 1, 20 + 3 * 14, "\xDB\xDB\xDB", 0x1E));
    // A bright standard colour loses its intensity as a background.
    PickAndStop("s Home End Left Left");  // 13
    // 13 without its intensity bit, 8, leaves 5.
    EXPECT_EQ(Attr(Top + 5, 20), 0x50);
}

}  // namespace
