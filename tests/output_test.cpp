// Report output: the printed page layout, the printer fault prompt, and the
// screen window with its pauses.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "harness/scenario.h"
#include "harness/tree.h"
#include "reports/output.h"
#include "shell/shell.h"
#include "store/text.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

using reports::ReportLine;

// The headless clock stands at Sunday, December 13, 2026, 10:00 am.
std::string Header(int page) {
    return "Sunday, December 13, 2026          10:00am           VELMORA          Page " + std::to_string(page);
}

// One printed page: header, empty line, then the lines, each ended by CR LF.
std::string Page(int page, const std::vector<std::string>& lines) {
    std::string bytes = Header(page) + "\r\n\r\n";
    for (const auto& line : lines) bytes += line + "\r\n";
    return bytes;
}

std::vector<std::string> Numbered(int from, int to) {
    std::vector<std::string> lines;
    for (int i = from; i <= to; ++i) lines.push_back("L" + std::to_string(i));
    return lines;
}

class OutputTest : public ::testing::Test {
protected:
    // Declared before hp, because hp refers to the platform inside it and members are initialised
    // in declaration order.
    test::Scenario scenario;
    platform::Headless& hp = scenario.Platform();
    void SetUp() override {
        test::StartUi();
    }
    // Called at the start of each case, also after a cancelled or aborted one. The destination is
    // set before the output starts, LastKey gets a key other than Esc so that no earlier cancel is
    // left in it, and the printed bytes are cleared to hold this run alone.
    void Start(bool printer) {
        reports::ReportToPrinter = printer;
        reports::StartReportOutput();
        ui::LastKey = 'Y';
        hp.printed.clear();
    }
    static void Lines(int from, int to) {
        for (const auto& line : Numbered(from, to)) ReportLine(line);
    }
    // Reads the cells presented to the platform, not ui::Screen. Rows count from 1 and hold 80
    // cells, so row 25 starts at index 24 * 80 = 1920.
    std::string PresentedRow(int row) const {
        std::string text;
        for (int c = 0; c < 80; ++c) text += static_cast<char>(hp.presented[static_cast<std::size_t>((row - 1) * 80 + c)].ch);
        return text;
    }
};

// With the two header lines a full page has 61 lines. The form feed stands between the pages, and
// nothing precedes the first header.
TEST_F(OutputTest, FiftyNineLinesFillAPageAndTheSixtiethGoesUnderANewHeader) {
    Start(true);
    Lines(1, 60);
    EXPECT_EQ(hp.printed, Page(1, Numbered(1, 59)) + "\f" + Page(2, {"L60"}));
    EXPECT_EQ(reports::ReportPageNo, 2);
}

TEST_F(OutputTest, SectionEndBreaksThePageWhenItLeavesMoreThanFiftyLines) {
    struct Case {
        int plainLines;  // after the header's 2 lines
        bool newPage;
    } cases[] = {{47, true}, {46, false}};  // 2 + 47 + "[END]" + empty line = 51
    // 51 lines are more than fifty, so the next line opens page 2; with 46 plain lines the count
    // is exactly 50 and the page goes on. The section end and its empty line stay on page 1 either
    // way, so a further line has to be printed to show the difference.
    for (const auto& c : cases) {
        Start(true);
        Lines(1, c.plainLines);
        ReportLine("[END]     section");
        ReportLine("next");
        std::string tail = "[END]     section\r\n\r\n" +
                           (c.newPage ? "\f" + Page(2, {"next"}) : std::string("next\r\n"));
        EXPECT_EQ(hp.printed, Page(1, Numbered(1, c.plainLines)) + tail) << c.plainLines;
    }
}

