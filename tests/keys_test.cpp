// The key wait: clock texts, indicators, the screen saver and the hot key.
#include <gtest/gtest.h>

#include "harness/scenario.h"
#include "ui/editor.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

class KeysTest : public ::testing::Test {
protected:
    test::Scenario scenario;
    // Refers into scenario, so it has to be declared after it: members are initialised in the
    // order of declaration.
    platform::Headless& hp = scenario.Platform();
    void SetUp() override {
        test::StartUi();
    }
    // Leaves the seconds and the date as they are.
    void At(int hour, int minute) {
        hp.clock.hour = hour;
        hp.clock.minute = minute;
    }
};

// The text has a fixed width of 8: the hour is padded to two places and a blank follows. Hour 0
// shows as 12 am and hour 12 as 12 pm.
TEST_F(KeysTest, TimeText) {
    struct Case {
        int hour, minute;
        const char* text;
    } cases[] = {{0, 5, "12:05am "}, {12, 0, "12:00pm "}, {13, 7, " 1:07pm "}, {9, 5, " 9:05am "},
                 {23, 59, "11:59pm "}, {10, 30, "10:30am "}};
    for (const auto& c : cases) {
        At(c.hour, c.minute);
        EXPECT_EQ(ui::TimeText(), c.text);
        // TimeText also stores the minute of the day, so 13:07 gives 13 * 60 + 7 = 787.
        EXPECT_EQ(ui::MinuteOfDay, c.hour * 60 + c.minute);
    }
}

TEST_F(KeysTest, DateTextIsThirtyCharacters) {
    // The first four numbers are the weekday with Sunday as 0, the day, the month and the year.
    // Both dates must come out at 30 characters, padded on the right, because the top line gives
    // them a fixed field.
    hp.clock = {3, 1, 9, 2027, 0, 0, 0};
    EXPECT_EQ(ui::DateText(), "Wednesday, September 1, 2027  ");
    hp.clock = {0, 13, 12, 2026, 0, 0, 0};
    EXPECT_EQ(ui::DateText(), "Sunday, December 13, 2026     ");
}

TEST_F(KeysTest, TopLineLayout) {
    At(9, 5);
    ui::DrawTopLine(std::string(30, 'T'));
    // Offsets in the string are one less than the screen columns. The parts checked add up to the
    // full row: 1 + 30 + 5 + 8 + 5 + 31 = 80.
    std::string row = ui::ScreenText(1);
    EXPECT_EQ(row.substr(0, 1), " ");
    EXPECT_EQ(row.substr(1, 30), ui::DateText());
    EXPECT_EQ(row.substr(31, 5), "     ");
    EXPECT_EQ(row.substr(36, 8), " 9:05am ");
    EXPECT_EQ(row.substr(44, 5), "     ");
    EXPECT_EQ(row.substr(49, 31), std::string(30, 'T') + " ");
    ui::DrawTopLine("VLM 1.26");
    // A short title is set to the right: its 8 characters stand in columns 72 to 79, with column
    // 80 blank.
    EXPECT_EQ(ui::ScreenText(1, 70, 11), "  VLM 1.26 ");
    EXPECT_EQ(ui::Screen[0].attr, ui::InverseAttr);
}

TEST_F(KeysTest, KeyTypedAheadIsReturnedWithoutAClockRefresh) {
    scenario.Keys("Esc");
    ui::WaitKey();
    EXPECT_EQ(ui::LastKey, 27);
    EXPECT_TRUE(ui::Cancelled);
    // The date would begin here. It is still blank and nothing has been presented, so the waiting
    // key was returned before any pass of the wait.
    EXPECT_EQ(ui::ScreenText(1, 2, 6), "      ");
    EXPECT_EQ(hp.presentCount, 0);
}

// The three keys are read in one go to show that each wait sets both flags anew: Home clears
// Cancelled, and the letter clears IsExtendedKey.
TEST_F(KeysTest, CancelledByEscAndCtrlCButNeverByAnExtendedKey) {
    scenario.Keys("CtrlC Home a");
    ui::WaitKey();
    EXPECT_TRUE(ui::Cancelled);
    ui::WaitKey();
    EXPECT_FALSE(ui::Cancelled);
    EXPECT_TRUE(ui::IsExtendedKey);
    EXPECT_EQ(ui::LastKey, ui::key::Home);
    ui::WaitKey();
    EXPECT_FALSE(ui::IsExtendedKey);
    EXPECT_EQ(ui::LastKey, 'a');
}

