// The configuration: CONFIG.VLM read at start-up and written on leaving the
// Modify Configuration menu, and the menu's colour, directory and minutes
// changes, as whole-program scenarios.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "harness/scenario.h"
#include "shell/config.h"
#include "shell/shell.h"
#include "store/family.h"
#include "store/text.h"
#include "ui/editor.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

using platform::SoundKind;
using Colours = std::array<int, 5>;  // highlight, standard, window, title, background (times 16)

// Under the start-up colours an attribute is background plus foreground: 16 + 15 gives 0x1F.
// Inverse puts the low three bits of the standard colour in the high digit and the background in
// the low one: 15 & 7 = 7 and 16 / 16 = 1 give 0x71. Scenarios that change colours spell out their
// attributes instead.
constexpr int Inverse = 0x71, Standard = 0x1F;
constexpr const char* CancelledMessage = "VLM001  Procedure cancelled!";
// Each byte is a colour plus 0x80, in the order of Colours: 0x8E is 14, 0x8F is 15, 0x83 is 3,
// 0x8B is 11, and 0x90 is 16, the background already multiplied by 16.
const std::string StartColourLine = "\x8E\x8F\x83\x8B\x90";

// These are globals that outlive a scenario, so the result belongs to whichever one ran last. Call
// it before running another.
Colours Current() {
    return {ui::HighlightColor, ui::StandardColor, ui::WindowColor, ui::TitleColor, ui::BackgroundColor};
}

// Row and column of each configuration item.
constexpr int ItemRow[] = {0, 15, 16, 17, 19};
// Items are numbered from 1 as in ConfigChoice, so index 0 is a filler in both tables.
constexpr int ItemCol[] = {0, 65, 61, 60, 59};

// Finds the item drawn in the standard attribute, since the chosen one stands out by not being
// inverse. Gives 0 if there is none and -1 if there are several, so a highlight left behind by a
// move cannot pass for a valid item.
int HighlightedItem(const test::Scenario& s) {
    int found = 0;
    for (int i = 1; i <= 4; ++i)
        if (s.Attr(ItemRow[i], ItemCol[i]) == ui::StandardAttr) found = found ? -1 : i;
    return found;
}

// The DOS form of the scenario's folder without the final '\'.
std::string DosDir(const test::Scenario& s) {
    std::string dir = s.Dir();
    // Dir() ends in a separator, so the last character can go: "/tmp/x/" becomes "C:\tmp\x".
    // Callers add the final '\' themselves where they expect one.
    dir.pop_back();
    for (char& c : dir)
        if (c == '/') c = '\\';
    return "C:" + dir;
}

TEST(Config, StartWithoutAFileUsesTheStartUpSettingsAndWritesNothing) {
    test::Scenario s;
    // Opening the menu and leaving it without a change must not create the file, which the empty
    // folder below confirms.
    s.Keys("M Esc").Run();
    EXPECT_EQ(Current(), (Colours{14, 15, 3, 11, 16}));
    EXPECT_EQ(store::DataDirectory, "");
    EXPECT_EQ(ui::ScreenSaveMinutes, 0);
    EXPECT_EQ(shell::ScreenMode, shell::Mode::MainMenu);
    EXPECT_TRUE(std::filesystem::is_empty(s.Dir()));
    EXPECT_TRUE(s.Shows(13, 31, "Modify configuration", Inverse));
    // The stack holds one entry while the configuration menu is open, as other scenarios check, so
    // empty means that leaving took it off again.
    EXPECT_TRUE(ui::ScreenSaveStack.empty());
    // The keyboard is the main menu's again.
    test::Scenario again;
    // R closes the configuration menu, so the Esc after it is a key for the main menu.
    EXPECT_EQ(again.Keys("M R Esc").Run(), 0);
}