TEST_F(OutputTest, PageNumbersHaveNoLeadingBlanksOrZeros) {
    Start(true);
    // 59 * 9 + 1 = 532 lines fill nine pages and put one line on the tenth, where the page number
    // first has two digits.
    Lines(1, 59 * 9 + 1);
    std::vector<std::string> pages;
    std::size_t start = 0;
    // Splits the output at the form feeds and drops them. The last page has none after it, so it
    // is added after the loop.
    for (std::size_t ff; (ff = hp.printed.find('\f', start)) != std::string::npos; start = ff + 1)
        pages.push_back(hp.printed.substr(start, ff - start));
    pages.push_back(hp.printed.substr(start));
    ASSERT_EQ(pages.size(), 10u);
    for (int page : {1, 9, 10})
        EXPECT_EQ(pages[static_cast<std::size_t>(page - 1)].substr(0, Header(page).size() + 2), Header(page) + "\r\n");
    EXPECT_EQ(pages[9], Page(10, {"L532"}));

    // A long report does not fall back to page 0 after page 255.
    reports::ReportPageNo = 255;
    // Makes the next line start a page; the number is raised before the header is printed, so 255
    // becomes 256.
    reports::ReportLineNo = reports::NewPage;
    hp.printed.clear();
    ReportLine("x");
    EXPECT_EQ(hp.printed, "\f" + Page(256, {"x"}));
}

TEST_F(OutputTest, PrintedLinesAreCutAtEightyCharacters) {
    Start(true);
    ReportLine(std::string(80, 'a') + "bcdef");
    EXPECT_EQ(hp.printed, Page(1, {std::string(80, 'a')}));
}

TEST_F(OutputTest, EscWhilePrintingCancelsAndOtherKeysAreDropped) {
    Start(true);
    // The x is dropped during the first line. Esc is read during the second, which still goes out
    // whole, and only the third is held back.
    scenario.Keys("x Esc");
    ReportLine("a");
    EXPECT_FALSE(reports::ReportCancelled);
    ReportLine("b");
    EXPECT_TRUE(reports::ReportCancelled);
    ReportLine("c");
    EXPECT_EQ(hp.printed, Page(1, {"a", "b"}));
}

TEST_F(OutputTest, PrinterFaultAnswers) {
    struct Case {
        std::vector<std::uint8_t> faults;  // status of each send; "ABC" from the first
        const char* keys;
        const char* printed;
        bool aborted;
        int prompts;
    } cases[] = {
        {{0, 0x20}, "a", "A", true, 1},
        {{0, 0x20}, "A", "A", true, 1},
        {{0, 0x08}, "r", "ABC", false, 1},
        {{0, 0x08, 0x08}, "R r", "ABC", false, 2},
        {{0, 0x08}, "i", "AC", false, 1},
        {{0, 0x28}, "I", "AC", false, 1},
        {{0, 0x08}, "F7 Ins PgUp r", "ABC", false, 4},
        {{0x20}, "x Esc Enter a", "", true, 4},
    };
    // Text goes out one character at a time, and each attempt takes one status from the list. With
    // 0, 8, 8 and the keys R r, A passes, B fails twice and then passes, and C follows: ABC after
    // two prompts. Ignore skips just the failed character, giving AC. A key that is no answer asks
    // again with another beep, so x Esc Enter a makes four prompts.
    for (const auto& c : cases) {
        Start(true);
        hp.sounds.clear();
        hp.printerFaults.assign(c.faults.begin(), c.faults.end());
        scenario.Keys(c.keys);
        reports::PrintText("ABC");
        EXPECT_EQ(hp.printed, c.printed) << c.keys;
        EXPECT_EQ(reports::PrinterAborted, c.aborted) << c.keys;
        EXPECT_EQ(scenario.CountSounds(platform::SoundKind::ErrorBeep), c.prompts) << c.keys;
        // Shows that the prompts used up every key, so none is left over for the next case.
        EXPECT_TRUE(hp.ScriptEmpty()) << c.keys;
    }
}

TEST_F(OutputTest, PrinterFaultPromptNamesTheCause) {
    struct Case {
        std::uint8_t status;
        const char* message;
    } cases[] = {{0x20, "Printer out of paper! <A>bort, <R>etry, <I>gnore?"},
                 {0x08, "Printer not ready! <A>bort, <R>etry, <I>gnore?"},
                 {0x28, "Printer out of paper! <A>bort, <R>etry, <I>gnore?"}};
    // 0x28 has the bits of both other cases set, and the paper message wins.
    for (const auto& c : cases) {
        Start(true);
        hp.printerFaults = {c.status};
        scenario.Wait(1).Keys("i");  // the clock step shows the prompt before the key
        reports::PrintText("A");
        std::string shown = "\xDD" + std::string(c.message) + "\xDE";
        EXPECT_EQ(PresentedRow(25).substr(0, shown.size()), shown);
    }
}