TEST_F(KeysTest, WaitingShowsTheClockAndIndicators) {
    At(10, 0);
    hp.shift = 0x40 | 0x20;  // Caps Lock and Num Lock on
    // The wait of a second makes the loop go through a pass. With the key alone it would be
    // returned at once and the clock never drawn.
    scenario.Wait(1).Keys("x");
    ui::WaitKey();
    EXPECT_EQ(ui::ScreenText(1, 37, 8), "10:00am ");
    // From column 56 come 10 blanks, Cap in columns 66 to 70, Num in 71 to 75 and 5 blanks. The
    // literal is split after \xDD because the C of Cap would otherwise be read as another hex
    // digit.
    EXPECT_EQ(ui::ScreenText(25, 56, 25), "          \xDD" "Cap\xDE\xDDNum\xDE     ");
}

// The clock and the indicators are kept as cells between passes: new
// colours show in them at the next pass, as does a top line written over.
TEST_F(KeysTest, TheClockAndIndicatorsTakeNewColoursAndComeBackOverWrites) {
    At(10, 0);
    hp.shift = 0x40;
    scenario.Wait(1).Keys("x");
    ui::WaitKey();
    // The colours are globals, so they are put back at the end for the tests that follow.
    std::uint8_t inverse = ui::InverseAttr, status = ui::StatusAttr;
    ui::InverseAttr = 0x4F;
    ui::StatusAttr = 0x2E;
    // Damages the date without telling the key wait, which has to draw it again although its text
    // has not changed.
    ui::WriteAt(1, 2, "over the date", 0x07);
    scenario.Wait(1).Keys("x");
    ui::WaitKey();
    EXPECT_TRUE(scenario.Shows(1, 37, "10:00am ", 0x4F));
    EXPECT_TRUE(scenario.Shows(1, 2, ui::DateText(), 0x4F));
    EXPECT_TRUE(scenario.Shows(25, 66, "\xDD" "Cap\xDE", 0x4F));
    EXPECT_TRUE(scenario.Shows(25, 56, "          ", 0x2E));
    ui::InverseAttr = inverse;
    ui::StatusAttr = status;
}

// Cap shows when exactly one of Caps Lock (0x40) and Shift is on. The two Shift bits, 0x01 and
// 0x02, count as one: 0x03 shows it, 0x43 does not. 0x08 is neither and has no effect.
TEST_F(KeysTest, CapIndicatorFollowsShiftAgainstCapsLock) {
    struct Case {
        int flags;
        bool cap;
    } cases[] = {{0x00, false}, {0x40, true}, {0x01, true}, {0x02, true}, {0x03, true},
                 {0x43, false}, {0x41, false}, {0x08, false}};
    for (const auto& c : cases) {
        hp.shift = static_cast<platform::ShiftFlags>(c.flags);
        scenario.Wait(1).Keys("x");
        ui::WaitKey();
        // Compares two truth values, so an indicator shown when it should be off fails as well.
        EXPECT_EQ(ui::ScreenText(25, 66, 5) == "\xDD" "Cap\xDE", c.cap) << c.flags;
    }
}

TEST_F(KeysTest, ErrorMessageIsClearedByTheNextKey) {
    ui::ShowError("VLM001  Procedure cancelled!");
    scenario.Keys("x");
    ui::WaitKey();
    EXPECT_FALSE(ui::ErrorShowing);
    EXPECT_EQ(ui::ScreenText(25, 1, 60), std::string(60, ' '));
}

TEST_F(KeysTest, ScreenSaverBlanksAfterTheIdleMinutesAndSwallowsTheKey) {
    ui::WriteAt(10, 10, "menu", 0x1E);
    ui::ScreenSaveMinutes = 1;
    hp.clock.hour = 10, hp.clock.minute = 0, hp.clock.second = 30;
    // 10:01:59 is still shown; the pass at 10:02:00 blanks.
    scenario.Wait(89).Wait(1).Wait(1).Keys("a b");
    ui::WaitKey();
    EXPECT_EQ(ui::LastKey, 'b');  // 'a' only ended the screen saver
    // Cells count from 0, so this is row 10, column 10. Since b was already waiting, WaitKey
    // returned it without presenting again; the platform still holds the blank screen while
    // ui::Screen has the menu back.
    EXPECT_EQ(hp.presented[9 * 80 + 9].ch, ' ');  // the last screen shown was blank
    EXPECT_EQ(hp.presented[9 * 80 + 9].attr, 0x0E);
    EXPECT_EQ(ui::ScreenText(10, 10, 4), "menu");
    EXPECT_EQ(ui::ScreenText(25, 1, 80), std::string(80, ' '));
    EXPECT_EQ(hp.border, 1);
    EXPECT_TRUE(ui::ScreenSaveStack.empty());
}

