// The family index and the tree files: create, retrieve, save and delete
// from the main menu, on real files in the scenario's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <set>

#include "harness/scenario.h"
#include "shell/shell.h"
#include "store/family.h"
#include "store/records.h"
#include "store/text.h"
#include "ui/editor.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

using platform::SoundKind;
// In the tree list these swap roles: the selected line is in Standard, the others in Inverse like
// the box.
constexpr int Inverse = 0x71, Standard = 0x1F;
const std::string Sep(1, store::FieldSeparator);

// The 90 lines of an index with the given entries.
std::vector<std::string> Index(std::initializer_list<std::pair<int, std::string>> entries) {
    // Empty lines stand for free numbers. Entry n goes on line n, so index n - 1, and n must be 1
    // to MaxTrees.
    std::vector<std::string> lines(store::MaxTrees);
    for (const auto& [n, text] : entries) lines[static_cast<std::size_t>(n - 1)] = text;
    return lines;
}

// A person record line.
std::string PersonLine(const std::string& last, const std::string& first) {
    // The leading character is the record kind. The text is compared byte for byte with what the
    // store holds, so the number of separators, 26 in all, is part of the expected value.
    return "1" + last + Sep + Sep + first + Sep + Sep + "M" + std::string(22, store::FieldSeparator);
}

// A tree file's lines: n people and the closing empty line.
std::vector<std::string> TreeLines(int n, const std::string& last = "Smith") {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back(PersonLine(last, "P" + std::to_string(i)));
    // The closing empty line is what a save writes after the last record, so files built here can
    // be compared directly with saved ones.
    lines.emplace_back();
    return lines;
}

// The files in the folder, without the lock files of the trees and the
// index (".tree1.vlm.lock"), which stay once made.
std::set<std::string> FilesIn(const test::Scenario& s) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(s.Dir())) {
        std::string name = e.path().filename().string();
        if (!(name[0] == '.' && name.ends_with(".lock"))) names.insert(name);
    }
    return names;
}

// store::DataDirectory is a global, so it is cleared before and after each test; otherwise a test
// that sets a folder would send the next one's files there.
class Family : public ::testing::Test {
protected:
    test::Scenario s;
    void SetUp() override { store::DataDirectory.clear(); }
    void TearDown() override { store::DataDirectory.clear(); }

    // Puts the data directory (DOS form) in CONFIG.VLM and in effect.
    void UseDirectory(const std::string& dos) {
        s.WriteFile("CONFIG.VLM", test::Scenario::CrLf({"", dos, "00"}));
        store::DataDirectory = dos;
    }
};

TEST_F(Family, FirstTreeInAnEmptyDirectory) {
    // The script ends with the description box open, so the box can be checked; the next keys then
    // complete the same create.
    s.Keys("C").Run();
    EXPECT_TRUE(s.Shows(19, 20, "Enter a description of the new family tree", Inverse));
    EXPECT_TRUE(s.Shows(18, 18, "\xDA\xC4", Inverse));
    s.Type("Smith family").Keys("Enter").Run();
    EXPECT_EQ(s.Message(), "");
    EXPECT_EQ(store::CurrentTree, 1);
    EXPECT_FALSE(store::ModifiedFlag);
    EXPECT_EQ(s.ReadFile("tree1.vlm"), "\r\n");
    EXPECT_EQ(s.ReadFile("family.vlm"), test::Scenario::CrLf(Index({{1, "Smith family"}})));
    // Descriptions are centred on row 21, from column 41 minus half the length rounded down: 12
    // characters start at 35, "[none]" at 38, "One" at 40.
    EXPECT_TRUE(s.Shows(21, 35, "Smith family", Standard));
}