TEST(Config, MenuScreen) {
    test::Scenario s;
    // The empty first line leaves the start-up colours in force, so Inverse and Standard still
    // apply. The directory and minutes must show up in the information panel.
    s.WriteFile("CONFIG.VLM", test::Scenario::CrLf({"", "C:\\FAMILY\\TREES\\", "07"}));
    s.Keys("M").Run();
    EXPECT_EQ(shell::ScreenMode, shell::Mode::Configuration);
    EXPECT_TRUE(s.Shows(12, 56, "\xC9" + std::string(22, '\xCD') + "\xBB", Inverse));
    EXPECT_TRUE(s.Shows(20, 56, "\xC8" + std::string(22, '\xCD') + "\xBC", Inverse));
    EXPECT_TRUE(s.Shows(13, 58, "MODIFY CONFIGURATION", 0x79));
    EXPECT_TRUE(s.Shows(14, 57, std::string(22, '\xCD'), Inverse));
    EXPECT_TRUE(s.Shows(18, 57, std::string(22, '\xC4'), Inverse));
    EXPECT_TRUE(s.Shows(15, 65, "Colors", Standard));
    EXPECT_TRUE(s.Shows(16, 61, "Disk directory", Inverse));
    EXPECT_TRUE(s.Shows(17, 60, "Screen save time", Inverse));
    EXPECT_TRUE(s.Shows(19, 59, "Return to main menu", Inverse));
    // The shadow lies left of and below a box. This one covers columns 56 to 79 and rows 12 to 20,
    // so its shadow is at columns 54 and 55 and on row 21.
    EXPECT_TRUE(s.Shows(17, 54, "\xB0\xB0", 0x17));
    EXPECT_TRUE(s.Shows(21, 73, "\xB0\xB0\xB0\xB0\xB0", 0x17));
    EXPECT_TRUE(s.Shows(5, 4, "\xDA" + std::string(47, '\xC4') + "\xBF", Inverse));
    EXPECT_TRUE(s.Shows(11, 4, "\xC0" + std::string(47, '\xC4') + "\xD9", Inverse));
    EXPECT_TRUE(s.Shows(6, 2, "\xB0\xB0", 0x17));
    EXPECT_TRUE(s.Shows(11, 2, "\xB0\xB0", 0x17));
    EXPECT_TRUE(s.Shows(12, 2, std::string(6, '\xB0'), 0x17));
    EXPECT_TRUE(s.Shows(6, 10, "Disk Directory for Family Tree files:", Inverse));
    // The blank after the path checks that the field is padded and not run on with other text.
    EXPECT_TRUE(s.Shows(7, 6, "C:\\FAMILY\\TREES\\ ", Inverse));
    EXPECT_TRUE(s.Shows(8, 5, std::string(47, '\xC4'), Inverse));
    EXPECT_TRUE(s.Shows(9, 6, "If no keys are pressed, the screen will clear", Inverse));
    EXPECT_TRUE(s.Shows(10, 6, "after 07 minutes.   Press any key to restore.", Inverse));
    // The main menu stays visible beside it.
    EXPECT_TRUE(s.Shows(13, 31, "Modify configuration", Inverse));
}

// Each case starts on item 1. Up from there wraps to 4, and End followed by Down wraps from 4 back
// to 1.
TEST(Config, MenuKeysMoveAndWrap) {
    struct Case {
        const char* keys;
        int item;
        // A key the menu does not know chirps once and leaves the choice alone: the four in "x 1
        // F3 Left" give four chirps, still on item 1. CtrlC counts as such a key here and does not
        // leave the menu.
        int chirps;
    } cases[] = {{"Up", 4, 0},        {"Bksp", 4, 0},       {"Down", 2, 0},     {"Space Space", 3, 0},
                 {"End Down", 1, 0},  {"End Space", 1, 0},  {"End Home", 1, 0}, {"Down Up", 1, 0},
                 {"x 1 F3 Left", 1, 4}, {"Down CtrlC", 2, 1}};
    for (const auto& c : cases) {
        test::Scenario s;
        s.Keys("M").Keys(c.keys).Run();
        // The screen and the session's choice are compared separately, so a move that updates one
        // without the other is caught.
        EXPECT_EQ(HighlightedItem(s), c.item) << c.keys;
        EXPECT_EQ(s.Session().Config.ConfigChoice, c.item) << c.keys;
        EXPECT_EQ(s.CountSounds(SoundKind::Chirp), c.chirps) << c.keys;
        EXPECT_EQ(shell::ScreenMode, shell::Mode::Configuration) << c.keys;
    }
}

