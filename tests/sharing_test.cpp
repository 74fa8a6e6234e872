// Sharing the data directory with other programs: what another program (a
// second velmora, velmora-gedcom, an editor) does on disk while this one
// runs is never undone or overwritten. The test plays the other program:
// it writes the files and takes the locks itself.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "gedcom.h"
#include "harness/scenario.h"
#include "store/family.h"
#include "store/records.h"

namespace {

const std::string Sep(1, store::FieldSeparator);

std::string PersonLine(const std::string& last, const std::string& first) {
    return "1" + last + Sep + Sep + first + Sep + Sep + "M" + std::string(22, store::FieldSeparator);
}

// The 90 lines of an index with the given entries.
std::vector<std::string> Index(std::initializer_list<std::pair<int, std::string>> entries) {
    std::vector<std::string> lines(store::MaxTrees);
    for (const auto& [n, text] : entries) lines[static_cast<std::size_t>(n - 1)] = text;
    return lines;
}

std::string Tree(std::initializer_list<std::string> records) {
    std::vector<std::string> lines(records);
    lines.emplace_back();
    return test::Scenario::CrLf(lines);
}

// Another program's lock on a file of the folder, as it holds a tree.
class OtherProgram {
public:
    explicit OtherProgram(const std::string& path) : handle_(platform::Current->LockFile(path, false)) {}
    ~OtherProgram() { platform::UnlockFile(handle_); }
    bool Holds() const { return handle_ >= 0; }

private:
    int handle_;
};

// True when no program holds tree n of the scenario's folder.
bool Free(const test::Scenario& s, int n) { return OtherProgram(s.Path(".tree" + std::to_string(n) + ".vlm.lock")).Holds(); }

class Sharing : public ::testing::Test {
protected:
    test::Scenario s;
    void SetUp() override { store::DataDirectory.clear(); }
    void TearDown() override { store::DataDirectory.clear(); }
};

// The index on disk changed after it was read (another velmora created
// "Beta", velmora-gedcom imported tree 3): a create takes a number free on
// disk, and a create or delete changes only its own line.
TEST_F(Sharing, CreateAndDeleteChangeOnlyTheirOwnLine) {
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{2, "Two"}})));
    s.WriteFile("tree2.vlm", Tree({PersonLine("Two", "A")}));
    s.Run();  // started: the index in memory has only tree 2
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{1, "Beta"}, {2, "Two"}, {3, "Imported"}})));
    s.WriteFile("tree1.vlm", Tree({PersonLine("Beta", "B")}));
    s.WriteFile("tree3.vlm", Tree({PersonLine("Imp", "C")}));
    s.Keys("C").Type("Alpha").Keys("Enter").Run();
    EXPECT_EQ(s.Message(), "");
    EXPECT_EQ(store::CurrentTree, 4);
    EXPECT_EQ(s.ReadFile("tree4.vlm"), "\r\n");
    EXPECT_EQ(s.ReadFile("tree1.vlm"), Tree({PersonLine("Beta", "B")}));
    EXPECT_EQ(s.ReadFile("tree3.vlm"), Tree({PersonLine("Imp", "C")}));
    EXPECT_EQ(s.ReadFile("family.vlm"),
              test::Scenario::CrLf(Index({{1, "Beta"}, {2, "Two"}, {3, "Imported"}, {4, "Alpha"}})));

    // Meanwhile tree 1 was deleted and tree 5 made elsewhere.
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{2, "Two"}, {3, "Imported"}, {4, "Alpha"}, {5, "Five"}})));
    s.Keys("D Y").Run();
    EXPECT_EQ(s.Message(), "VLM667  Family tree deleted from disk!");
    EXPECT_EQ(s.ReadFile("family.vlm"), test::Scenario::CrLf(Index({{2, "Two"}, {3, "Imported"}, {5, "Five"}})));
    EXPECT_TRUE(s.FileExists("tree3.vlm"));
    EXPECT_FALSE(s.FileExists("tree4.vlm"));
    // The list shows the trees on disk.
    s.Keys("R").Run();
    EXPECT_TRUE(s.Shows(8, 11, "Five"));
}