TEST_F(KeysTest, ScreenSaverWaitsUntilTheMinuteAfterTheLimit) {
    ui::WriteAt(10, 10, "menu", 0x1E);
    ui::ScreenSaveMinutes = 1;
    hp.clock.hour = 10, hp.clock.minute = 0, hp.clock.second = 30;
    scenario.Wait(89);
    // With no key left in the script the wait can end only by this exception.
    EXPECT_THROW(ui::WaitKey(), platform::ScriptEnded);
    EXPECT_EQ(hp.presented[9 * 80 + 9].ch, 'm');
}

TEST_F(KeysTest, ScreenSaverNeverRunsAcrossMidnightOrWhenOff) {
    ui::WriteAt(10, 10, "menu", 0x1E);
    ui::ScreenSaveMinutes = 1;
    At(23, 59);
    // An hour from 23:59 takes the minute of the day from 1439 down to 59. That is less than at
    // the start, so it does not count as idle time.
    scenario.Wait(3600);
    EXPECT_THROW(ui::WaitKey(), platform::ScriptEnded);
    EXPECT_EQ(hp.presented[9 * 80 + 9].ch, 'm');
    // This wait crosses no midnight, so only the limit of 0 keeps the saver from starting.
    ui::ScreenSaveMinutes = 0;
    scenario.Wait(7200);
    EXPECT_THROW(ui::WaitKey(), platform::ScriptEnded);
    EXPECT_EQ(hp.presented[9 * 80 + 9].ch, 'm');
}

// Globals, because the handler is a plain function without arguments and has no other way to
// report to the test.
int handlerCalls = 0;
std::uint8_t keyInHandler = 0;
void TestHandler() {
    ++handlerCalls;
    // The handler changes the screen and the edit text on purpose; unless both differ from before,
    // the test could not tell that they are restored.
    ui::WriteAt(5, 5, "HELP", 0x70);
    ui::EditResult = "changed";
    ui::WaitKey();
    keyInHandler = ui::LastKey;
}

TEST_F(KeysTest, HotKeyRunsTheHandlerAndRestoresScreenAndEditText) {
    handlerCalls = 0;
    ui::HotKey = ui::key::F1;
    ui::HotKeyHandler = TestHandler;
    ui::EditResult = "typed";
    ui::WriteAt(5, 5, "menu", 0x1E);
    // The first F1 starts the handler, the second is read by the WaitKey inside it, and Down is
    // what the outer wait returns. If the hot key stayed active inside, the handler would be
    // called twice.
    scenario.Keys("F1 F1 Down");
    ui::WaitKey();
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(keyInHandler, ui::key::F1);  // F1 inside the handler is an ordinary key
    EXPECT_EQ(ui::LastKey, ui::key::Down);
    EXPECT_EQ(ui::ScreenText(5, 5, 4), "menu");
    EXPECT_EQ(ui::EditResult, "typed");
    EXPECT_EQ(ui::EditExitCode, ui::EditExit::Editing);
    EXPECT_EQ(ui::HotKey, ui::key::F1);
    EXPECT_TRUE(ui::ScreenSaveStack.empty());
}

TEST_F(KeysTest, WithoutAHandlerF1IsAnOrdinaryKey) {
    ui::HotKey = ui::key::F1;
    scenario.Keys("F1");
    ui::WaitKey();
    EXPECT_TRUE(ui::IsExtendedKey);
    EXPECT_EQ(ui::LastKey, ui::key::F1);
}

// A poll does not wait: with no key there it returns false and LastKey is 0. Each call takes one
// key, so x is used up by the second call and Esc is found by the third.
TEST_F(KeysTest, PollEscape) {
    EXPECT_FALSE(ui::PollEscape());
    EXPECT_EQ(ui::LastKey, 0);
    scenario.Keys("x Esc");
    EXPECT_FALSE(ui::PollEscape());
    EXPECT_EQ(ui::LastKey, 'x');
    EXPECT_TRUE(ui::PollEscape());
    // Unlike WaitKey with a key typed ahead, polling does draw the clock.
    EXPECT_EQ(ui::ScreenText(1, 37, 8), "10:00am ");
}

}  // namespace