TEST(Config, ReturnToTheMainMenuByEveryWay) {
    // Enter acts on the highlighted item, so End has to move to item 4 first. The letter works
    // from any item and in either case.
    for (const char* keys : {"R", "r", "Esc", "End Enter"}) {
        test::Scenario s;
        s.Keys("M").Keys(keys).Run();
        EXPECT_EQ(shell::ScreenMode, shell::Mode::MainMenu) << keys;
        // Both cells lie inside the area the configuration box covers, so they reappear only once
        // it has been taken down.
        EXPECT_TRUE(s.Shows(13, 72, "\xDB", 0x13) && s.Shows(13, 73, "\xB0", 0x1F)) << keys;  // the main menu again
    }
}

TEST(Config, F1ShowsTheConfigurationPage) {
    test::Scenario s;
    s.Keys("M F1").Run();
    EXPECT_TRUE(s.Shows(3, 3, "CONFIG", Standard));
    EXPECT_TRUE(s.Shows(3, 9, "  ", Inverse));
    test::Scenario back;
    // The Esc is used up by the help page. The menu stays open with item 2 still chosen.
    back.Keys("M Down F1 Esc").Run();
    EXPECT_TRUE(back.Shows(16, 61, "Disk directory", Standard));
    EXPECT_EQ(shell::ScreenMode, shell::Mode::Configuration);
}

TEST(Config, ReadingTheFile) {
    struct Case {
        std::string bytes;
        // Five bytes with 0x80 taken off: \x81 is 1 and \xA0 is 0x20. Text after the fifth is
        // ignored, while a line of three or none keeps all five start-up colours rather than
        // mixing the two sets.
        Colours colours;
        // Cut at 64 characters: "C:\" and 70 letters keep 3 + 61. A line may end in a bare line
        // feed as well as in CR LF.
        std::string directory;
        // Two characters at most are used, so "123" gives 12. A leading blank is accepted, " 9"
        // giving 9, while letters or an absent line give 0. The last line needs no line end.
        int minutes;
    } cases[] = {
        {"\x81\x82\x83\x84\xA0\r\nC:\\TREES\\\r\n07\r\n", {1, 2, 3, 4, 0x20}, "C:\\TREES\\", 7},
        {"\x81\x82\x83\x84\xA0xyz\nC:\\X\\\n12", {1, 2, 3, 4, 0x20}, "C:\\X\\", 12},
        {"\r\n\r\n05\r\n", {14, 15, 3, 11, 16}, "", 5},
        {"\r\n\r\nab\r\n", {14, 15, 3, 11, 16}, "", 0},
        {"\r\n\r\n 9\r\n", {14, 15, 3, 11, 16}, "", 9},
        {"\r\n\r\n123\r\n", {14, 15, 3, 11, 16}, "", 12},
        {"\x81\x82\x83\r\n", {14, 15, 3, 11, 16}, "", 0},
        {"", {14, 15, 3, 11, 16}, "", 0},
        {"\r\nC:\\" + std::string(70, 'D') + "\r\n", {14, 15, 3, 11, 16}, "C:\\" + std::string(61, 'D'), 0},
    };
    for (const auto& c : cases) {
        test::Scenario s;
        s.WriteFile("CONFIG.VLM", c.bytes);
        s.Run();
        EXPECT_EQ(Current(), c.colours) << c.bytes;
        EXPECT_EQ(store::DataDirectory, c.directory) << c.bytes;
        EXPECT_EQ(ui::ScreenSaveMinutes, c.minutes) << c.bytes;
    }
}