// A number is free only when no tree file with records stands under it, in
// any letter case, and no program holds it (one in the middle of a create).
TEST_F(Sharing, CreateNeverOverwritesATreeFile) {
    struct Case {
        const char* what;
        const char* file;
        std::string bytes;
        int held;  // a number another program holds, or 0
        int number;
    } cases[] = {
        {"file without index line", "tree1.vlm", Tree({PersonLine("Kept", "A")}), 0, 2},
        {"upper-case file", "TREE1.VLM", Tree({PersonLine("Kept", "A")}), 0, 2},
        {"file of a damaged tree", "Tree1.Vlm", "\r\n" + PersonLine("Kept", "A") + "\r\n", 0, 2},
        {"empty tree file", "tree1.vlm", "\r\n", 0, 1},
        {"number held", "tree2.vlm", Tree({PersonLine("Kept", "A")}), 1, 3},
    };
    for (const auto& c : cases) {
        test::Scenario t;
        t.WriteFile(c.file, c.bytes);
        OtherProgram other(t.Path(".tree" + std::to_string(c.held) + ".vlm.lock"));
        t.Keys("C").Type("New").Keys("Enter").Run();
        EXPECT_EQ(t.Message(), "") << c.what;
        EXPECT_EQ(store::CurrentTree, c.number) << c.what;
        EXPECT_EQ(t.ReadFile("tree" + std::to_string(c.number) + ".vlm"), "\r\n") << c.what;
        if (c.number != 1) {
            EXPECT_EQ(t.ReadFile(c.file), c.bytes) << c.what;
        }
    }
}

// A tree is held by the program that has it current: another program's
// retrieve is refused and changes nothing; the hold ends with a retrieve of
// another tree, a delete, and a change of directory.
TEST_F(Sharing, ATreeIsHeldByOneProgram) {
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{1, "One"}, {2, "Two"}})));
    s.WriteFile("tree1.vlm", Tree({PersonLine("One", "A")}));
    s.WriteFile("tree2.vlm", Tree({PersonLine("Two", "B")}));
    s.Keys("R Enter").Run();
    ASSERT_EQ(store::CurrentTree, 1);
    EXPECT_FALSE(Free(s, 1));
    {
        OtherProgram other(s.Path(".tree2.vlm.lock"));
        ASSERT_TRUE(other.Holds());
        s.Keys("R Down Enter").Run();
        EXPECT_EQ(s.Message(), "VLM668  Family tree in use by another program!");
        EXPECT_EQ(store::CurrentTree, 1);
        EXPECT_EQ(store::Slot(1), PersonLine("One", "A"));
        EXPECT_TRUE(s.Shows(21, 40, "One"));
    }
    s.Keys("R Down Enter").Run();
    EXPECT_EQ(store::CurrentTree, 2);
    EXPECT_TRUE(Free(s, 1));
    EXPECT_FALSE(Free(s, 2));
    s.Keys("R Down Enter").Run();  // the same tree again: still held
    EXPECT_EQ(s.Message(), "");
    EXPECT_FALSE(Free(s, 2));
    s.Keys("D Y").Run();
    EXPECT_TRUE(Free(s, 2));
    s.Keys("R Enter").Run();
    EXPECT_FALSE(Free(s, 1));
    std::filesystem::create_directory(s.Path("trees"));
    s.Keys("M D Enter").Type("\\trees").Keys("Enter R").Run();
    EXPECT_EQ(store::CurrentTree, 0);
    EXPECT_TRUE(Free(s, 1));
}

// A save finds the tree file changed on disk since it was read: it does not
// overwrite it but saves the tree as a new one, which becomes current.
TEST_F(Sharing, ASaveNeverOverwritesAnotherVersion) {
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{1, "One"}, {2, "Two"}})));
    s.WriteFile("tree1.vlm", Tree({PersonLine("One", "A")}));
    s.WriteFile("tree2.vlm", Tree({PersonLine("Two", "B")}));
    s.Keys("R Enter").Run();
    store::WriteSlot(2, PersonLine("Mine", "M"));
    store::ModifiedFlag = true;
    const std::string theirs = Tree({PersonLine("One", "A"), PersonLine("Theirs", "T")});
    s.WriteFile("tree1.vlm", theirs);  // an editor's save
    s.Keys("S").Run();
    EXPECT_EQ(s.Message(), "VLM670  Changed on disk - saved as new tree 3!");
    EXPECT_EQ(s.ReadFile("tree1.vlm"), theirs);
    EXPECT_EQ(s.ReadFile("tree3.vlm"), Tree({PersonLine("One", "A"), PersonLine("Mine", "M")}));
    EXPECT_EQ(s.ReadFile("family.vlm"), test::Scenario::CrLf(Index({{1, "One"}, {2, "Two"}, {3, "One (copy)"}})));
    EXPECT_EQ(store::CurrentTree, 3);
    EXPECT_FALSE(store::ModifiedFlag);
    EXPECT_TRUE(s.Shows(21, 36, "One (copy)"));
    EXPECT_TRUE(Free(s, 1));
    // Saved again, it is the new tree that is written.
    store::WriteSlot(3, PersonLine("More", "X"));
    store::ModifiedFlag = true;
    s.Keys("S").Run();
    EXPECT_EQ(s.Message(), "");
    EXPECT_EQ(s.ReadFile("tree3.vlm"), Tree({PersonLine("One", "A"), PersonLine("Mine", "M"), PersonLine("More", "X")}));
    EXPECT_EQ(s.ReadFile("tree1.vlm"), theirs);

    // A tree file removed behind the program's back is not written again
    // under its number either (it may be another tree's by now).
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{1, "One"}, {2, "Two"}, {3, "One (copy)"}})));
    std::remove(s.Path("tree3.vlm").c_str());
    store::ModifiedFlag = true;
    s.Keys("S").Run();
    EXPECT_EQ(s.Message(), "VLM670  Changed on disk - saved as new tree 4!");
}