TEST_F(Family, CreateTakesTheFirstFreeNumber) {
    // A gap is used before the end: with 1 and 3 taken the new tree gets 2. Nine taken give 10,
    // which checks a number of two digits in the file name.
    struct Case {
        std::vector<std::string> index;
        int number;
        const char* file;
    } cases[] = {
        {Index({{1, "One"}, {3, "Three"}}), 2, "tree2.vlm"},
        {Index({{1, "a"}, {2, "a"}, {3, "a"}, {4, "a"}, {5, "a"}, {6, "a"}, {7, "a"}, {8, "a"}, {9, "a"}}), 10,
         "tree10.vlm"},
        {{"One", "Two"}, 3, "tree3.vlm"},  // a short index: the rest are free
    };
    for (const auto& c : cases) {
        test::Scenario t;
        store::DataDirectory.clear();
        t.WriteFile("family.vlm", test::Scenario::CrLf(c.index));
        t.Keys("C").Type("New").Keys("Enter").Run();
        EXPECT_EQ(store::CurrentTree, c.number);
        EXPECT_EQ(t.ReadFile(c.file), "\r\n");
        auto lines = platform::SplitLines(t.ReadFile("family.vlm"));
        // A two-line index must come back with 90 lines. The assertion stops here otherwise, as
        // the next lines index into the result.
        ASSERT_EQ(lines.size(), 90u);
        EXPECT_EQ(lines[static_cast<std::size_t>(c.number - 1)], "New");
        EXPECT_EQ(lines[0], c.index[0]);
    }
}

TEST_F(Family, CreateWithAFullIndexAsksBothQuestionsThenChangesNothing) {
    std::vector<std::string> full(90, "Tree");
    s.WriteFile("family.vlm", test::Scenario::CrLf(full));
    s.WriteFile("tree1.vlm", test::Scenario::CrLf(TreeLines(2)));
    s.Keys("R Enter").Run();
    // Without the flag C would not ask about saving, and the N below would become part of the
    // description.
    store::ModifiedFlag = true;  // as after an edit
    s.Keys("C N X Enter").Run();
    EXPECT_TRUE(s.Platform().ScriptEmpty());
    EXPECT_EQ(ui::EditResult, "X");  // the N answered the question
    EXPECT_EQ(s.Message(), "VLM664  Not created because FAMILY.VLM is full!");
    EXPECT_EQ(store::CurrentTree, 1);
    EXPECT_TRUE(store::ModifiedFlag);
    EXPECT_EQ(store::Slot(1), PersonLine("Smith", "P1"));
    EXPECT_EQ(s.ReadFile("family.vlm"), test::Scenario::CrLf(full));
    EXPECT_EQ(FilesIn(s), (std::set<std::string>{"family.vlm", "tree1.vlm"}));
}

TEST_F(Family, AnEmptyOrCancelledDescriptionCreatesNoTree) {
    // In the last script the first Esc empties the typed x and the second cancels, as in the line
    // editor's own table.
    for (const char* keys : {"C Enter", "C Esc", "C x Esc Esc"}) {
        test::Scenario t;
        t.Keys(keys).Run();
        EXPECT_EQ(t.Message(), "VLM001  Procedure cancelled!") << keys;
        EXPECT_EQ(store::CurrentTree, 0);
        EXPECT_TRUE(t.Shows(21, 38, "[none]"));
        EXPECT_FALSE(t.FileExists("family.vlm"));
        EXPECT_FALSE(t.FileExists("tree1.vlm"));
    }
}

TEST_F(Family, SaveWritesTheRecordsAndOneEmptyLine) {
    // Five records without the closing line, read with LF line ends.
    std::string lf;
    for (int i = 1; i <= 5; ++i) lf += PersonLine("Lee", "P" + std::to_string(i)) + "\n";
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{1, "Lee"}})));
    s.WriteFile("tree1.vlm", lf);
    s.Keys("R Enter").Run();
    // A save is refused with VLM669 while the flag is off, so it is set though no record changed.
    store::ModifiedFlag = true;
    s.Keys("S").Run();
    EXPECT_EQ(s.Message(), "");
    EXPECT_FALSE(store::ModifiedFlag);
    EXPECT_EQ(s.ReadFile("tree1.vlm"), test::Scenario::CrLf(TreeLines(5, "Lee")));
}

