// The list menu: its two boxes, the keys of both, and leaving it.
#include <gtest/gtest.h>

#include "browser/browser.h"
#include "harness/scenario.h"
#include "harness/tree.h"
#include "reports/listmenu.h"
#include "reports/output.h"
#include "shell/shell.h"
#include "store/family.h"
#include "store/records.h"
#include "store/text.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

using reports::ReportChoice;

// Works on the list menu without the main loop: SetUp puts the global state into the shape the
// browser would leave, and Open plays the part of the loop.
class ListMenuTest : public ::testing::Test {
protected:
    test::Scenario scenario;
    platform::Headless& hp = scenario.Platform();
    std::array<platform::Cell, platform::ScreenCells> browserScreen{};

    void SetUp() override {
        test::StartUi();
        // The record table must be there before any slot is written; TearDown releases it.
        store::AllocateRecordTable();
        store::CurrentTree = 1;
        store::FamilyIndex[1] = "Test family";
        // One married man with one child.
        store::WriteSlot(1, "1Smith\xF6\xF6John\xF6\xF6M\xF6\xF6\xF6\xF6\xF6\xF6\xF6" "2\xF6");
        // Each \xF6 ends a field. The couple has husband 1, no wife, and child 3 in field 8;
        // John's spouse link in field 12 is 2, and Tom's father in field 11 is 1. The literals are
        // split before a digit that would otherwise join the hex escape.
        store::WriteSlot(2, "21\xF6\xF6\xF6\xF6\xF6\xF6\xF6" "3\xF6");
        store::WriteSlot(3, "1Smith\xF6\xF6Tom\xF6\xF6M\xF6\xF6\xF6\xF6\xF6\xF6" "1\xF6");
        browser::TopPerson = 1, browser::CurrentCouple = 2, browser::CursorPointer = 0;
        // The buffers have to match the browser position set above, since the reports must leave
        // these same records in them.
        store::LoadPerson(1);
        store::LoadCouple(2);
        shell::ScreenMode = shell::Mode::Browser;
        // Each row has a letter of its own, from C on row 2 to Y on row 24, so a row restored to
        // the wrong place shows up.
        for (int row = 2; row <= 24; ++row) ui::WriteAt(row, 1, std::string(80, static_cast<char>('A' + row)), 0x1E);
        browserScreen = ui::Screen;
    }
    void TearDown() override { store::ReleaseRecordTable(); }

    // Opens the menu and hands it keys as the main loop would, while it is
    // open; the screen is presented before the last key, if one is given.
    void Open(const std::string& keys, const std::string& last = "") {
        // Sounds and printed text are cleared after the menu opens, so the checks see only what
        // the keys of this call caused.
        reports::ShowListMenu();
        hp.sounds.clear();
        hp.printed.clear();
        scenario.Keys(keys);
        // The wait makes the program present its screen while it stands at the pause or the
        // question, which keeps the report in hp.presented after the browser is back.
        if (!last.empty()) scenario.Wait(1).Keys(last);
        // Stops at an empty script because WaitKey would then throw. A report started by ListKey
        // reads its own keys from the same script, so one round can use up several.
        while (!hp.ScriptEmpty() && shell::ScreenMode == shell::Mode::ListMenu) {
            ui::WaitKey();
            reports::ListKey();
        }
    }
    bool Highlighted(int row, int col, const std::string& text) const {
        return scenario.Shows(row, col, text, ui::InverseAttr);
    }
    int Chirps() const { return scenario.CountSounds(platform::SoundKind::Chirp); }
};