TEST(Config, ColoursFromTheFileColourTheFirstScreen) {
    test::Scenario s;
    // Other scenarios write the name in capitals; the program finds either. The \xA0 makes the
    // background 0x20, so standard text becomes 0x2F, inverse 0x72 and the border 0x20 / 16 = 2.
    s.WriteFile("config.vlm", test::Scenario::CrLf({"\x8E\x8F\x83\x8B\xA0", "", "00"}));
    s.Run();
    EXPECT_TRUE(s.Shows(6, 25, "Retrieve an existing family tree", 0x72));
    EXPECT_TRUE(s.Shows(7, 29, "Create a new family tree", 0x2F));
    EXPECT_EQ(s.Platform().border, 2);
}

TEST(Config, MinutesAreStoredAsTwoDigits) {
    struct Case {
        const char* digits;
        const char* stored;
        int minutes;
    } cases[] = {{"5", "05", 5}, {"", "00", 0}, {"42", "42", 42}, {"07", "07", 7}};
    // Starting from 30 tells an empty entry apart from no change: it sets the minutes to 0 and
    // does not keep the 30.
    for (const auto& c : cases) {
        test::Scenario s;
        s.WriteFile("config.vlm", test::Scenario::CrLf({"", "", "30"}));
        s.Keys("M S").Type(c.digits).Keys("Enter").Run();
        EXPECT_EQ(ui::ScreenSaveMinutes, c.minutes) << c.digits;
        EXPECT_TRUE(s.Shows(10, 6, std::string("after ") + c.stored + " minutes.", Inverse)) << c.digits;
        EXPECT_EQ(s.Message(), "");
        // The new value already counts in memory and on the panel, but the file still says 30. The
        // second scenario adds R, and that is what writes it.
        EXPECT_EQ(s.ReadFile("config.vlm"), test::Scenario::CrLf({"", "", "30"}));  // not before the menu is left
        test::Scenario left;
        left.WriteFile("config.vlm", test::Scenario::CrLf({"", "", "30"}));
        left.Keys("M S").Type(c.digits).Keys("Enter R").Run();
        EXPECT_EQ(left.ReadFile("config.vlm"), test::Scenario::CrLf({"", "", c.stored})) << c.digits;
        EXPECT_EQ(ui::ScreenSaveMinutes, c.minutes) << c.digits;
    }
}

TEST(Config, MinutesBoxAndItsCancel) {
    test::Scenario s;
    s.Keys("M S 4").Run();
    EXPECT_TRUE(s.Shows(18, 9, "\xC9" + std::string(62, '\xCD') + "\xBB", 0x13));
    EXPECT_TRUE(s.Shows(19, 11, "This option will clear the screen after a set amount of time", 0x1B));
    EXPECT_TRUE(s.Shows(20, 14, "Enter the number of minutes before clearing the screen", Standard));
    EXPECT_TRUE(s.Shows(21, 18, " (0-99 Minutes, 0 = No screen save)  Current = 00", 0x1E));
    // The digit sits in the blank columns before the hint, which starts at column 18.
    EXPECT_TRUE(s.Shows(21, 15, "4", 0x1E));

    test::Scenario cancelled;
    // The first Esc empties the line and the second cancels the edit, so one alone would leave the
    // box open.
    cancelled.Keys("M S 4 Esc Esc").Run();
    EXPECT_EQ(cancelled.Message(), CancelledMessage);
    EXPECT_TRUE(cancelled.Shows(17, 60, "Screen save time", Standard));
    EXPECT_TRUE(cancelled.Shows(10, 6, "after 00 minutes.", Inverse));
    EXPECT_TRUE(cancelled.Shows(21, 15, "    ", 0x13));  // the box is gone
    test::Scenario left;
    left.Keys("M S 4 Esc Esc R").Run();
    // A cancelled edit does not count as a change, so leaving the menu has nothing to write.
    EXPECT_FALSE(left.FileExists("config.vlm"));
}