// The ten records of the first tree must not show through behind the two of the second, or a later
// save would write them into the wrong file.
TEST_F(Family, RetrievingAShortFileLeavesTheRestOfTheTableEmpty) {
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{1, "Big"}, {2, "Small"}})));
    s.WriteFile("tree1.vlm", test::Scenario::CrLf(TreeLines(10)));
    s.WriteFile("tree2.vlm", test::Scenario::CrLf({PersonLine("Ng", "A"), PersonLine("Ng", "B")}));
    s.Keys("R Enter R Down Enter").Run();
    EXPECT_EQ(store::CurrentTree, 2);
    EXPECT_TRUE(s.Shows(21, 39, "Small", Standard));
    EXPECT_EQ(store::Slot(2), PersonLine("Ng", "B"));
    for (int r = 3; r <= store::RecordCapacity; ++r) ASSERT_EQ(store::Slot(r), "") << r;
}

TEST_F(Family, TheTreeList) {
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{5, "Five"}, {80, std::string(60, 'e')}})));
    s.Keys("R").Run();
    EXPECT_TRUE(s.Shows(4, 11, std::string(25, ' ') + "[not used]" + std::string(25, ' '), Standard));
    EXPECT_TRUE(s.Shows(8, 11, store::PadRight("Five", 60), Inverse));
    EXPECT_EQ(s.Text(25, 46, 10), "\xDDRec\xDE\xDD  1\xDE");
    EXPECT_TRUE(s.Shows(3, 9, std::string(1, '\xDB'), Inverse));
    EXPECT_TRUE(s.Shows(17, 7, "\xB0\xB0", 0x17));

    // The list shows 18 lines, so the last window is 73 to 90. Movement wraps over the ends: PgDn
    // goes 1, 19, 37, 55, 73 and then 1, and PgUp from 2 gives 2 - 18 + 90 = 74. Bksp acts as Up
    // and Space as Down.
    struct Case {
        const char* keys;
        int selected;  // tree number under the highlight
        int firstShown;
    } cases[] = {
        {"End", 90, 73},          {"End Down", 1, 1},     {"Up", 90, 73},      {"Bksp", 90, 73},
        {"Space Down", 3, 1},     {"PgDn", 19, 19},       {"PgUp", 73, 73},    {"End Home", 1, 1},
        {"PgDn PgDn PgDn PgDn PgDn", 1, 1},               {"Down PgUp", 74, 73},
        {"End Enter", 90, 73},    // "[not used]": a chirp, the list stays
    };
    for (const auto& c : cases) {
        test::Scenario t;
        t.WriteFile("family.vlm", test::Scenario::CrLf(Index({{5, "Five"}, {80, std::string(60, 'e')}})));
        t.Keys("R").Keys(c.keys).Run();
        std::string tag = std::to_string(c.selected);
        EXPECT_EQ(t.Text(25, 51, 5), "\xDD" + std::string(3 - tag.size(), ' ') + tag + "\xDE") << c.keys;
        // The window's first line is on row 4: tree 74 in a window from 73 is on row 5.
        int row = 4 + c.selected - c.firstShown;
        EXPECT_EQ(t.Attr(row, 11), Standard) << c.keys;
        EXPECT_EQ(t.Attr(row == 4 ? 5 : 4, 11), Inverse) << c.keys;
        EXPECT_EQ(t.CountSounds(SoundKind::Chirp), std::string(c.keys).find("Enter") != std::string::npos ? 1 : 0)
            << c.keys;
        EXPECT_EQ(store::CurrentTree, 0) << c.keys;
    }
    // A 60-character description fills its line exactly; Enter on it retrieves.
    const char* toTree80 = "R End Up Up Up Up Up Up Up Up Up Up";
    for (bool enter : {false, true}) {
        test::Scenario t;
        t.WriteFile("family.vlm", test::Scenario::CrLf(Index({{5, "Five"}, {80, std::string(60, 'e')}})));
        t.WriteFile("tree80.vlm", test::Scenario::CrLf(TreeLines(1)));
        t.Keys(toTree80).Keys(enter ? "Enter" : "").Run();
        if (!enter) {
            EXPECT_TRUE(t.Shows(11, 11, std::string(60, 'e'), Standard));
            EXPECT_TRUE(t.Shows(11, 71, " \xDB", Inverse));
            continue;
        }
        EXPECT_EQ(store::CurrentTree, 80);
        EXPECT_EQ(store::Slot(1), PersonLine("Smith", "P1"));
        EXPECT_TRUE(t.Shows(21, 11, std::string(60, 'e'), Standard));
        EXPECT_EQ(t.Text(25, 46, 10), std::string(10, ' '));  // the tags went with the list
    }
}