TEST_F(OutputTest, AfterAbortNothingMoreIsPrintedNotEvenLaterHeaders) {
    Start(true);
    Lines(1, 30);
    std::string before = hp.printed;
    hp.printerFaults = {0, 0x20};  // "L" of "L31" goes out, "3" faults
    scenario.Keys("a");
    Lines(31, 200);
    ReportLine("[END]     done");
    EXPECT_EQ(hp.printed, before + "L");
    // An abort sets its own flag and not the cancel flag, so lines and pages are still counted
    // while nothing goes out. Three pages take 177 of the 200 lines, and the other 23 fall on page
    // 4.
    EXPECT_TRUE(reports::PrinterAborted);
    EXPECT_FALSE(reports::ReportCancelled);
    EXPECT_EQ(reports::ReportPageNo, 4);  // the report itself ran on
}

// The whole program printing the highlighted person's report onto a disk
// that fills up after `room` bytes; the run stops at the first prompt.
class PrinterFullDisk : public ::testing::Test {
protected:
    static constexpr const char* Prompt = "Printer out of paper! <A>bort, <R>etry, <I>gnore?";
    test::Scenario s;
    platform::Headless& hp = s.Platform();
    std::string report;  // the report as it prints with room enough
    std::size_t room = 0;

    // Prints the same tree twice. The first run, with no limit set, gives the expected bytes, and
    // the second has to follow it because its room is worked out from them. Adding 2 to the
    // position of Smith lets Sm out and refuses the i, the character that the tests retry, ignore
    // or abort on.
    void SetUp() override {
        test::Scenario whole;
        Print(whole);
        report = whole.Platform().printed;
        ASSERT_GT(report.size(), 150u);
        room = report.find("Smith") + 2;  // the disk fills in the middle of a line
        hp.printerRoom = room;
        Print(s);
        ASSERT_EQ(s.Message(), Prompt);
        ASSERT_EQ(hp.printed, report.substr(0, room));
    }
    static void Print(test::Scenario& scenario) {
        test::Tree t;
        t.Couple(t.Person("Smith", "John"), t.Person("Smith", "Mary", 'F'), "1925");
        test::OpenInBrowser(scenario, t).Keys("F9 H P Y").Run();
    }
    // Counts from the start of the run, so the prompt that SetUp ends at is already one.
    int Prompts() const { return s.CountSounds(platform::SoundKind::ErrorBeep); }
};

TEST_F(PrinterFullDisk, RetryAsksAgainWhileTheDiskIsFullThenPrintsTheSameCharacter) {
    s.Keys("r R").Run();
    EXPECT_EQ(s.Message(), Prompt);
    EXPECT_EQ(Prompts(), 3);
    EXPECT_EQ(hp.printed, report.substr(0, room));
    hp.printerRoom = SIZE_MAX;  // room made on the disk
    s.Keys("r").Run();
    // Equal to the report printed without a limit, so the retried character was neither lost nor
    // printed twice.
    EXPECT_EQ(hp.printed, report);
    EXPECT_EQ(s.Message(), "");
    EXPECT_EQ(Prompts(), 3);
}

TEST_F(PrinterFullDisk, IgnoreLeavesOutOneCharacterAndTheNextAsksAgain) {
    // An ignored character takes no room, so the next one finds the disk just as full and asks
    // again. Once there is room, retry sends that second character, and the name comes out as
    // Smth.
    s.Keys("i").Run();
    EXPECT_EQ(s.Message(), Prompt);
    EXPECT_EQ(Prompts(), 2);
    EXPECT_EQ(hp.printed, report.substr(0, room));
    hp.printerRoom = SIZE_MAX;
    s.Keys("r").Run();
    EXPECT_EQ(hp.printed, report.substr(0, room) + report.substr(room + 1));
    EXPECT_EQ(s.Message(), "");
}

TEST_F(PrinterFullDisk, AbortEndsTheReportWithItsMessageAndPrintsNothingMore) {
    hp.printerRoom = SIZE_MAX;  // even with room made, nothing more goes out
    s.Keys("a").Run();
    EXPECT_EQ(s.Message(), "VLM001  Procedure cancelled!");
    EXPECT_EQ(hp.printed, report.substr(0, room));
    EXPECT_EQ(Prompts(), 2);  // the prompt and the message
    EXPECT_EQ(shell::ScreenMode, shell::Mode::Browser);
}