TEST(Config, F1InTheMiddleOfALineEdit) {
    test::Scenario before;
    before.Keys("M S 4").Run();
    // A copy is needed because the next scenario draws on the same global screen.
    auto image = ui::Screen;
    test::Scenario s;
    s.Keys("M S 4 F1 x Enter").Run();
    EXPECT_TRUE(ui::Screen == image);
    test::Scenario on;
    // The help page takes both the x and the Enter. Had that Enter reached the edit, the minutes
    // would be 4; instead the edit resumes after the 4 and the 2 makes 42.
    on.Keys("M S 4 F1 x Enter 2 Enter R").Run();
    EXPECT_EQ(ui::ScreenSaveMinutes, 42);
    EXPECT_EQ(on.ReadFile("config.vlm"), test::Scenario::CrLf({"", "", "42"}));
}

TEST(Config, ColourLineOfTheStartUpColours) {
    test::Scenario s;
    // Confirming the picker without changing a colour still counts as a change, so the file is
    // made, now with a full colour line.
    s.Keys("M C Enter R").Run();
    EXPECT_EQ(s.ReadFile("config.vlm"), StartColourLine + "\r\n\r\n00\r\n");
    // With no file to take a name from, the new one is in lower case.
    EXPECT_FALSE(s.FileExists("CONFIG.VLM"));
}

TEST(Config, FileIsWrittenBackUnderTheNameItWasReadBy) {
    test::Scenario s;
    s.WriteFile("Config.Vlm", test::Scenario::CrLf({"\x81\x82", "C:\\T\\", "10"}));
    // Changing the minutes replaces the third line. The file keeps the mixed-case name it was
    // found under.
    s.Keys("M S 3 Enter R").Run();
    // A line of fewer than five colours is kept as it was.
    EXPECT_EQ(s.ReadFile("Config.Vlm"), test::Scenario::CrLf({"\x81\x82", "C:\\T\\", "03"}));
    EXPECT_FALSE(s.FileExists("config.vlm"));
}

TEST(Config, MonochromeKeepsTheColourLineAndRefusesColours) {
    test::Scenario s;
    s.Platform().monochrome = true;
    s.WriteFile("CONFIG.VLM", test::Scenario::CrLf({"\x81\x82\x83\x84\xA0", "", "00"}));
    s.Keys("M C").Run();
    // The display's fixed set is used and the colours in the file are not applied.
    EXPECT_EQ(Current(), (Colours{15, 7, 7, 1, 0}));
    // The message reaches the lock indicators, which hide its end mark.
    EXPECT_TRUE(s.Shows(25, 1, "\xDDVLM007  Can not change colors on a monochrome display!"));
    // One entry is the configuration menu alone, so the refused C has not opened the picker.
    EXPECT_EQ(ui::ScreenSaveStack.size(), 1u);
    test::Scenario left;
    left.Platform().monochrome = true;
    left.WriteFile("CONFIG.VLM", test::Scenario::CrLf({"\x81\x82\x83\x84\xA0", "", "00"}));
    // The menu still works after the refusal. The colour line is written back as it was read, not
    // rebuilt from the monochrome set, so the colours survive for a colour display.
    left.Keys("M C S 5 Enter R").Run();
    EXPECT_EQ(left.ReadFile("CONFIG.VLM"), test::Scenario::CrLf({"\x81\x82\x83\x84\xA0", "", "05"}));
}