TEST_F(Family, MessagesOfTheTreeActions) {
    // current is the tree expected to be current afterwards: a tree retrieved earlier stays so
    // when a question is cancelled, and one whose file cannot be read does not become so.
    struct Case {
        const char* what;
        std::vector<std::string> index;
        const char* keys;
        const char* message;
        int current;
    } cases[] = {
        {"retrieve with no trees", {}, "R", "VLM665  No family trees to retrieve!", 0},
        {"save with no tree", Index({{1, "One"}}), "S", "VLM666  You must first create/retrieve a family tree!", 0},
        {"delete with no tree", Index({{1, "One"}}), "D", "VLM666  You must first create/retrieve a family tree!",
         0},
        {"save right after retrieve", Index({{1, "One"}}), "R Enter S",
         "VLM669  Not saved - the family tree was not changed!", 1},
        {"Esc in the list", Index({{1, "One"}}), "R Esc", "VLM001  Procedure cancelled!", 0},
        {"N at the delete question", Index({{1, "One"}}), "R Enter D N", "VLM001  Procedure cancelled!", 1},
        {"Esc at the delete question", Index({{1, "One"}}), "R Enter D Esc", "VLM001  Procedure cancelled!", 1},
        {"tree file missing", Index({{1, "One"}, {2, "Two"}}), "R Down Enter", "VLM663  Error reading TREEnn.VLM!",
         0},
    };
    for (const auto& c : cases) {
        test::Scenario t;
        // A row with an empty index gets no index file at all, which is how a folder without trees
        // looks.
        if (!c.index.empty()) t.WriteFile("family.vlm", test::Scenario::CrLf(c.index));
        t.WriteFile("tree1.vlm", test::Scenario::CrLf(TreeLines(1)));
        t.Keys(c.keys).Run();
        EXPECT_EQ(t.Message(), c.message) << c.what;
        EXPECT_EQ(store::CurrentTree, c.current) << c.what;
        EXPECT_TRUE(t.FileExists("tree1.vlm")) << c.what;
    }
}

TEST_F(Family, DeleteErasesTheTreeAndItsEntryWithoutAskingToSave) {
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{1, "One"}, {2, "Two"}})));
    s.WriteFile("TREE1.VLM", test::Scenario::CrLf(TreeLines(3)));
    s.Keys("R Enter").Run();
    // With changes pending, a question about saving would use up the Y and leave the delete
    // unanswered.
    store::ModifiedFlag = true;
    s.Keys("D Y").Run();
    EXPECT_TRUE(s.Platform().ScriptEmpty());
    EXPECT_EQ(s.Message(), "VLM667  Family tree deleted from disk!");
    EXPECT_TRUE(s.Shows(21, 38, "[none]", Standard));
    EXPECT_EQ(store::CurrentTree, 0);
    EXPECT_FALSE(store::ModifiedFlag);
    EXPECT_FALSE(s.FileExists("TREE1.VLM"));
    // The entry's line is emptied, not taken out, so tree 2 keeps its number.
    EXPECT_EQ(s.ReadFile("family.vlm"), test::Scenario::CrLf(Index({{2, "Two"}})));
    // The number is free again.
    s.Keys("C").Type("Again").Keys("Enter");
    s.Run();
    EXPECT_EQ(store::CurrentTree, 1);
    EXPECT_EQ(s.ReadFile("tree1.vlm"), "\r\n");
}