TEST_F(ListMenuTest, OpeningDrawsTheFirstBox) {
    Open("");
    EXPECT_EQ(shell::ScreenMode, shell::Mode::ListMenu);
    EXPECT_EQ(reports::ReportKind, ReportChoice::Choosing);
    // This is the browser screen, kept to be put back on closing.
    EXPECT_EQ(ui::ScreenSaveStack.size(), 1u);
    EXPECT_TRUE(scenario.Shows(8, 30, "\xDB" + std::string(20, '\xDF') + "\xDB", ui::HighlightAttr));
    EXPECT_TRUE(scenario.Shows(9, 39, "LIST", ui::WindowAttr));
    EXPECT_TRUE(scenario.Shows(10, 31, std::string(20, '\xCD'), ui::HighlightAttr));
    EXPECT_TRUE(Highlighted(11, 32, "Highlighted person"));
    EXPECT_TRUE(scenario.Shows(12, 32, "Report all records", ui::StandardAttr));
    EXPECT_TRUE(scenario.Shows(13, 32, "Descendents report", ui::StandardAttr));
    EXPECT_TRUE(scenario.Shows(14, 30, "\xDB" + std::string(20, '\xDC') + "\xDB", ui::HighlightAttr));

    // Opened again over the menu still showing. Choosing a report turns the bottom edge on row 14
    // into a rule and moves the edge down to row 18.
    Open("R");
    EXPECT_TRUE(scenario.Shows(14, 31, std::string(20, '\xCD'), ui::HighlightAttr));
    EXPECT_TRUE(scenario.Shows(15, 39, "[to]", ui::TitleAttr));
    EXPECT_TRUE(Highlighted(16, 38, "Screen"));
    EXPECT_TRUE(scenario.Shows(17, 38, "Printer", ui::StandardAttr));
    EXPECT_TRUE(scenario.Shows(18, 30, "\xDB" + std::string(20, '\xDC') + "\xDB", ui::HighlightAttr));
    EXPECT_TRUE(Highlighted(12, 32, "Report all records"));  // the choice stays marked
}

TEST_F(ListMenuTest, KeysMoveAndChoose) {
    // The first box has 3 items and the second 2, and the highlight starts at 1 again in the
    // second: "Down Down Down" goes 2, 3, 1, while "d Down Down" goes 2, 1. In the first box S
    // acts as H and P as R. Extended keys must not be taken for the letters that share their
    // codes, and Ctrl-C only chirps.
    struct Case {
        const char* keys;
        ReportChoice kind;
        int choice;
        int chirps;
    } cases[] = {
        {"Up", ReportChoice::Choosing, 3, 0},          // Up is scan 72, the code of H
        {"Down Down Down", ReportChoice::Choosing, 1, 0},
        {"Down", ReportChoice::Choosing, 2, 0},        // Down is scan 80, the code of P
        {"End", ReportChoice::Choosing, 3, 0},
        {"End Home", ReportChoice::Choosing, 1, 0},
        {"Bksp", ReportChoice::Choosing, 3, 0},
        {"Space Space", ReportChoice::Choosing, 3, 0},
        {"F10 x CtrlC Tab", ReportChoice::Choosing, 1, 4},  // F10 is scan 68, the code of D
        {"h", ReportChoice::HighlightedPerson, 1, 0},
        {"S", ReportChoice::HighlightedPerson, 1, 0},
        {"r", ReportChoice::AllRecords, 1, 0},
        {"P", ReportChoice::AllRecords, 1, 0},
        {"d", ReportChoice::Descendants, 1, 0},
        {"End Enter", ReportChoice::Descendants, 1, 0},
        {"d Up", ReportChoice::Descendants, 2, 0},
        {"d End", ReportChoice::Descendants, 2, 0},
        {"d Down Down", ReportChoice::Descendants, 1, 0},
        {"d Bksp F10", ReportChoice::Descendants, 2, 1},
    };
    for (const auto& c : cases) {
        Open(c.keys);
        EXPECT_EQ(reports::ReportKind, c.kind) << c.keys;
        EXPECT_EQ(reports::ListChoice, c.choice) << c.keys;
        EXPECT_EQ(Chirps(), c.chirps) << c.keys;
        EXPECT_EQ(shell::ScreenMode, shell::Mode::ListMenu) << c.keys;
        // These keys leave the menu open, so its saved screen is dropped by hand before the next
        // one is opened.
        ui::ScreenSaveStack.clear();
    }
}