TEST(Config, ConfirmedColoursRepaintEverything) {
    test::Scenario s;
    // The picker takes a letter to select a colour and an arrow to step it, and Enter confirms
    // both changes together.
    s.Keys("M C B Right s Left Enter").Run();  // background blue -> green, standard 15 -> 14
    EXPECT_EQ(Current(), (Colours{14, 14, 3, 11, 0x20}));
    // The new inverse is 0x62: 14 & 7 = 6 from the standard colour and 2 from the background. The
    // checks that follow cover both menus and the backdrop, so parts drawn before the change must
    // be repainted too.
    EXPECT_TRUE(s.Shows(1, 72, "VLM 1.26 ", 0x62));
    EXPECT_TRUE(s.Shows(4, 30, "VELMORA (TM) Main Menu", 0x2E));
    EXPECT_TRUE(s.Shows(14, 33, "End VELMORA (TM)", 0x2E));
    EXPECT_TRUE(s.Shows(13, 31, "Modify configuration", 0x62));
    EXPECT_TRUE(s.Shows(2, 1, std::string(80, '\xB0'), 0x2E));
    EXPECT_TRUE(s.Shows(15, 65, "Colors", 0x2E));
    EXPECT_TRUE(s.Shows(16, 61, "Disk directory", 0x62));
    EXPECT_TRUE(s.Shows(13, 58, "MODIFY CONFIGURATION", 0x6A));
    EXPECT_TRUE(s.Shows(22, 9, "\xDB", 0x23));  // the picker is gone
    EXPECT_EQ(s.Platform().border, 2);
    EXPECT_EQ(ui::ScreenSaveStack.size(), 1u);
    EXPECT_EQ(s.Session().Config.ConfigChoice, 1);
    EXPECT_EQ(s.Message(), "");
    test::Scenario left;
    left.Keys("M C B Right s Left Enter R").Run();
    EXPECT_TRUE(left.Shows(13, 31, "Modify configuration", 0x62));
    EXPECT_TRUE(left.Shows(6, 25, "Retrieve an existing family tree", 0x2E));
    EXPECT_TRUE(left.Shows(21, 38, "[none]", 0x2E));
    // The standard colour is now 14, so the second byte is \x8E, and the background 0x20 gives
    // \xA0.
    EXPECT_EQ(left.ReadFile("config.vlm"), "\x8E\x8E\x83\x8B\xA0\r\n\r\n00\r\n");
}

TEST(Config, EscInThePickerChangesNothing) {
    test::Scenario before;
    before.Keys("M").Run();
    auto image = ui::Screen;
    test::Scenario s;
    // A single Esc drops the changes to both colours, unlike in a line edit, where the first one
    // empties the line.
    s.Keys("M C B Right Right s Right Esc").Run();
    EXPECT_EQ(Current(), (Colours{14, 15, 3, 11, 16}));
    EXPECT_EQ(s.Message(), CancelledMessage);
    // Rows 1 to 24 must match. Row 25 is left out because it now carries the cancel message.
    EXPECT_EQ(std::vector(ui::Screen.begin(), ui::Screen.begin() + 24 * 80),
              std::vector(image.begin(), image.begin() + 24 * 80));
    test::Scenario left;
    left.Keys("M C B Right Esc R").Run();
    EXPECT_FALSE(left.FileExists("config.vlm"));
}

TEST(Config, DirectoryChanges) {
    struct Case {
        const char* keys;  // at the drive prompt, then Esc empties the path
        const char* path;
        // The stored form ends in exactly one '\' and uses no '/': "TREES" gains one, "TREES\" is
        // not doubled, "A/B/" becomes "A\B\" and an empty path is the root of the drive.
        const char* directory;
    } cases[] = {
        {"Enter", "TREES", "C:\\TREES\\"},
        {"Enter", "TREES\\", "C:\\TREES\\"},
        {"Enter", "", "C:\\"},
        {"d", "TREES", "D:\\TREES\\"},
        {"F3 5 Enter", "A/B/", "C:\\A\\B\\"},
    };
    for (const auto& c : cases) {
        test::Scenario s;
        // A drive letter moves on to the path without Enter, while F3 and 5 have no effect there.
        // The Esc then clears the path offered, so the typed text stands alone.
        s.Keys("M D").Keys(c.keys).Keys("Esc").Type(c.path).Keys("Enter").Run();
        EXPECT_EQ(store::DataDirectory, c.directory) << c.keys << " " << c.path;
        // The panel has 46 columns from column 6 to its right border. Comparing all of them shows
        // that nothing of a longer, older path remains.
        EXPECT_TRUE(s.Shows(7, 6, store::PadRight(c.directory, 46), Inverse)) << c.path;
        EXPECT_EQ(s.Message(), "");
        test::Scenario left;
        left.Keys("M D").Keys(c.keys).Keys("Esc").Type(c.path).Keys("Enter R").Run();
        EXPECT_EQ(left.ReadFile("config.vlm"), test::Scenario::CrLf({"", c.directory, "00"})) << c.path;
    }
}

