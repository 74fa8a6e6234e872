// The person, all-records and descendants reports and their frame: the lines
// of each report, the print question, cancelling, aborting, and the browser's
// buffers afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "browser/browser.h"
#include "harness/scenario.h"
#include "reports/listmenu.h"
#include "reports/output.h"
#include "reports/reports.h"
#include "shell/shell.h"
#include "store/family.h"
#include "store/records.h"
#include "ui/keys.h"
#include "ui/screen.h"

// Records are written as designated initializers naming only their filled fields.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using reports::ReportChoice;
using Lines = std::vector<std::string>;

// A run of n blanks, so that expected lines show their column arithmetic. n must not be negative,
// since the cast would turn it into a huge size.
std::string B(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The report lines of printed output: page headers, the empty lines under
// them and after section ends, and form feeds left out.
Lines ReportLines(const std::string& printed) {
    // Only text closed by \r\n becomes a line, so the form feed that ends a print job drops out by
    // itself. A form feed in front of a line is cut off before the tests for an empty line and a
    // page header.
    Lines lines;
    std::size_t start = 0;
    for (std::size_t end; (end = printed.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::string line = printed.substr(start, end - start);
        if (!line.empty() && line[0] == '\f') line.erase(0, 1);
        // A page header is known by the word VELMORA alone, so test data must not contain it, or
        // its report lines would vanish here.
        if (line.empty() || line.find("VELMORA") != std::string::npos) continue;
        lines.push_back(line);
    }
    return lines;
}

// Stores through the shared PersonBuffer and leaves the record there. Tests therefore call Browse
// after their last Put, or the report would start with the wrong record in the buffer.
void Put(int r, const store::Person& p) {
    store::PersonBuffer = p;
    store::StorePerson(r);
}

// The couple's counterpart, with the same effect on CoupleBuffer.
void Put(int r, const store::Couple& c) {
    store::CoupleBuffer = c;
    store::StoreCouple(r);
}

class ReportsTest : public ::testing::Test {
protected:
    // Must stay declared before hp, which is bound to this scenario's platform when the fixture is
    // constructed.
    test::Scenario scenario;
    platform::Headless& hp = scenario.Platform();

    void SetUp() override {
        // The tree name set below is what the all-records report prints in its last [END] line.
        test::StartUi();
        store::AllocateRecordTable();
        store::CurrentTree = 1;
        store::FamilyIndex[1] = "The Smith family";
    }
    // Runs before the scenario member is destroyed, so the table is released while the platform
    // still exists.
    void TearDown() override { store::ReleaseRecordTable(); }

    // John (1) married Mary (3) in couple 2, children Tom (4) and Sue (7);
    // John married Ann (6) in couple 5, no children; Tom married Eve (9) in
    // couple 8, child Kid (10).
    static void Family() {
        // Links are record numbers written as text. A person's Spouses name couples, not persons,
        // while Father and a couple's Husband, Wife and Children name persons. The empty strings
        // among Comments and Notes are there to show that the report skips them.
        Put(1, {.LastName = "Smith", .MiddleName = "Adam", .FirstName = "John", .Sex = "M",
                .Birth = "2 May 1900, Leeds", .Death = "1970, York", .Comments = {"Farmer", "", "Moved to York"},
                .Spouses = {"2", "5"}});
        Put(2, {.Husband = "1", .Wife = "3", .Marriage = "1925, Leeds", .Notes = {"", "Church wedding", ""},
                .Children = {"4", "7"}});
        Put(3, {.LastName = "Smith", .FirstName = "Mary", .MaidenName = "Brown", .Sex = "F", .Spouses = {"2"}});
        Put(4, {.LastName = "Smith", .FirstName = "Tom", .Sex = "M", .Father = "1", .Spouses = {"8"}});
        Put(5, {.Husband = "1", .Wife = "6", .Divorce = "1950"});
        Put(6, {.LastName = "Lee", .FirstName = "Ann", .Sex = "F", .Spouses = {"5"}});
        Put(7, {.LastName = "Smith", .FirstName = "Sue", .Sex = "F", .Father = "1"});
        Put(8, {.Husband = "4", .Wife = "9", .Children = {"10"}});
        Put(9, {.LastName = "Green", .FirstName = "Eve", .Sex = "F", .Spouses = {"8"}});
        Put(10, {.LastName = "Smith", .FirstName = "Kid", .Sex = "?", .Father = "4"});
    }

    // The browser as it stands between keys.
    static void Browse(int top, int couple, int cursor) {
        // The cursor picks the highlighted person: 0 is the top person, -1 the spouse in the
        // current couple, 1 the couple's first child. The buffers hold the top person and the
        // current couple wherever the cursor stands.
        browser::TopPerson = static_cast<std::int16_t>(top);
        browser::CurrentCouple = static_cast<std::int16_t>(couple);
        browser::CursorPointer = static_cast<std::int16_t>(cursor);
        store::LoadPerson(top);
        // Emptied first, because with couple 0 nothing is loaded and the links of the last stored
        // couple would remain.
        store::CoupleBuffer = {};
        if (couple > 0) store::LoadCouple(couple);
    }

    // Runs a report body to the printer and returns its lines.
    Lines Report(ReportChoice kind) {
        // Calls the report body without its frame, so there is no question, no closing form feed
        // and no restoring of the browser's buffers. PersonReport serves two kinds and tells them
        // apart by ReportKind, which must be set before the call.
        reports::ReportKind = kind;
        reports::ReportToPrinter = true;
        reports::StartReportOutput();
        // Cleared after the start of output, so that the returned lines come from this body alone.
        hp.printed.clear();
        if (kind == ReportChoice::Descendants)
            reports::DescendantsReport();
        else
            reports::PersonReport();
        return ReportLines(hp.printed);
    }

    // The whole frame, as the list menu starts it.
    void Run(ReportChoice kind, bool printer, const std::string& keys) {
        // The menu comes first because the frame also takes the menu off the screen. The keys must
        // be in the script before RunReport, which reads them. printJobs is not reset here, so it
        // counts over the whole test.
        reports::ShowListMenu();
        reports::ReportKind = kind;
        reports::ReportToPrinter = printer;
        hp.printed.clear();
        scenario.Keys(keys);
        reports::RunReport();
    }

    // Reads what was last shown, not ui::Screen. Row and column count from 1 with 80 cells to a
    // row, so row 16, column 14 starts at cell 15 * 80 + 13 = 1213. Nothing checks the range.
    std::string PresentedText(int row, int col, int length) const {
        std::string text;
        for (int i = 0; i < length; ++i)
            text += static_cast<char>(hp.presented[static_cast<std::size_t>((row - 1) * 80 + col - 1 + i)].ch);
        return text;
    }
};

TEST_F(ReportsTest, PersonBlockWithMarriagesChildrenAndNotes) {
    Family();
    Browse(1, 2, 0);
    // The number and its blanks fill 10 columns before a name, 16 before a spouse or father and 22
    // before a child. A longer number takes its room from the blanks: <4> has 19 after it, <10>
    // has 18.
    Lines expected = {
        "[1]" + B(7) + "John Adam Smith" + B(26) + "Male",
        B(16) + "Birth: 2 May 1900, Leeds",
        B(16) + "Death: 1970, York",
        B(16) + "Farmer",
        B(16) + "Moved to York",
        "<3>" + B(13) + "Spouse1: Mary Smith",
        B(22) + "Marriage: 1925, Leeds",
        B(22) + "Church wedding",
        "<4>" + B(19) + "Child1: Tom Smith",
        "<7>" + B(19) + "Child2: Sue Smith",
        "<6>" + B(13) + "Spouse2: Ann Lee",
        B(22) + "Divorce: 1950",
        "[END]     John Adam Smith",
    };
    EXPECT_EQ(Report(ReportChoice::HighlightedPerson), expected);

    // PersonBuffer still holds John here, so the report has to fetch Tom itself. His empty fields
    // give no lines, and his parents appear only through the Father link.
    Browse(1, 2, 1);  // cursor on Tom
    expected = {
        "[4]" + B(7) + "Tom Smith" + B(26) + "Male",
        "<1>" + B(13) + "Father: John Adam Smith",
        "<9>" + B(13) + "Spouse1: Eve Green",
        "<10>" + B(18) + "Child1: Kid Smith",
        "[END]     Tom Smith",
    };
    EXPECT_EQ(Report(ReportChoice::HighlightedPerson), expected);
}

TEST_F(ReportsTest, SexPartOfTheFirstLine) {
    Family();
    struct Case {
        int top, couple, cursor;
        std::string line;
    } cases[] = {
        {1, 2, 0, "[1]" + B(7) + "John Adam Smith" + B(26) + "Male"},
        {1, 2, -1, "[3]" + B(7) + "Mary Smith (Brown)" + B(6) + "Female"},  // the wife of couple 2
        {6, 5, 0, "[6]" + B(7) + "Ann Lee" + B(24) + "Female"},
        {10, 0, 0, "[10]" + B(6) + "Kid Smith" + B(24) + "Female"},  // sex not chosen
    };
    // The sex stands at a distance from the name, not in a fixed column: 26 blanks before Male for
    // short and long names alike, 24 before Female, and 6 where a maiden name comes between.
    for (const auto& c : cases) {
        Browse(c.top, c.couple, c.cursor);
        Lines lines = Report(ReportChoice::HighlightedPerson);
        // Stops the test before lines[0] is read from an empty report.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.line);
    }
}

TEST_F(ReportsTest, RecordNumbersOfOneToFourDigitsKeepTheColumns) {
    // "0" marks a slot as free. Filling 3 to 1233 first leaves no gap in the table below record
    // 1234.
    for (int r = 3; r < 1234; ++r) store::WriteSlot(r, "0");
    Put(1, {.LastName = "One", .Sex = "M", .Spouses = {"2"}});
    Put(2, {.Husband = "1", .Wife = "12", .Children = {"123", "1234"}});
    Put(12, {.LastName = "Twelve", .Sex = "F", .Spouses = {"2"}});
    Put(123, {.LastName = "Hundred", .Sex = "M", .Father = "1"});
    Put(1234, {.LastName = "Thousand", .Sex = "M", .Father = "1"});
    Browse(1, 2, 0);
    Lines lines = Report(ReportChoice::AllRecords);
    int firstLines = 0, links = 0;
    for (const auto& line : lines) {
        // The closing lines also begin with a bracket but carry no record number, so they are kept
        // out of the count.
        if (line[0] == '[' && line.rfind("[END]", 0) != 0) {
            ++firstLines;
            EXPECT_EQ(line[9], ' ') << line;
            EXPECT_NE(line[10], ' ') << line;  // the name begins in column 11
        } else if (line[0] == '<') {
            ++links;
            // Positions here count from 0, so 16 and 22 are columns 17 and 23. The search starts
            // behind the closing > and so does not depend on the number's length.
            std::size_t word = line.find_first_not_of(' ', line.find('>') + 1);
            EXPECT_EQ(word, line.find("Child") == std::string::npos ? 16u : 22u) << line;
        }
    }
    EXPECT_EQ(firstLines, 4);
    EXPECT_EQ(links, 8);  // spouse and two children twice, two fathers
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[1234]" + B(4) + "Thousand" + B(26) + "Male"), lines.end());
}

TEST_F(ReportsTest, AllRecordsListsEveryPersonAndEveryMarriageTwice) {
    Family();
    Browse(1, 2, 0);
    Lines lines = Report(ReportChoice::AllRecords);
    Lines starts, ends;
    for (const auto& line : lines) {
        if (line.rfind("[END]", 0) == 0)
            ends.push_back(line);
        else if (line[0] == '[')
            starts.push_back(line.substr(0, line.find(']') + 1));
    }
    // Persons come in record order. Numbers 2, 5 and 8 are couples and get no block of their own.
    EXPECT_EQ(starts, (Lines{"[1]", "[3]", "[4]", "[6]", "[7]", "[9]", "[10]"}));
    EXPECT_EQ(ends.back(), "[END]     The Smith family");
    // Seven persons' blocks and the line for the whole tree.
    EXPECT_EQ(ends.size(), 8u);
    auto count = [&](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    // John has two marriages, and Mary, Tom, Ann and Eve one each. A marriage is written in the
    // block of both partners, which also doubles the dates and children below.
    EXPECT_EQ(count("Spouse"), 6);
    EXPECT_EQ(count("Marriage: 1925, Leeds"), 2);
    EXPECT_EQ(count("Divorce: 1950"), 2);
    EXPECT_EQ(count("Child1: Kid Smith"), 2);
}

TEST_F(ReportsTest, EmptyOrFreeSlotsWriteNothing) {
    // Nothing is stored yet, so slot 1 is empty. Further down it is marked free with "0", and both
    // states must print nothing.
    Browse(1, 0, 0);
    EXPECT_EQ(Report(ReportChoice::AllRecords), (Lines{"[END]     The Smith family"}));
    EXPECT_EQ(Report(ReportChoice::HighlightedPerson), Lines{});
    store::WriteSlot(1, "0");
    EXPECT_EQ(Report(ReportChoice::HighlightedPerson), Lines{});
    EXPECT_EQ(Report(ReportChoice::Descendants), Lines{});
    // On paper only the closing form feed.
    Run(ReportChoice::HighlightedPerson, true, "Y");
    EXPECT_EQ(hp.printed, "\f");
    // The earlier calls of Report did not count as print jobs; only the frame makes one, even for
    // an empty report.
    EXPECT_EQ(hp.printJobs, 1);
}

TEST_F(ReportsTest, DescendantsListing) {
    Family();
    Browse(1, 2, 0);
    // Each marriage is followed to its end before the next: Mary, her children with their own
    // families, then Ann. A spouse has the generation number of the partner, with * in place of
    // the blank before the name.
    Lines expected = {
        "1  John Adam Smith", "1 *Mary Smith", "2    Tom Smith", "2   *Eve Green", "3      Kid Smith",
        "2    Sue Smith",     "1 *Ann Lee",    "[END]  Descendents of John Adam Smith",
    };
    EXPECT_EQ(Report(ReportChoice::Descendants), expected);
}

TEST_F(ReportsTest, DescendantsPrefixIsTwiceTheGenerationWide) {
    // Eleven generations: person 2g-1 married in couple 2g, whose child is 2g+1.
    for (int g = 1; g <= 11; ++g) {
        Put(2 * g - 1, {.LastName = "P" + std::to_string(g), .Sex = "M",
                        .Spouses = {g < 11 ? std::to_string(2 * g) : ""}});
        if (g < 11) Put(2 * g, {.Husband = std::to_string(2 * g - 1), .Children = {std::to_string(2 * g + 1)}});
    }
    Browse(1, 2, 0);
    Lines lines = Report(ReportChoice::Descendants);
    // Eleven persons, ten marriage lines and the [END] line. The last person has no marriage.
    ASSERT_EQ(lines.size(), 22u);
    for (int g = 1; g <= 11; ++g) {
        std::string number = std::to_string(g);
        // The number is padded to 2g characters: generation 1 gives "1" and 1 blank, generation 10
        // gives "10" and 18 blanks.
        std::string prefix = number + B(2 * g - static_cast<int>(number.size()));
        EXPECT_EQ(lines[static_cast<std::size_t>(2 * g - 2)], prefix + " P" + number);
        if (g < 11) {
            // These couples name no wife, yet the marriage keeps its line, with nothing after the
            // *.
            EXPECT_EQ(lines[static_cast<std::size_t>(2 * g - 1)], prefix + "*");
        }
    }
}

TEST_F(ReportsTest, DescendantReachedByTwoPathsIsListedTwice) {
    Put(1, {.LastName = "R", .Sex = "M", .Spouses = {"2"}});
    Put(2, {.Husband = "1", .Wife = "3", .Children = {"4", "5"}});
    Put(3, {.LastName = "W", .Sex = "F", .Spouses = {"2"}});
    Put(4, {.LastName = "B", .Sex = "M", .Father = "1", .Spouses = {"6"}});
    Put(5, {.LastName = "C", .Sex = "F", .Father = "1", .Spouses = {"6"}});
    Put(6, {.Husband = "4", .Wife = "5", .Children = {"7"}});
    Put(7, {.LastName = "Z", .Sex = "M", .Father = "4"});
    Browse(1, 2, 0);
    // B and C are both children of R and married to each other, so Z is reached through either.
    // Leaving out persons already listed anywhere would lose the second Z; only a person met again
    // on the way down from the root may be left out.
    Lines expected = {"1  R",   "1 *W",        "2    B", "2   *C", "3      Z", "2    C",
                      "2   *B", "3      Z", "[END]  Descendents of R"};
    EXPECT_EQ(Report(ReportChoice::Descendants), expected);
}

TEST_F(ReportsTest, LoopInADamagedTreeEnds) {
    // The children of couple 5: back to the root, to C himself, or links
    // that name no person (a marriage, a free slot, a slot past the data).
    const std::vector<std::string> cases[] = {{"1"}, {"4"}, {"2", "7", "99"}};
    // Each round rewrites the same slots, so the children of couple 5 are the only difference and
    // the expected listing stays the same.
    for (const auto& children : cases) {
        Put(1, {.LastName = "A", .Sex = "M", .Spouses = {"2"}});
        Put(2, {.Husband = "1", .Wife = "3", .Children = {"4"}});
        Put(3, {.LastName = "W", .Sex = "F", .Spouses = {"2"}});
        Put(4, {.LastName = "C", .Sex = "M", .Father = "1", .Spouses = {"5"}});
        store::CoupleBuffer = {.Husband = "4", .Wife = "6"};
        // Copied into the cleared buffer because the cases differ in length; the places left over
        // stay empty and name nobody.
        std::copy(children.begin(), children.end(), store::CoupleBuffer.Children.begin());
        store::StoreCouple(5);
        Put(6, {.LastName = "D", .Sex = "F", .Spouses = {"5"}});
        store::WriteSlot(7, "0");
        Browse(1, 2, 0);
        Lines expected = {"1  A", "1 *W", "2    C", "2   *D", "[END]  Descendents of A"};
        EXPECT_EQ(Report(ReportChoice::Descendants), expected) << children[0];
    }
    // The person in the loop is still listed when reached outside it.
    Put(5, {.Husband = "4", .Wife = "6", .Children = {"1"}});
    // Starting from C, the child link leads to A, who is new on this path and is listed with W.
    // Couple 2 then leads back to C, and there the listing ends.
    Browse(4, 5, 0);
    Lines expected = {"1  C", "1 *D", "2    A", "2   *W", "[END]  Descendents of C"};
    EXPECT_EQ(Report(ReportChoice::Descendants), expected);
}

TEST_F(ReportsTest, PrintedReportAndTheBrowserAfterwards) {
    Family();
    Browse(1, 2, 1);  // cursor on Tom
    ui::WriteAt(5, 8, "browser screen", 0x1E);
    // Copied before the menu opens, so the comparison below covers the menu and the report's box
    // together.
    auto screen = ui::Screen;
    store::Person person = store::PersonBuffer;
    store::Couple couple = store::CoupleBuffer;
    Run(ReportChoice::Descendants, true, "Y");
    // RunReport has put the browser's screen back in ui::Screen but not shown it yet, so the box
    // can still be read from the last shown picture.
    EXPECT_EQ(PresentedText(16, 14, 9), "Tom Smith");
    // The 20 characters, blanks included, cover the 18 of the print question, which starts in the
    // same column.
    EXPECT_EQ(PresentedText(16, 46, 20), "    Printing ...    ");
    Lines expected = {"1  Tom Smith", "1 *Eve Green", "2    Kid Smith", "[END]  Descendents of Tom Smith"};
    EXPECT_EQ(ReportLines(hp.printed), expected);
    EXPECT_EQ(hp.printed.substr(hp.printed.size() - 3), "\r\n\f");
    EXPECT_EQ(hp.printJobs, 1);
    // Done means that the report came to its end. A refused question or an abort leaves the chosen
    // kind in place instead.
    EXPECT_EQ(reports::ReportKind, ReportChoice::Done);
    EXPECT_EQ(ui::Screen, screen);
    EXPECT_TRUE(ui::ScreenSaveStack.empty());
    // The report loads other records into these buffers, so the frame must bring back the top
    // person and the current couple for the browser.
    EXPECT_EQ(store::PersonBuffer, person);
    EXPECT_EQ(store::CoupleBuffer, couple);
    EXPECT_EQ(shell::ScreenMode, shell::Mode::Browser);
}

TEST_F(ReportsTest, WithoutACoupleTheLinksAreEmptiedAfterwards) {
    Family();
    Browse(7, 0, 0);
    // This report reads couples into CoupleBuffer. With no current couple there is none to load
    // back, and without the emptying Sue would be left with another family's links.
    Run(ReportChoice::AllRecords, true, "Y");
    EXPECT_EQ(store::PersonBuffer.FirstName, "Sue");
    EXPECT_EQ(store::CoupleBuffer.Husband, "");
    EXPECT_EQ(store::CoupleBuffer.Wife, "");
    EXPECT_EQ(store::CoupleBuffer.Children, store::Couple{}.Children);
}

TEST_F(ReportsTest, PrintQuestion) {
    Family();
    Browse(1, 2, 0);
    ui::WriteAt(5, 8, "browser screen", 0x1E);
    auto screen = ui::Screen;
    scenario.Wait(1);  // shows the question before the answer
    Run(ReportChoice::AllRecords, true, "N");
    EXPECT_EQ(PresentedText(16, 14, 31), "List all people in family tree.");
    EXPECT_EQ(PresentedText(16, 46, 18), "OK to print (Y/N)?");
    EXPECT_EQ(hp.printed, "");
    EXPECT_EQ(hp.printJobs, 0);
    EXPECT_EQ(reports::ReportKind, ReportChoice::AllRecords);
    EXPECT_EQ(scenario.Message(), "VLM001  Procedure cancelled!");
    // x is not an answer and is passed over; the small n then counts as No.
    for (const char* keys : {"Esc", "x n"}) {
        Run(ReportChoice::AllRecords, true, keys);
        EXPECT_EQ(hp.printed, "") << keys;
        EXPECT_EQ(scenario.Message(), "VLM001  Procedure cancelled!");
    }
    // The message remains after a cancel, so only rows 2 to 24, cells 80 to 1919, are compared
    // with the screen before.
    EXPECT_TRUE(std::equal(ui::Screen.begin() + 80, ui::Screen.begin() + 24 * 80, screen.begin() + 80));
}

TEST_F(ReportsTest, EscWhilePrintingEndsWithTheCancellationLine) {
    Family();
    Browse(1, 2, 0);
    Run(ReportChoice::AllRecords, true, "Y x Esc");  // x is dropped, Esc seen after the second line
    // One key is taken after each printed line: x after the name, Esc after the birth line. The
    // [END] line then takes the place of everything that would follow.
    Lines expected = {"[1]" + B(7) + "John Adam Smith" + B(26) + "Male", B(16) + "Birth: 2 May 1900, Leeds",
                      "[END]     Listing cancelled!"};
    EXPECT_EQ(ReportLines(hp.printed), expected);
    EXPECT_EQ(hp.printed.substr(hp.printed.size() - 5), "\r\n\r\n\f");
    // Esc during output still counts as an end of the report, and the listing itself tells of the
    // cancelling, so there is no message.
    EXPECT_EQ(reports::ReportKind, ReportChoice::Done);
    EXPECT_EQ(scenario.Message(), "");
}

TEST_F(ReportsTest, AbortAtAPrinterFaultPrintsNothingMore) {
    Family();
    Browse(1, 2, 0);
    // One status is used up for each character: 100 good ones let 100 characters through, and the
    // next meets the fault. The a in the keys answers it with abort.
    hp.printerFaults.assign(100, 0);
    hp.printerFaults.push_back(platform::PrinterOutOfPaper);
    Run(ReportChoice::AllRecords, true, "Y a");
    EXPECT_EQ(hp.printed.size(), 100u);
    // Even the closing form feed is left out after an abort, though the buffers are still
    // restored.
    EXPECT_EQ(hp.printed.find('\f'), std::string::npos);
    EXPECT_EQ(hp.printJobs, 1);
    EXPECT_EQ(reports::ReportKind, ReportChoice::AllRecords);
    EXPECT_EQ(scenario.Message(), "VLM001  Procedure cancelled!");
    EXPECT_EQ(store::PersonBuffer.FirstName, "John");
}

TEST_F(ReportsTest, EscAtAScreenPauseShowsOnlyTheCancellationLine) {
    Family();
    Browse(1, 2, 0);
    ui::WriteAt(5, 8, "browser screen", 0x1E);
    auto screen = ui::Screen;
    // The first block ends with a pause; Esc there; the cancellation line
    // then stands alone and waits for a key (shown by the clock step).
    scenario.Keys("Esc").Wait(1).Keys("x");
    // Written out instead of calling Run, whose key string has no place for the clock step between
    // the two keys.
    reports::ShowListMenu();
    reports::ReportKind = ReportChoice::AllRecords;
    reports::ReportToPrinter = false;
    reports::RunReport();
    // Both keys are used up, which shows that the cancellation line did wait for the second one.
    EXPECT_TRUE(hp.ScriptEmpty());
    // The line has 28 characters, so 52 blanks fill the row. They and the empty rows below show
    // that the first block was cleared away.
    EXPECT_EQ(PresentedText(2, 1, 80), "[END]     Listing cancelled!" + B(52));
    for (int row = 3; row <= 24; ++row) EXPECT_EQ(PresentedText(row, 1, 80), B(80)) << row;
    EXPECT_EQ(reports::ReportKind, ReportChoice::Done);
    // The whole screen is compared here, since cancelling at a pause leaves no message behind.
    EXPECT_EQ(ui::Screen, screen);
    EXPECT_EQ(scenario.Message(), "");
}

}  // namespace