TEST_F(ListMenuTest, EscInEitherBoxClosesTheWholeMenu) {
    // From the second box Esc must not merely step back to the first, so both ways of reaching it
    // are tried, by letter and by Enter.
    for (const char* keys : {"Esc", "H Esc", "Down Down Enter Esc"}) {
        Open(keys);
        EXPECT_EQ(shell::ScreenMode, shell::Mode::Browser) << keys;
        EXPECT_EQ(scenario.Message(), "VLM001  Procedure cancelled!") << keys;
        // Only rows 1 to 24 are compared, as row 25 now holds the message.
        EXPECT_TRUE(std::equal(ui::Screen.begin(), ui::Screen.begin() + 24 * 80, browserScreen.begin())) << keys;
        EXPECT_TRUE(ui::ScreenSaveStack.empty());
        EXPECT_EQ(hp.printed, "");
    }
}

TEST_F(ListMenuTest, DestinationRunsTheReport) {
    // last is the key read after the menu's own keys: it ends the pause on the screen or answers
    // the question before printing. ran is false where N or Esc turns the printing down.
    struct Case {
        const char* keys;
        const char* last;
        bool printer;
        bool ran;
        const char* firstLine;
    } cases[] = {
        {"H S", "x", false, true, "[1]       John Smith"},  // x ends the pause after the block
        {"H D", "x", false, true, "[1]       John Smith"},  // D wraps to Screen
        {"D Enter", "x", false, true, "1  John Smith"},
        {"R Down Enter", "Y", true, true, "[1]       John Smith"},
        {"R r", "Y", true, true, "[1]       John Smith"},
        {"H P", "N", true, false, ""},
        {"D p", "Esc", true, false, ""},
    };
    for (const auto& c : cases) {
        Open(c.keys, c.last);
        // The last key has to be used up by the report or its question; left over, it would reach
        // the browser.
        EXPECT_TRUE(hp.ScriptEmpty()) << c.keys;
        EXPECT_EQ(reports::ReportToPrinter, c.printer) << c.keys;
        // Done marks a report that went through, so a cancelled one must keep its kind.
        EXPECT_EQ(reports::ReportKind == ReportChoice::Done, c.ran) << c.keys;
        EXPECT_EQ(scenario.Message(), c.ran ? "" : "VLM001  Procedure cancelled!") << c.keys;
        EXPECT_EQ(shell::ScreenMode, shell::Mode::Browser) << c.keys;
        EXPECT_TRUE(std::equal(ui::Screen.begin(), ui::Screen.begin() + 24 * 80, browserScreen.begin())) << c.keys;
        if (!c.ran) {
            EXPECT_EQ(hp.printed, "") << c.keys;
        } else if (c.printer) {
            // The listing has to follow a blank line, and other text may stand before that.
            EXPECT_NE(hp.printed.find(std::string("\r\n\r\n") + c.firstLine), std::string::npos) << c.keys;
        } else {
            EXPECT_EQ(hp.printed, "") << c.keys;
            std::string row2;
            // Row 2 begins at cell 80. It is read from the presented screen because ui::Screen
            // already shows the browser again.
            for (int col = 0; col < 80; ++col) row2 += static_cast<char>(hp.presented[static_cast<std::size_t>(80 + col)].ch);
            // rfind from position 0 can match only at the start, so this asks whether the row
            // begins with the text.
            EXPECT_EQ(row2.rfind(c.firstLine, 0), 0u) << c.keys << ": " << row2;
        }
        // Reports load other records into these shared buffers, while the browser relies on
        // finding its own person and couple there afterwards.
        EXPECT_EQ(store::PersonBuffer.FirstName, "John");
        EXPECT_EQ(store::CoupleBuffer.Children[0], "3");
    }
}