// Deleting depends on the index: the tree file may go only after the index has been written
// without it. In the other order a failed write would leave an entry pointing to no file.
TEST_F(Family, ADeleteWhoseIndexCannotBeWrittenSaysSo) {
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{1, "One"}})));
    s.WriteFile("tree1.vlm", test::Scenario::CrLf(TreeLines(1)));
    s.Keys("R Enter").Run();
    s.Platform().failWrites = true;
    s.Keys("D Y").Run();
    // Not "deleted from disk": the index on disk still lists the tree, so
    // its file stays and it stays current.
    EXPECT_EQ(s.Message(), "VLM661  Error writing FAMILY.VLM!");
    EXPECT_EQ(store::CurrentTree, 1);
    EXPECT_EQ(s.ReadFile("family.vlm"), test::Scenario::CrLf(Index({{1, "One"}})));
    EXPECT_EQ(s.ReadFile("tree1.vlm"), test::Scenario::CrLf(TreeLines(1)));
}

TEST_F(Family, AFailedSaveKeepsTheOldFileAndTheChanges) {
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{1, "One"}})));
    s.WriteFile("tree1.vlm", test::Scenario::CrLf(TreeLines(2)));
    s.Keys("R Enter").Run();
    // Adds a third record directly in the table, with an empty slot after it; no editing code
    // runs, so the flag is set by hand.
    store::WriteSlot(3, PersonLine("New", "Person"));
    store::WriteSlot(4, "");
    store::ModifiedFlag = true;
    s.Platform().failWrites = true;
    s.Keys("S").Run();
    EXPECT_EQ(s.Message(), "VLM662  Error writing TREEnn.VLM!");
    // The flag must survive the failure, or E, C and R would not offer to save again.
    EXPECT_TRUE(store::ModifiedFlag);
    EXPECT_EQ(s.ReadFile("tree1.vlm"), test::Scenario::CrLf(TreeLines(2)));
    EXPECT_EQ(FilesIn(s), (std::set<std::string>{"family.vlm", "tree1.vlm"}));

    // Ending the program: the save fails, so the program stays with the
    // message, and the records are still there to be saved later.
    s.Keys("E Y").Run();
    EXPECT_FALSE(s.Ended());
    EXPECT_EQ(s.Message(), "VLM662  Error writing TREEnn.VLM!");
    EXPECT_TRUE(s.Shows(21, 40, "One", Standard));

    // Create and retrieve do not throw the changes away either.
    for (const char* keys : {"C Y", "R Y"}) {
        // Y asks for the save, which fails, and the command must stop there before its own work
        // begins.
        s.Keys(keys).Run();
        EXPECT_EQ(s.Message(), "VLM662  Error writing TREEnn.VLM!") << keys;
        EXPECT_TRUE(s.Platform().ScriptEmpty()) << keys;  // no editor, no list
        EXPECT_EQ(store::Slot(3), PersonLine("New", "Person")) << keys;
        EXPECT_EQ(store::CurrentTree, 1);
    }

    s.Platform().failWrites = false;
    s.Keys("S").Run();
    EXPECT_EQ(s.Message(), "");
    EXPECT_EQ(s.ReadFile("tree1.vlm"), test::Scenario::CrLf({PersonLine("Smith", "P1"), PersonLine("Smith", "P2"),
                                                              PersonLine("New", "Person"), ""}));
}

// A create that cannot write the tree file or its line of the index makes
// no tree: the tree that was current stays so with its changes, and nothing
// is left on disk that a later create could overwrite unlisted.
TEST_F(Family, ACreateThatCannotBeWrittenLeavesTheTreeThatWasCurrent) {
    struct Case {
        const char* what;
        const char* failing;  // the file whose writes fail
        const char* message;
    } cases[] = {
        {"tree file", "tree2.vlm", "VLM662  Error writing TREEnn.VLM!"},
        {"index", "family.vlm", "VLM661  Error writing FAMILY.VLM!"},
    };
    for (const auto& c : cases) {
        test::Scenario t;
        t.WriteFile("family.vlm", test::Scenario::CrLf(Index({{1, "One"}})));
        t.WriteFile("tree1.vlm", test::Scenario::CrLf(TreeLines(2)));
        t.Keys("R Enter").Run();
        store::WriteSlot(3, PersonLine("New", "Person"));
        store::ModifiedFlag = true;
        // Just one of the two writes fails in each row, so a create must cope with either being
        // done when the other is not.
        t.Platform().failWritesTo = c.failing;
        // N gives up the changes to tree 1 in favour of the new tree. As no new tree comes about,
        // the changes must still be there and be saved by the S below.
        t.Keys("C N").Type("Lost").Keys("Enter").Run();
        EXPECT_EQ(t.Message(), c.message) << c.what;
        EXPECT_EQ(store::CurrentTree, 1) << c.what;
        EXPECT_TRUE(store::ModifiedFlag) << c.what;
        EXPECT_TRUE(t.Shows(21, 40, "One", Standard)) << c.what;
        EXPECT_EQ(FilesIn(t), (std::set<std::string>{"family.vlm", "tree1.vlm"})) << c.what;
        t.Platform().failWritesTo.clear();
        t.Keys("S").Run();
        EXPECT_EQ(t.ReadFile("tree1.vlm"), test::Scenario::CrLf({PersonLine("Smith", "P1"), PersonLine("Smith", "P2"),
                                                                  PersonLine("New", "Person"), ""}))
            << c.what;
    }
}