TEST_F(OutputTest, ScreenWindowFillsRowsTwoToTwentyFourThenWaits) {
    Start(false);
    Lines(1, 22);  // no key is waiting, so none of these may pause
    // L23 lands on row 24 and the window waits at once, not when a further line comes. With no key
    // left, the wait ends in ScriptEnded.
    EXPECT_THROW(ReportLine("L23"), platform::ScriptEnded);
    for (int row = 2; row <= 24; ++row)
        EXPECT_EQ(ui::ScreenText(row), store::PadRight("L" + std::to_string(row - 1), 80)) << row;
    scenario.Keys("x");
    Start(false);
    Lines(1, 24);
    EXPECT_TRUE(hp.ScriptEmpty());
    EXPECT_EQ(ui::ScreenText(2), store::PadRight("L24", 80));
    EXPECT_EQ(ui::ScreenText(3), store::PadRight("L2", 80));  // kept until overwritten
    EXPECT_EQ(ui::ScreenText(25, 1, 10), std::string(10, ' '));
}

TEST_F(OutputTest, KeyAtAScreenPause) {
    struct Case {
        const char* key;
        bool cancelled;
    } cases[] = {{"Esc", true}, {"x", false}, {"Enter", false}};
    for (const auto& c : cases) {
        Start(false);
        scenario.Keys(c.key);
        Lines(1, 23);
        ReportLine("more");
        EXPECT_EQ(reports::ReportCancelled, c.cancelled) << c.key;
        EXPECT_EQ(ui::ScreenText(2, 1, 4), c.cancelled ? "L1  " : "more") << c.key;
    }
}

TEST_F(OutputTest, SectionEndOnScreenBlanksTheRestOfTheWindowAndWaits) {
    struct Case {
        int linesBefore;
    } cases[] = {{0}, {22}, {10}};
    // The section end lands on row 2, 24 or 12. On row 24 it also fills the window, and the one
    // key must serve for both reasons to wait; a second wait would throw ScriptEnded.
    for (const auto& c : cases) {
        // Fills the window with marks in another attribute, so that rows blanked by the report can
        // be told from rows that were empty before.
        for (int row = 2; row <= 24; ++row) ui::WriteAt(row, 1, std::string(80, '#'), 0x4F);
        Start(false);
        scenario.Keys("x");
        Lines(1, c.linesBefore);
        int endRow = 2 + c.linesBefore;
        ReportLine("[END]     section");
        EXPECT_TRUE(hp.ScriptEmpty()) << "waited at row " << endRow;
        EXPECT_EQ(ui::ScreenText(endRow), store::PadRight("[END]     section", 80));
        for (int row = 2; row < endRow; ++row)
            EXPECT_EQ(ui::ScreenText(row), store::PadRight("L" + std::to_string(row - 1), 80));
        for (int row = endRow + 1; row <= 24; ++row) {
            EXPECT_EQ(ui::ScreenText(row), std::string(80, ' ')) << row;
            EXPECT_EQ(ui::Screen[static_cast<std::size_t>((row - 1) * 80 + 79)].attr, ui::BackgroundColor);
        }
        ReportLine("next");
        EXPECT_EQ(ui::ScreenText(2, 1, 4), "next");
    }
}

TEST_F(OutputTest, ScreenLinesArePaddedOrCutToEightyCharacters) {
    Start(false);
    std::string exact;
    for (int i = 0; i < 80; ++i) exact += static_cast<char>('0' + i % 10);
    ReportLine(exact);
    // 83 characters, of which 80 fit: the c stays and def is dropped.
    ReportLine(std::string(79, 'b') + "cdef");
    ReportLine("short");
    EXPECT_EQ(ui::ScreenText(2), exact);
    EXPECT_EQ(ui::ScreenText(3), std::string(79, 'b') + "c");
    EXPECT_EQ(ui::ScreenText(4), store::PadRight("short", 80));
    EXPECT_EQ(ui::ScreenText(5, 1, 1), " ");
    EXPECT_EQ(ui::Screen[4 * 80].attr, 0x07);  // nothing ran on into row 5
    for (int col : {1, 80}) EXPECT_EQ(ui::Screen[static_cast<std::size_t>(3 * 80 + col - 1)].attr, ui::StandardAttr);
}

}  // namespace