TEST(Config, DirectoryBox) {
    test::Scenario s;
    s.Keys("M D").Run();
    std::string dir = DosDir(s);
    EXPECT_TRUE(s.Shows(18, 9, "\xDB" + std::string(62, '\xDF') + "\xDB", 0x13));
    EXPECT_TRUE(s.Shows(19, 11, "Enter the Directory where the Family Tree files will reside:", 0x1B));
    EXPECT_TRUE(s.Shows(20, 11, "DRIVE \xCD\xCD\x10 ", Standard));
    EXPECT_TRUE(s.Shows(20, 21, "C", 0xF1));  // the drive letter blinks
    EXPECT_TRUE(s.Shows(20, 22, ":   DIRECTORY \x19", Standard));
    // The drive has its own field, so "C:" is dropped and the path begins with its '\' in column
    // 11.
    EXPECT_TRUE(s.Shows(21, 11, dir.substr(2), 0x1E));
    // A letter goes straight on to the path, which starts from the current one.
    test::Scenario edit;
    edit.Keys("M D e").Run();
    dir = DosDir(edit);
    EXPECT_TRUE(edit.Shows(20, 21, "E:", 0x1E));
    // The edit starts one column further on and leaves out the leading '\', hence substr(3) here
    // and in the edit's result.
    EXPECT_TRUE(edit.Shows(21, 12, dir.substr(3), 0x1E));
    EXPECT_EQ(ui::EditResult, dir.substr(3));
}

TEST(Config, DirectoryFromTheFileIsTheStartingPoint) {
    test::Scenario s;
    s.WriteFile("config.vlm", test::Scenario::CrLf({"", "C:\\OLD\\TREES\\", "00"}));
    // Without an Esc the typed text is added to the path offered. That path keeps its final '\',
    // so NEW becomes a folder of its own.
    s.Keys("M D Enter").Type("NEW").Keys("Enter").Run();
    EXPECT_EQ(store::DataDirectory, "C:\\OLD\\TREES\\NEW\\");
    test::Scenario drive;
    drive.WriteFile("config.vlm", test::Scenario::CrLf({"", "C:\\OLD\\", "00"}));
    // Choosing a drive replaces the letter and keeps the path.
    drive.Keys("M D a Enter").Run();
    EXPECT_EQ(store::DataDirectory, "A:\\OLD\\");
}

TEST(Config, DirectoryChangeCancelled) {
    // At the drive prompt one Esc is enough. In the path it takes two, the first emptying the
    // line, while CtrlC cancels at once.
    for (const char* keys : {"Esc", "Enter Esc Esc", "Enter CtrlC"}) {
        test::Scenario s;
        s.Keys("M D").Keys(keys).Run();
        EXPECT_EQ(s.Message(), CancelledMessage) << keys;
        // The path offered was the current folder, yet the setting stays empty: an offered path is
        // not stored until it is confirmed.
        EXPECT_EQ(store::DataDirectory, "") << keys;
        EXPECT_TRUE(s.Shows(16, 61, "Disk directory", Standard)) << keys;
        EXPECT_TRUE(s.Shows(21, 11, std::string(8, ' '), 0x13)) << keys;  // the box is gone
        test::Scenario left;
        left.Keys("M D").Keys(keys).Keys("R").Run();
        EXPECT_FALSE(left.FileExists("config.vlm")) << keys;
    }
}

TEST(Config, NewDirectoryIndexIsReadAndNoTreeIsCurrent) {
    test::Scenario s;
    std::filesystem::create_directory(s.Path("trees"));
    // The line number is the tree number, so the empty first line leaves slot 1 free and the name
    // belongs to tree 2.
    s.WriteFile("trees/FAMILY.VLM", test::Scenario::CrLf({"", "The second tree"}));
    s.Keys("C").Type("Home tree").Keys("Enter").Run();
    ASSERT_EQ(store::CurrentTree, 1);
    // With no directory set, the path offered has no final '\', so the typed text brings its own.
    s.Keys("M D Enter").Type("\\trees").Keys("Enter R").Run();
    EXPECT_EQ(store::CurrentTree, 0);
    EXPECT_FALSE(store::ModifiedFlag);
    // "Home tree" held this slot in the old index; the new index must replace it, not merge with
    // it.
    EXPECT_EQ(store::FamilyIndex[1], "");
    EXPECT_EQ(store::FamilyIndex[2], "The second tree");
    EXPECT_TRUE(s.Shows(21, 11, std::string(27, ' ') + "[none]" + std::string(27, ' '), Standard));
    EXPECT_EQ(s.ReadFile("config.vlm"), test::Scenario::CrLf({"", DosDir(s) + "\\trees\\", "00"}));
}

