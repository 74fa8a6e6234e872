// The main menu, start-up and shutdown, as whole-program scenarios.
#include <gtest/gtest.h>

#include "harness/scenario.h"
#include "shell/shell.h"
#include "ui/screen.h"

namespace {

using platform::SoundKind;

constexpr int Inverse = 0x71, Standard = 0x1F;

// Row and column of each main-menu item.
constexpr int ItemRow[] = {0, 6, 7, 9, 10, 11, 13, 14};
// Entry 0 is a filler, so that items 1 to 7 can be used as indexes and compared directly with
// MainMenuChoice.
constexpr int ItemCol[] = {0, 25, 29, 28, 29, 28, 31, 33};

// Returns the highlighted item, 0 if there is none, or -1 if there is more than one, so a bar left
// behind on an old item fails too. Only the first cell of each item is looked at.
int Highlighted(const test::Scenario& s) {
    int found = 0;
    for (int i = 1; i <= 7; ++i)
        if (s.Attr(ItemRow[i], ItemCol[i]) == Inverse) found = found ? -1 : i;
    return found;
}

TEST(MainMenu, FirstScreen) {
    test::Scenario s;
    // -1 means that the script ran out while the program was still waiting for a key.
    EXPECT_EQ(s.Run(), -1);
    EXPECT_TRUE(s.Shows(1, 72, "VLM 1.26 ", Inverse));
    EXPECT_TRUE(s.Shows(4, 30, "VELMORA (TM) Main Menu", 0x1E));
    EXPECT_TRUE(s.Shows(6, 25, "Retrieve an existing family tree", Inverse));
    EXPECT_TRUE(s.Shows(14, 33, "End VELMORA (TM)", Standard));
    EXPECT_TRUE(s.Shows(19, 32, "CURRENT FAMILY TREE", 0x1E));
    EXPECT_TRUE(s.Shows(21, 38, "[none]", Standard));
    EXPECT_TRUE(s.Shows(2, 1, std::string(80, '\xB0'), 0x1F));
    EXPECT_TRUE(s.Shows(16, 7, std::string(64, '\xB0'), 0x17));
    EXPECT_TRUE(s.Shows(23, 7, std::string(64, '\xB0'), 0x17));
    EXPECT_TRUE(s.Shows(25, 26, "(C) 2026 The VELMORA authors", 0x1F));
    EXPECT_EQ(s.Platform().border, 1);
}

TEST(MainMenu, MakersNoticeGoesAtTheFirstKey) {
    test::Scenario s;
    s.Keys("#200");  // a key without a meaning
    s.Run();
    EXPECT_EQ(s.Text(25, 26, 28), std::string(28, ' '));
    // A key without a meaning still chirps, so the notice going away is apart from what the key
    // does.
    EXPECT_EQ(s.CountSounds(SoundKind::Chirp), 1);
}

// Each case starts a new scenario with the highlight on item 1. Bksp moves like Up and Space like
// Down; "End Up Up" goes 7, 6, 5.
TEST(MainMenu, MovingTheHighlightWraps) {
    struct Case {
        const char* keys;
        int item;
    } cases[] = {{"Up", 7},         {"Down", 2},       {"Bksp", 7},          {"End Down", 1},
                 {"End Space", 1},  {"End Home", 1},   {"Down Down Up", 2}, {"End Up Up", 5}};
    for (const auto& c : cases) {
        test::Scenario s;
        s.Keys(c.keys).Run();
        EXPECT_EQ(Highlighted(s), c.item) << c.keys;
        EXPECT_EQ(shell::MainMenuChoice, c.item) << c.keys;
        EXPECT_EQ(s.CountSounds(SoundKind::Chirp), 0) << c.keys;
    }
}

TEST(MainMenu, LettersInEitherCaseMoveTheHighlightToTheirItem) {
    struct Case {
        const char* keys;
        int item;
    } cases[] = {{"s", 4}, {"S", 4}, {"d", 5}, {"w", 3}};
    for (const auto& c : cases) {
        test::Scenario s;
        s.Keys(c.keys).Run();
        EXPECT_EQ(Highlighted(s), c.item) << c.keys;
    }
}

TEST(MainMenu, OtherKeysChirpAndChangeNothing) {
    test::Scenario s;
    // Five keys, five chirps: the digit 1 does not pick the first item, and Left is no way of
    // moving.
    s.Keys("F7 Left x 1 Tab").Run();
    EXPECT_EQ(s.CountSounds(SoundKind::Chirp), 5);
    EXPECT_EQ(Highlighted(s), 1);
}

TEST(MainMenu, EscOrEEndsAtOnceWithoutChanges) {
    for (const char* keys : {"Esc", "e", "E", "End Enter"}) {
        test::Scenario s;
        // 0 is the result of a program that ended by itself. "End Enter" gets there by choosing
        // the last item.
        EXPECT_EQ(s.Keys(keys).Run(), 0) << keys;
        EXPECT_TRUE(s.Ended());
    }
}

TEST(MainMenu, ShutdownLeavesRows18To25BlankAndANormalCursor) {
    test::Scenario s;
    s.Keys("Esc").Run();
    // Only the lower part is cleared. The menu above stays on the screen, with its last item
    // highlighted, and the cursor is left at the start of the blank part.
    for (int row = 18; row <= 25; ++row) {
        EXPECT_EQ(s.Row(row), std::string(80, ' ')) << row;
        EXPECT_EQ(s.Attr(row, 1), 0x0F) << row;
    }
    EXPECT_TRUE(s.Shows(14, 33, "End VELMORA (TM)", Inverse));
    EXPECT_EQ(s.Platform().border, 0);
    EXPECT_EQ(s.Platform().cursorRow, 18);
    EXPECT_EQ(s.Platform().cursorCol, 1);
    EXPECT_EQ(s.Platform().cursorShape, 1);
}

TEST(MainMenu, WaitingKeepsTheClockGoing) {
    test::Scenario s;
    s.Platform().clock.hour = 13, s.Platform().clock.minute = 59, s.Platform().clock.second = 50;
    // 13:59:50 and 15 seconds make 14:00:05, just enough to cross the hour.
    s.Wait(15).Run();
    EXPECT_EQ(s.Text(1, 37, 8), " 2:00pm ");
}

// A window of 24 rows shows rows 2 to 25 and has the top line, clock going,
// in its title.
TEST(MainMenu, InAWindowOf24RowsTheTopLineIsTheTitle) {
    test::Scenario s;
    s.WindowRows(24);
    s.Platform().clock.hour = 13, s.Platform().clock.minute = 59, s.Platform().clock.second = 50;
    s.Run();
    // With the top line gone from the window everything moves up by one, so the menu heading of
    // screen row 4 is on window row 3.
    for (int row = 1; row <= 24; ++row) EXPECT_EQ(s.WindowRow(row), s.Row(row + 1)) << row;
    EXPECT_EQ(s.WindowRow(3).substr(29, 22), "VELMORA (TM) Main Menu");
    EXPECT_EQ(s.Title(), "Sunday, December 13, 2026   1:59pm   VLM 1.26");
    // The clock is not set again, so the 15 seconds count from 13:59:50 and the title has to
    // follow the change of minute.
    s.Wait(15).Run();
    EXPECT_EQ(s.Title(), "Sunday, December 13, 2026   2:00pm   VLM 1.26");
}

}  // namespace
