// The help screens: F1 over any screen, its two pages, and the screen
// underneath coming back untouched.
#include <gtest/gtest.h>

#include <array>

#include "harness/scenario.h"
#include "shell/help.h"
#include "shell/shell.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

using platform::SoundKind;
using Image = std::array<platform::Cell, platform::ScreenCells>;

// Written as numbers and not taken from ui::, so a changed colour in the program makes these tests
// fail.
constexpr int Inverse = 0x71, Standard = 0x1F, Highlight = 0x1E;

// The main menu after one key that changes nothing on it.
Image MainMenuImage() {
    // The maker's notice on row 25 goes at the first key, so a menu that has had no key at all
    // would differ from one that has been through F1. The image is returned as a copy because each
    // later run draws on the same global ui::Screen.
    test::Scenario s;
    s.Keys("#200").Run();
    return ui::Screen;
}

// Rows 2 to 24 hold a bold box in attr whose inside is blank but for the
// texts listed, each standing in its attribute.
struct Text {
    int row, col;
    std::string text;
    int attr;
};
// Builds the whole expected picture first and then compares cell by cell, so stray text or a wrong
// colour anywhere in the box fails, not only an error in the listed texts.
void ExpectPage(const test::Scenario& s, int boxAttr, const std::vector<Text>& texts) {
    Image expected{};
    // Rows and columns count from 1: row 3, column 3 is cell (3 - 1) * 80 + 3 - 1 = 162. A text
    // running past column 80 would go on into the next row.
    auto put = [&](int row, int col, const std::string& text, int attr) {
        for (std::size_t i = 0; i < text.size(); ++i)
            expected[static_cast<std::size_t>((row - 1) * 80 + col - 1) + i] = {
                static_cast<std::uint8_t>(text[i]), static_cast<std::uint8_t>(attr)};
    };
    put(2, 1, "\xDB" + std::string(78, '\xDF') + "\xDB", boxAttr);
    for (int r = 3; r <= 23; ++r) put(r, 1, "\xDB" + std::string(78, ' ') + "\xDB", boxAttr);
    put(24, 1, "\xDB" + std::string(78, '\xDC') + "\xDB", boxAttr);
    // The texts go in last, since they replace blanks of the box drawn above.
    for (const auto& t : texts) put(t.row, t.col, t.text, t.attr);
    // Rows 1 and 25 are left out, because the top line with its clock and the status line do not
    // belong to the page. The assertions leave this function at the first wrong cell, which is
    // printed as row,column; the calling test still goes on.
    for (int r = 2; r <= 24; ++r)
        for (int c = 1; c <= 80; ++c) {
            const auto& want = expected[static_cast<std::size_t>((r - 1) * 80 + c - 1)];
            // The cast matters for codes above 0x7F such as 0xDB, which would be negative in a
            // signed char but 219 in the cell.
            ASSERT_EQ(s.Text(r, c, 1)[0], static_cast<char>(want.ch)) << r << "," << c;
            ASSERT_EQ(s.Attr(r, c), want.attr) << r << "," << c;
        }
}

const std::vector<Text> ContactTexts = {
    {11, 33, "VELMORA Software", Standard},
    {12, 37, "Box 1226", Standard},
    {13, 33, "Quillstone Hollow", Standard},
    {14, 32, "Brambleshire 00000", Standard},
};

TEST(Help, F1ShowsThePageOfTheMainMenu) {
    test::Scenario s;
    s.Keys("F1").Run();
    // One listed text means that the rest of the box has to be blank in the box colour.
    ExpectPage(s, Inverse, {{3, 3, "MAIN", Standard}});
    EXPECT_TRUE(s.Shows(1, 72, "VLM 1.26", Inverse));  // the top line stays
}

TEST(Help, AnyKeyButEscGoesOnToTheContactPage) {
    // One key of each sort: a letter, Enter, an extended key, and F1 itself, which must turn the
    // page here and not open the help a second time.
    for (const char* keys : {"F1 x", "F1 Enter", "F1 Down", "F1 F1"}) {
        test::Scenario s;
        s.Keys(keys).Run();
        ExpectPage(s, Highlight, ContactTexts);
        EXPECT_EQ(s.CountSounds(SoundKind::Chirp), 0) << keys;
    }
}

TEST(Help, TheScreenUnderneathComesBackAndGetsNoneOfTheKeys) {
    // Taken before the loop, because MainMenuImage runs a scenario of its own.
    Image menu = MainMenuImage();
    // Each script would end the program or move the highlight if a key of
    // the help reached the main menu.
    for (const char* keys : {"F1 Esc", "F1 CtrlC", "F1 x Esc", "F1 Down E", "F1 F1 F1", "F1 Esc F1 x Down"}) {
        test::Scenario s;
        // Run gives -1 when the script runs out with the program still going, and 0 when the
        // program has ended.
        EXPECT_EQ(s.Keys(keys).Run(), -1) << keys;
        EXPECT_TRUE(ui::Screen == menu) << keys;
        EXPECT_EQ(shell::MainMenuChoice, 1) << keys;
        EXPECT_TRUE(s.Sounds().empty()) << keys;
        // Each screen saved on opening has to be taken off again on closing, or the stack would
        // grow with every F1.
        EXPECT_EQ(ui::ScreenSaveStack.size(), 0u) << keys;
    }
}