// A new tree with changes that cannot be saved: every write fails from now on.
void UnsavableTree(test::Scenario& s) {
    // Creating the tree has to come before failWrites, since it must succeed for there to be a
    // current tree. The flag is then set by hand to stand for unsaved changes.
    s.Keys("C").Type("Home tree").Keys("Enter").Run();
    ASSERT_EQ(store::CurrentTree, 1);
    store::ModifiedFlag = true;
    s.Platform().failWrites = true;
}

TEST(Config, SaveQuestionComesFirstAndEscThereDoesNotStopTheChange) {
    test::Scenario s;
    UnsavableTree(s);
    s.Keys("M D").Run();
    EXPECT_TRUE(s.Shows(19, 22, "Save the current family tree (Y/N)?", Inverse));
    test::Scenario esc;
    UnsavableTree(esc);
    // Esc at the save question leads on to the directory box. The tree is not given up by that: a
    // second Esc, at the drive prompt, leaves it current and still modified.
    esc.Keys("M D Esc").Run();
    EXPECT_TRUE(esc.Shows(19, 11, "Enter the Directory", 0x1B));
    test::Scenario drive;
    UnsavableTree(drive);
    drive.Keys("M D Esc Esc").Run();
    EXPECT_EQ(drive.Message(), CancelledMessage);
    EXPECT_EQ(store::CurrentTree, 1);
    EXPECT_TRUE(store::ModifiedFlag);
}

TEST(Config, FailedSaveBeforeADirectoryChangeKeepsTheTree) {
    test::Scenario s;
    UnsavableTree(s);
    // A failed save ends the command before the directory box opens, so the unsaved tree is not
    // lost to a change of directory.
    s.Keys("M D Y").Run();
    EXPECT_EQ(s.Message(), "VLM662  Error writing TREEnn.VLM!");
    EXPECT_EQ(store::CurrentTree, 1);
    EXPECT_TRUE(store::ModifiedFlag);
    EXPECT_TRUE(s.Shows(16, 61, "Disk directory", Standard));
    EXPECT_FALSE(s.Shows(19, 11, "Enter the Directory"));
    EXPECT_EQ(ui::ScreenSaveStack.size(), 1u);
    // Answered N, the tree is given up and the directory changes.
    test::Scenario n;
    UnsavableTree(n);
    // Both Enters accept what is offered, so confirming is enough to give up the tree. The failing
    // writes do not matter here because the configuration is written on leaving the menu.
    n.Keys("M D N Enter Enter").Run();
    EXPECT_EQ(store::CurrentTree, 0);
    EXPECT_FALSE(store::ModifiedFlag);
}

TEST(Config, WriteFailureIsReportedAndTheSettingsStay) {
    test::Scenario s;
    s.Platform().failWrites = true;
    // The write happens on R, so the error shows up after the menu has closed. Leaving is not held
    // up, and the 5 minutes stay in force in memory.
    s.Keys("M S 5 Enter R").Run();
    EXPECT_EQ(s.Message(), "VLM660  Error writing CONFIG.VLM!");
    EXPECT_EQ(ui::ScreenSaveMinutes, 5);
    EXPECT_EQ(shell::ScreenMode, shell::Mode::MainMenu);
    EXPECT_TRUE(s.Shows(13, 31, "Modify configuration", Inverse));
    EXPECT_FALSE(s.FileExists("config.vlm"));
}

}  // namespace