// What the user did not change is written back byte for byte: record lines
// longer than a slot, index lines beyond 90 and descriptions beyond 60
// characters.
TEST_F(Sharing, WhatWasNotChangedIsWrittenBackWhole) {
    const std::string longRecord = PersonLine("Long", "A") + std::string(300, 'x');
    const std::string changed = PersonLine("Long", "B") + std::string(300, 'y');
    s.WriteFile("tree1.vlm", Tree({longRecord, changed, PersonLine("Short", "C")}));
    std::vector<std::string> index = Index({{1, "One " + std::string(70, 'd')}});
    index.push_back("line 91 of a newer program");
    s.WriteFile("family.vlm", test::Scenario::CrLf(index));
    s.Keys("R Enter").Run();
    ASSERT_EQ(store::Slot(1).size(), store::MaxRecordLength);
    store::WriteSlot(2, PersonLine("Long", "Changed"));
    store::ModifiedFlag = true;
    s.Keys("S").Run();
    EXPECT_EQ(s.Message(), "");
    EXPECT_EQ(s.ReadFile("tree1.vlm"), Tree({longRecord, PersonLine("Long", "Changed"), PersonLine("Short", "C")}));

    s.Keys("C").Type("Two").Keys("Enter D Y").Run();
    EXPECT_EQ(s.Message(), "VLM667  Family tree deleted from disk!");
    EXPECT_EQ(s.ReadFile("family.vlm"), test::Scenario::CrLf(index));
}

// Temporary files of saves that were killed are removed at start-up and at
// a retrieve, whatever file they were for; those of a running save stay.
TEST_F(Sharing, KilledSavesLeaveNoTemporaryFiles) {
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string orphan = platform::TemporaryName("tree5.vlm", dead);
    const std::string running = platform::TemporaryName("tree6.vlm", getppid());
    s.WriteFile(orphan, "half a tree");
    s.WriteFile(running, "a save under way");
    s.Run();
    EXPECT_FALSE(s.FileExists(orphan));
    EXPECT_TRUE(s.FileExists(running));
    const std::string index = platform::TemporaryName("family.vlm", dead);
    s.WriteFile(index, "half an index");
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{1, "One"}})));
    s.Keys("R Esc").Run();
    EXPECT_FALSE(s.FileExists(index));
}

// velmora-gedcom commits as the program creates: at a number free on disk
// and held by nobody, changing only its own line of the index.
TEST_F(Sharing, AnImportTakesAFreeNumberAndOnlyItsLine) {
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{1, "One " + std::string(70, 'o')}})));
    s.WriteFile("tree2.vlm", Tree({PersonLine("Unlisted", "U")}));
    OtherProgram creating(s.Path(".tree3.vlm.lock"));
    s.WriteFile("in.ged", "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Smith/\n1 SEX F\n0 TRLR\n");
    std::ostringstream out, err;
    EXPECT_EQ(gedcom::Run({"import", "--data", s.Dir(), "--description", "Imported", s.Path("in.ged")}, out, err), 0)
        << err.str();
    EXPECT_EQ(out.str().substr(0, 7), "Tree 4 ");
    EXPECT_EQ(s.ReadFile("family.vlm"),
              test::Scenario::CrLf(Index({{1, "One " + std::string(70, 'o')}, {4, "Imported"}})));
    EXPECT_EQ(s.ReadFile("tree2.vlm"), Tree({PersonLine("Unlisted", "U")}));
    store::ReleaseRecordTable();
}

}  // namespace