TEST(Help, TheClockKeepsGoingWhileTheHelpShows) {
    test::Scenario s;
    // The wait is in seconds, so one minute moves the clock from 10:00 to 10:01.
    s.Keys("F1").Wait(60).Run();
    EXPECT_EQ(s.Text(1, 37, 8), "10:01am ");
    EXPECT_TRUE(s.Shows(3, 3, "MAIN", Standard));
}

// Calls HelpPage directly for modes that would take a longer script to reach. It picks the page by
// shell::ScreenMode, so a test sets the mode first.
class HelpPageTest : public ::testing::Test {
protected:
    test::Scenario scenario;  // for its headless platform
    void SetUp() override {
        ui::ScreenStartup();
        ui::SetBackground(1);
        ui::BoxStyle = 'B';
        // 23 is the height: from row 2 the box ends on row 24, the frame that ExpectPage compares.
        ui::DrawBox(2, 1, 23, 80, ui::InverseAttr);
    }
    // The mode is a global, and the one set by a page test would otherwise stay in force for the
    // tests after it.
    void TearDown() override { shell::ScreenMode = shell::Mode::MainMenu; }
};

TEST_F(HelpPageTest, ListAndConfigurationPagesHoldOneWord) {
    shell::ScreenMode = shell::Mode::ListMenu;
    shell::HelpPage();
    ExpectPage(scenario, Inverse, {{3, 3, "LIST", Standard}});
    // Called again by hand so that the second page starts from a freshly drawn box and not from
    // the one holding LIST.
    SetUp();
    shell::ScreenMode = shell::Mode::Configuration;
    shell::HelpPage();
    ExpectPage(scenario, Inverse, {{3, 3, "CONFIG", Standard}});
}

TEST_F(HelpPageTest, BrowserKeyReference) {
    shell::ScreenMode = shell::Mode::Browser;
    shell::HelpPage();
    // 78 cells from column 2 end at column 79, just inside the two sides of the box.
    const std::string rule(78, '\xC4');
    // The blanks after short key names count: "F1 " colours three cells, as wide as "F10", and the
    // cell between name and description keeps the box colour. Losing such a blank would show no
    // different text, but the attribute check would fail.
    ExpectPage(scenario, Inverse, {
        {3, 3, "F1 ", Standard},
        {3, 7, "Display this HELP screen,", Inverse},
        {3, 41, "F2 ", Standard},
        {3, 45, "Edit person highlighted with", Inverse},
        {4, 7, "press Esc to return.", Inverse},
        {4, 45, "the cursor.", Inverse},
        {5, 3, "F3 ", Standard},
        {5, 7, "Move highlighted person to the", Inverse},
        {5, 41, "F4 ", Standard},
        {5, 45, "Add parents to person displayed", Inverse},
        {6, 7, "upper left hand corner.", Inverse},
        {6, 45, "in the upper left hand corner.", Inverse},
        {7, 3, "F5 ", Standard},
        {7, 7, "Find a person in the family tree", Inverse},
        {7, 41, "F6 ", Standard},
        {7, 45, "Add new last spouse to the person", Inverse},
        {8, 7, "with the last name you key in.", Inverse},
        {8, 45, "in the upper left hand corner.", Inverse},
        {9, 3, "F7 ", Standard},
        {9, 7, "Display detailed information", Inverse},
        {9, 41, "F8 ", Standard},
        {9, 45, "Add new last child to the couple", Inverse},
        {10, 7, "about the highlighted person.", Inverse},
        {10, 45, "displayed on the top line.", Inverse},
        {11, 3, "F9 ", Standard},
        {11, 7, "List reports to printer/screen.", Inverse},
        {11, 41, "F10", Standard},
        {11, 45, "Quit and return to the main menu.", Inverse},
        {12, 2, rule, Inverse},
        {13, 3, "\x1B\x18\x19\x1A", Standard},
        {13, 8, "Move cursor up/down thru child chain or right/left thru spouse chain.", Inverse},
        {14, 2, rule, Inverse},
        {15, 3, "Home", Standard},
        {15, 8, "Move the cursor to the person", Inverse},
        {15, 41, "PgUp", Standard},
        {15, 46, "Display the father of the person", Inverse},
        {16, 8, "in the upper left hand corner.", Inverse},
        {16, 46, "in the upper left hand corner.", Inverse},
        {17, 3, "End ", Standard},
        {17, 8, "Move cursor to the last spouse", Inverse},
        {17, 41, "PgDn", Standard},
        {17, 46, "Move cursor to the last child of", Inverse},
        {18, 8, "or last child of last spouse.", Inverse},
        {18, 46, "couple displayed on top line.", Inverse},
        {19, 3, "Ins ", Standard},
        {19, 8, "Insert a new spouse or child", Inverse},
        {19, 41, "Del ", Standard},
        {19, 46, "Delete the unmarried child", Inverse},
        {20, 8, "before the highlighted one.", Inverse},
        {20, 46, "highlighted with the cursor.", Inverse},
        {21, 2, rule, Inverse},
        {22, 3, "Ptr", Standard},
        {22, 7, "Pointer number at the bottom of the screen relates to cursor position.", Inverse},
        {23, 3, "0 = upper left corner, -1 to -16 = current spouse, 1 to 32 = current child.", Inverse},
    });
}

}  // namespace