TEST_F(Family, AnUnreadableTreeNeverBecomesCurrentOverAnother) {
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{1, "One"}, {2, "Two"}})));
    s.WriteFile("tree1.vlm", test::Scenario::CrLf(TreeLines(2)));
    // Tree 2 is in the index but has no file. If its number were kept after the failed read, the S
    // below would write the records of tree 1 into tree2.vlm.
    s.Keys("R Enter R Down Enter").Run();
    EXPECT_EQ(s.Message(), "VLM663  Error reading TREEnn.VLM!");
    EXPECT_EQ(store::CurrentTree, 1);
    EXPECT_TRUE(s.Shows(21, 40, "One", Standard));
    store::ModifiedFlag = true;
    s.Keys("S").Run();
    EXPECT_FALSE(s.FileExists("tree2.vlm"));
    EXPECT_EQ(s.ReadFile("tree1.vlm"), test::Scenario::CrLf(TreeLines(2)));
}

TEST_F(Family, LinesBeyondTheTableAreKeptOnSave) {
    // One byte short of three whole slots above the reserve must still give a capacity of three.
    s.Platform().freeMemory = store::MemoryReserve + store::SlotBytes * 3 - 1;  // three slots
    std::vector<std::string> lines = TreeLines(5);
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{1, "Big"}})));
    s.WriteFile("tree1.vlm", test::Scenario::CrLf(lines));
    s.Keys("R Enter").Run();
    ASSERT_EQ(store::RecordCapacity, 3);
    EXPECT_EQ(store::Slot(3), lines[2]);
    store::PersonBuffer = {};
    store::LoadPerson(2);
    store::PersonBuffer.FirstName = "Changed";
    // StorePerson must set ModifiedFlag by itself: it is not set by hand here, and without it S
    // would leave the file unchanged.
    store::StorePerson(2);
    s.Keys("S").Run();
    lines[1] = store::Slot(2);
    EXPECT_EQ(s.ReadFile("tree1.vlm"), test::Scenario::CrLf(lines));
}

TEST_F(Family, UpperCaseFilesFromADosDiskComeBackByteForByte) {
    // 81h is above the ASCII range: it must pass through the store and the file unchanged, as one
    // byte and one screen cell.
    std::vector<std::string> index = Index({{1, "M\x81ller family"}, {7, "Other"}});
    std::vector<std::string> tree = TreeLines(3, "M\x81ller");
    // A record of kind 2 goes before the closing empty line, which makes it slot 4 after the three
    // persons.
    tree.insert(tree.end() - 1, "2" + std::string("1") + Sep + "2" + std::string(38, store::FieldSeparator));
    const std::string family = test::Scenario::CrLf(index), treeBytes = test::Scenario::CrLf(tree);
    s.WriteFile("FAMILY.VLM", family);
    s.WriteFile("TREE1.VLM", treeBytes);
    {
        test::Scenario list;
        list.WriteFile("FAMILY.VLM", family);
        list.Keys("R").Run();
        EXPECT_TRUE(list.Shows(4, 11, store::PadRight("M\x81ller family", 60), Standard));
        EXPECT_TRUE(list.Shows(10, 11, store::PadRight("Other", 60), Inverse));
    }
    s.Keys("R Enter").Run();
    EXPECT_EQ(store::CurrentTree, 1);
    EXPECT_TRUE(s.Shows(21, 35, "M\x81ller family", Standard));
    EXPECT_EQ(store::SlotKind(4), '2');
    store::ModifiedFlag = true;
    s.Keys("S").Run();
    EXPECT_EQ(s.Message(), "");
    ASSERT_TRUE(store::WriteFamilyIndex());
    // Writing must reuse the names found on disk; lower-case files next to them would show up
    // here.
    EXPECT_EQ(FilesIn(s), (std::set<std::string>{"FAMILY.VLM", "TREE1.VLM"}));
    EXPECT_EQ(s.ReadFile("FAMILY.VLM"), family);
    EXPECT_EQ(s.ReadFile("TREE1.VLM"), treeBytes);
}