// The whole program: F9 on the browser, a report, and the browser after it.
class ListMenuScenario : public ::testing::Test {
protected:
    test::Tree tree;
    void SetUp() override {
        // The slots follow the order of the calls: John 1, Mary 2, their couple 3, Tom 4, Sue 5.
        // In the last line Eve gets 6 and her couple 7 before Kid is added as 8.
        int john = tree.Person("Smith", "John");
        int mary = tree.Person("Smith", "Mary", 'F');
        int couple = tree.Couple(john, mary, "1925");
        int tom = tree.Child(couple, "Smith", "Tom");
        tree.Child(couple, "Smith", "Sue", 'F');
        tree.Child(tree.Couple(tom, tree.Person("Green", "Eve", 'F')), "Smith", "Kid");
    }
    // Retrieves tree 1, opens the browser and puts the cursor on Tom.
    test::Scenario& Browse(test::Scenario& s) {
        tree.WriteTo(s);
        // Down goes from John to his first child, Tom, which is slot 4.
        s.Keys("R Enter W Down");
        return s;
    }
};

TEST_F(ListMenuScenario, TheBrowserComesBackAsItWas) {
    test::Scenario before;
    // This run without a report is the model for the others. Screen and buffers are copied because
    // every later run overwrites the globals.
    Browse(before).Run();
    auto screen = ui::Screen;
    store::Person person = store::PersonBuffer;
    store::Couple couple = store::CoupleBuffer;
    ASSERT_EQ(browser::PersonAtCursor(), 4);

    struct Case {
        const char* keys;
        bool cancelled;
    } cases[] = {
        {"F9 D S x", false},  // x ends the pause after the listing
        {"F9 H Enter x", false},
        {"F9 R P Y", false},
        {"F9 D P N", true},
        {"F9 R Esc", true},
    };
    for (const auto& c : cases) {
        test::Scenario s;
        Browse(s).Keys(c.keys).Run();
        EXPECT_EQ(shell::ScreenMode, shell::Mode::Browser) << c.keys;
        EXPECT_TRUE(std::equal(ui::Screen.begin(), ui::Screen.begin() + 24 * 80, screen.begin())) << c.keys;
        EXPECT_EQ(s.Message(), c.cancelled ? "VLM001  Procedure cancelled!" : "") << c.keys;
        // After a cancelled report row 25 carries the message and would not match.
        if (!c.cancelled) {
            EXPECT_TRUE(std::equal(ui::Screen.begin() + 24 * 80, ui::Screen.end(), screen.begin() + 24 * 80)) << c.keys;
        }
        const std::string& printed = s.Platform().printed;
        // Both sides are truth values: printed text ending in a form feed is demanded of the one
        // script that prints and ruled out for the rest.
        EXPECT_EQ(!printed.empty() && printed.back() == '\f', std::string(c.keys) == "F9 R P Y") << c.keys;
        EXPECT_EQ(store::PersonBuffer, person) << c.keys;
        EXPECT_EQ(store::CoupleBuffer, couple) << c.keys;
        EXPECT_EQ(browser::PersonAtCursor(), 4) << c.keys;
        EXPECT_TRUE(ui::ScreenSaveStack.empty()) << c.keys;
    }

    // The listing itself, at its pause.
    test::Scenario s;
    // Without the key that ends the pause the run stops there, so ui::Screen still holds the
    // listing.
    Browse(s).Keys("F9 D S").Run();
    // The listing starts from the person at the cursor, so John is not in it. The number is the
    // generation, a star marks the spouse, and Kid in generation 2 is indented two more places.
    // Padding to 80 also checks that nothing of the browser is left on the row.
    EXPECT_EQ(ui::ScreenText(2), store::PadRight("1  Tom Smith", 80));
    EXPECT_EQ(ui::ScreenText(3), store::PadRight("1 *Eve Green", 80));
    EXPECT_EQ(ui::ScreenText(4), store::PadRight("2    Kid Smith", 80));
    EXPECT_EQ(ui::ScreenText(5), store::PadRight("[END]  Descendents of Tom Smith", 80));
}

}  // namespace
