// The screen writer, boxes, the save stack and the string routines.
#include <gtest/gtest.h>

#include <initializer_list>

#include "harness/scenario.h"
#include "store/text.h"
#include "ui/screen.h"

namespace {

using ui::ScreenText;

// Checks the screen routines against an in-memory screen and, further down, the string helpers
// that need no screen. Each fixture test starts with ScreenStartup, draws through ui calls and
// reads the result back with ScreenText or straight from ui::Screen. Calls take rows and columns
// from 1, while ui::Screen is a flat array from 0 with 80 cells to a row, so row r, column c is
// index (r - 1) * 80 + c - 1. Colours, box style and error flag are shared ui variables that a
// test sets before the call that reads them, so the order of steps inside a test matters.
class ScreenTest : public ::testing::Test {
protected:
    test::Scenario scenario;  // only for its headless platform
    void SetUp() override { ui::ScreenStartup(); }
};

TEST_F(ScreenTest, WriteAtRunsOnIntoTheNextRowAndDropsCellsPastTheEnd) {
    // Columns 78 to 80 take A, B and C; D and E would fall behind the last cell of row 25 and are
    // dropped.
    ui::WriteAt(25, 78, "ABCDE", 0x1F);
    EXPECT_EQ(ScreenText(25, 78, 3), "ABC");
    ui::WriteAt(3, 79, "WXYZ", 0x1F);
    EXPECT_EQ(ScreenText(3, 79, 2), "WX");
    EXPECT_EQ(ScreenText(4, 1, 2), "YZ");
    ui::WriteAt(5, 1, "", 0x1F);
    // An empty text writes no cell, so row 5, column 1 keeps attribute 0x07 instead of 0x1F.
    EXPECT_EQ(ui::Screen[4 * 80].attr, 0x07);
}

TEST_F(ScreenTest, TagOfOneCharacterCoversThreeCells) {
    ui::WriteTag(2, 1, "X");
    EXPECT_EQ(ScreenText(2, 1, 4), "\xDDX\xDE ");
    // Index 80 + 2 is row 2, column 3: the closing edge carries the inverse colour like the text.
    EXPECT_EQ(ui::Screen[80 + 2].attr, ui::InverseAttr);
}

TEST_F(ScreenTest, BoxStylesAndSmallSizes) {
    ui::BoxStyle = 'D';
    // The arguments are row, column, height, width and attribute: this box covers rows 2 to 4 and
    // columns 1 to 4.
    ui::DrawBox(2, 1, 3, 4, 0x1E);
    EXPECT_EQ(ScreenText(2, 1, 4), "\xC9\xCD\xCD\xBB");
    EXPECT_EQ(ScreenText(3, 1, 4), "\xBA  \xBA");
    EXPECT_EQ(ScreenText(4, 1, 4), "\xC8\xCD\xCD\xBC");

    ui::BoxStyle = 'B';
    ui::DrawBox(6, 1, 3, 3, 0x1E);
    EXPECT_EQ(ScreenText(6, 1, 3), "\xDB\xDF\xDB");
    EXPECT_EQ(ScreenText(8, 1, 3), "\xDB\xDC\xDB");

    ui::BoxStyle = 'Q';  // any other letter draws single lines
    // At height 2 the bottom edge follows the top one directly, with no side row between them.
    ui::DrawBox(10, 1, 2, 5, 0x1E);
    EXPECT_EQ(ScreenText(10, 1, 5), "\xDA\xC4\xC4\xC4\xBF");
    EXPECT_EQ(ScreenText(11, 1, 5), "\xC0\xC4\xC4\xC4\xD9");

    ui::BoxStyle = 'S';
    ui::DrawBox(13, 1, 3, 2, 0x1E);  // width 2: corners and sides only
    EXPECT_EQ(ScreenText(13, 1, 3), "\xDA\xBF ");
    EXPECT_EQ(ScreenText(14, 1, 3), "\xB3\xB3 ");

    // The x's make the clearing visible; on an untouched row blanks would prove nothing. This step
    // has to come before BoxFill is set to 0 below.
    ui::WriteAt(17, 1, "xxxxx", 0x1E);
    ui::BoxStyle = 'N';
    ui::DrawBox(17, 1, 1, 5, 0x40);  // style N with a blank fill clears
    EXPECT_EQ(ScreenText(17, 1, 5), "     ");
    EXPECT_EQ(ui::Screen[16 * 80].attr, 0x40);

    // Columns 2 to 4 of row 20 are exactly the inside of the box drawn next, which spans rows 19
    // to 21 and columns 1 to 5.
    ui::WriteAt(20, 2, "abc", 0x1E);
    ui::BoxFill = 0;  // fill 0 leaves the inside alone
    ui::BoxStyle = 'S';
    ui::DrawBox(19, 1, 3, 5, 0x1E);
    // The literal is split because a hex escape runs on as long as hex digits follow: a, b and c
    // would be read as part of \xB3.
    EXPECT_EQ(ScreenText(20, 1, 5), "\xB3" "abc\xB3");
}

TEST_F(ScreenTest, SaveStackHoldsTenScreens) {
    for (int i = 0; i < 10; ++i) {
        // Every saved screen carries its own digit, so the pops below can prove the order.
        ui::WriteAt(2, 1, std::string(1, static_cast<char>('0' + i)), 0x1E);
        ui::PushScreen();
    }
    EXPECT_FALSE(ui::ErrorShowing);
    // The eleventh push is refused. The first pop then gives 9 and not X, so the refused screen
    // neither replaced the top entry nor pushed one out.
    ui::WriteAt(2, 1, "X", 0x1E);
    ui::PushScreen();
    EXPECT_EQ(scenario.Message(), "SCR110  Screen save stack overflow!");
    for (int i = 9; i >= 0; --i) {
        ui::PopScreen();
        EXPECT_EQ(ScreenText(2, 1, 1), std::string(1, static_cast<char>('0' + i)));
    }
    // Cleared first, so that the flag checked below can come only from the pop on the empty stack.
    ui::ErrorShowing = false;
    ui::PopScreen();
    EXPECT_TRUE(ui::ErrorShowing);
    EXPECT_EQ(scenario.Message(), "SCR100  Screen save stack underflow!");
    // A refused pop leaves the last restored screen standing.
    EXPECT_EQ(ScreenText(2, 1, 1), "0");
}

TEST_F(ScreenTest, SetBackgroundKeepsTheStatusTextVisible) {
    // Border 1 is the low three bits of 9.
    ui::SetBackground(9);
    EXPECT_EQ(scenario.Platform().border, 1);
    // Text colour and background are now both 1, which would hide the status text; the attribute
    // becomes 0x12, foreground 2 on background 1.
    ui::StandardColor = 1;
    ui::SetBackground(1);
    EXPECT_EQ(ui::StatusAttr, 0x12);
    EXPECT_EQ(ScreenText(25, 1, 80), std::string(80, ' '));
    ui::MonoDisplay = true;
    ui::SetBackground(5);
    EXPECT_EQ(scenario.Platform().border, 0);
}

TEST_F(ScreenTest, ShowErrorCutsAt64AndBlanksToColumn60) {
    // The row of # shows how far ShowError writes. The message has 28 characters and two edges, so
    // it fills columns 1 to 30, blanks follow up to 60, and column 61 is untouched.
    ui::WriteAt(25, 1, std::string(80, '#'), 0x1E);
    ui::ShowError("VLM001  Procedure cancelled!");
    EXPECT_EQ(ScreenText(25, 1, 30), "\xDDVLM001  Procedure cancelled!\xDE");
    EXPECT_EQ(ScreenText(25, 31, 30), std::string(30, ' '));
    EXPECT_EQ(ScreenText(25, 61, 1), "#");
    EXPECT_EQ(scenario.CountSounds(platform::SoundKind::ErrorBeep), 1);

    ui::ShowError(std::string(70, 'm'));
    // 64 characters and two edges reach column 66, past the blanked part, and column 67 still
    // holds its #.
    EXPECT_EQ(ScreenText(25, 1, 66), "\xDD" + std::string(64, 'm') + "\xDE");
    EXPECT_EQ(ScreenText(25, 67, 1), "#");
}

// A present hands the platform the screen as it stands, a screen put back
// from the save stack and a platform that has shown nothing yet included;
// what differs from what the terminal shows is the terminal's to find
// (terminal_display_test).
TEST_F(ScreenTest, APresentShowsTheScreenAsItStands) {
    auto& hp = scenario.Platform();
    ui::WriteAt(3, 3, "A", 0x1F);
    ui::WriteAt(7, 75, "over the edge", 0x1F);  // runs on into row 8
    ui::PresentScreen();
    EXPECT_TRUE(hp.presented == ui::Screen);
    // Columns 75 to 80 take "over t", so the h is the first cell of row 8.
    EXPECT_EQ(hp.presented[7 * 80].ch, 'h');

    ui::PushScreen();
    ui::DrawBox(12, 10, 3, 20, 0x1E);
    ui::PresentScreen();
    // Index 11 * 80 + 9 is row 12, column 10, the top left corner of the box.
    EXPECT_EQ(hp.presented[11 * 80 + 9].ch, 0xDA);
    ui::PopScreen();
    ui::PresentScreen();
    EXPECT_TRUE(hp.presented == ui::Screen);
    EXPECT_EQ(hp.presented[11 * 80 + 9].ch, ' ');

    platform::Headless other(scenario.Dir());
    platform::Use(&other);
    ui::PresentScreen();
    // The first platform is put back before the local one goes out of scope, so no pointer to a
    // destroyed object stays in use.
    platform::Use(&hp);
    EXPECT_TRUE(other.presented == ui::Screen);
}

TEST_F(ScreenTest, DerivedAttributesOfTheStartUpColours) {
    EXPECT_EQ(ui::StandardAttr, 0x1F);
    EXPECT_EQ(ui::HighlightAttr, 0x1E);
    EXPECT_EQ(ui::WindowAttr, 0x13);
    EXPECT_EQ(ui::TitleAttr, 0x1B);
    // The high digit is the background and the low one the text: 0x71 is the standard pair 0x1F
    // turned round to colour 1 on 7.
    EXPECT_EQ(ui::InverseAttr, 0x71);
    EXPECT_EQ(ui::StatusAttr, 15);
}

TEST(TextTest, FillAndPad) {
    EXPECT_EQ(store::FillString('x', 0), "");
    EXPECT_EQ(store::FillString('x', -3), "");
    // Lengths are capped at 255, and counts of zero or less give an empty text.
    EXPECT_EQ(store::FillString('x', 300).size(), 255u);
    EXPECT_EQ(store::PadRight("abc", 5), "abc  ");
    EXPECT_EQ(store::PadRight("abcdef", 3), "abc");
    EXPECT_EQ(store::PadRight("", 0), "");
}

TEST(TextTest, NumbersToTextAndBack) {
    EXPECT_EQ(store::IntToText(0), "0");
    EXPECT_EQ(store::IntToText(-15), "-15");
    EXPECT_EQ(store::IntToText(-32768), "-32768");
    EXPECT_EQ(store::IntToText(32767), "32767");
    EXPECT_EQ(store::RightAligned(7, 3), "  7");
    EXPECT_EQ(store::RightAligned(-16, 3), "-16");
    EXPECT_EQ(store::RightAligned(1234, 3), "1234");  // never cut
    EXPECT_EQ(store::RightAligned(0, 0), "0");
    EXPECT_EQ(store::RightAligned(5, -2), "5");
    // Wide fields.
    EXPECT_EQ(store::RightAligned(-32768, 30), std::string(24, ' ') + "-32768");
    EXPECT_EQ(store::RightAligned(9, 24), std::string(23, ' ') + "9");
    EXPECT_EQ(store::RightAligned(42, 5), "   42");
    // Leading blanks and one sign are accepted. Trailing blanks, letters, a lone sign and values
    // outside -32768 to 32767 give 0, so a result of 0 does not tell a real zero from an
    // unreadable text.
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"  42", 42}, {"-7", -7}, {"+9", 9}, {"", 0}, {"   ", 0}, {"42 ", 0}, {"4a", 0}, {"-", 0},
                 {"32767", 32767}, {"-32768", -32768}, {"32768", 0}, {"1234567890123", 0}};
    for (const auto& c : cases) EXPECT_EQ(store::TextToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextTest, UpperTextChangesOnlyPlainLetters) {
    EXPECT_EQ(store::UpperText("az-09\x82\x94Z"), "AZ-09\x82\x94Z");
    // The result is cut at 80 characters.
    EXPECT_EQ(store::UpperText(std::string(90, 'a')).size(), 80u);
}

}  // namespace