TEST_F(Family, TheDataDirectory) {
    std::filesystem::create_directory(s.Dir() + "trees");
    // DosDirectory gives no closing backslash for a folder, so one is added; LinuxFolder takes
    // both forms.
    UseDirectory(store::DosDirectory(s.Dir() + "trees/") + "\\");
    s.Keys("C").Type("Here").Keys("Enter").Run();
    EXPECT_EQ(s.Message(), "");
    EXPECT_EQ(s.ReadFile("trees/tree1.vlm"), "\r\n");
    EXPECT_TRUE(s.FileExists("trees/family.vlm"));
    EXPECT_FALSE(s.FileExists("family.vlm"));

    // Another drive stands for no folder: nothing is read or written.
    test::Scenario t;
    t.WriteFile("CONFIG.VLM", test::Scenario::CrLf({"", "D:\\TREES\\", "00"}));
    // An index in the start folder: were D: to fall back to that folder, R would open the list in
    // place of the message.
    t.WriteFile("family.vlm", test::Scenario::CrLf(Index({{1, "Not there"}})));
    store::DataDirectory = "D:\\TREES\\";
    t.Keys("R").Run();
    EXPECT_EQ(t.Message(), "VLM665  No family trees to retrieve!");
    t.Keys("C").Type("Lost").Keys("Enter");
    t.Run();
    EXPECT_EQ(t.Message(), "VLM661  Error writing FAMILY.VLM!");
    EXPECT_EQ(store::CurrentTree, 0);
    EXPECT_FALSE(t.FileExists("tree1.vlm"));

    // A folder that does not exist: the writes fail for real.
    test::Scenario u;
    u.WriteFile("CONFIG.VLM", test::Scenario::CrLf({"", "C:\\no\\such\\folder\\", "00"}));
    store::DataDirectory = "C:\\no\\such\\folder\\";
    // The path maps to a folder name here, so the failure comes with a real write and is reported
    // for the tree file, not for the index as with D:.
    u.Keys("C").Type("Nowhere").Keys("Enter").Run();
    EXPECT_EQ(u.Message(), "VLM662  Error writing TREEnn.VLM!");
    EXPECT_EQ(store::CurrentTree, 0);
}

TEST(DosPaths, MappedToLinuxFolders) {
    test::Scenario s;
    const std::string start = s.Dir();
    struct Case {
        std::string dos, linux;
    } cases[] = {
        {"", start},
        {"C:\\home\\ann\\trees\\", "/home/ann/trees/"},
        {"c:\\home\\ann\\trees", "/home/ann/trees/"},
        {"C:\\", "/"},
        {"C:", start},
        {"C:TREES\\", start + "TREES/"},
        {"\\tmp\\", "/tmp/"},
        {"D:\\TREES\\", ""},
        {"a:\\", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(store::LinuxFolder(c.dos), c.linux) << c.dos;

    EXPECT_EQ(store::DosDirectory("/home/ann/trees/"), "C:\\home\\ann\\trees");
    EXPECT_EQ(store::DosDirectory("/home/ann"), "C:\\home\\ann");
    EXPECT_EQ(store::DosDirectory("/"), "C:\\");
    // The round trip must return the same folder: DosDirectory drops the closing slash and
    // LinuxFolder puts it back.
    EXPECT_EQ(store::LinuxFolder(store::DosDirectory(start)), start);
}

}  // namespace
