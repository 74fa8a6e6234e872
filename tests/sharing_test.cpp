// Sharing the data directory with other programs: what another program (a
// second velmora, velmora-gedcom, an editor) does on disk while this one
// runs is never undone or overwritten. The test plays the other program:
// it writes the files and takes the locks itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <streambuf>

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

// A number is free when no program holds it. A tree file with records that
// stands there unlisted (an import killed before it listed its tree, a file
// put there by hand) is kept beside, as "<name>.unlisted", and the number is
// taken: nothing blocks it for good.
TEST_F(Sharing, CreateNeverOverwritesATreeFile) {
    struct Case {
        const char* what;
        const char* file;
        std::string bytes;
        int held;  // a number another program holds, or 0
        int number;
        std::string aside;  // where the file is kept, or empty
    } cases[] = {
        {"file without index line", "tree1.vlm", Tree({PersonLine("Kept", "A")}), 0, 1, "tree1.vlm.unlisted"},
        {"upper-case file", "TREE1.VLM", Tree({PersonLine("Kept", "A")}), 0, 1, "TREE1.VLM.unlisted"},
        {"file of a damaged tree", "Tree1.Vlm", "\r\n" + PersonLine("Kept", "A") + "\r\n", 0, 1, "Tree1.Vlm.unlisted"},
        {"empty tree file", "tree1.vlm", "\r\n", 0, 1, ""},
        {"number held", "tree1.vlm", Tree({PersonLine("Kept", "A")}), 1, 2, ""},
    };
    for (const auto& c : cases) {
        test::Scenario t;
        t.WriteFile(c.file, c.bytes);
        OtherProgram other(t.Path(".tree" + std::to_string(c.held) + ".vlm.lock"));
        t.Keys("C").Type("New").Keys("Enter").Run();
        EXPECT_EQ(t.Message(), "") << c.what;
        EXPECT_EQ(store::CurrentTree, c.number) << c.what;
        EXPECT_EQ(t.ReadFile("tree" + std::to_string(c.number) + ".vlm"), "\r\n") << c.what;
        if (!c.aside.empty()) {
            EXPECT_EQ(t.ReadFile(c.aside), c.bytes) << c.what;
        }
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
    s.WriteFile("tree3.vlm", Tree({PersonLine("Held", "U")}));
    OtherProgram creating(s.Path(".tree3.vlm.lock"));
    OtherProgram holding(s.Path(".tree2.vlm.lock"));
    s.WriteFile("in.ged", "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Smith/\n1 SEX F\n0 TRLR\n");
    std::ostringstream out, err;
    EXPECT_EQ(gedcom::Run({"import", "--data", s.Dir(), "--description", "Imported", s.Path("in.ged")}, out, err), 0)
        << err.str();
    EXPECT_EQ(out.str().substr(0, 7), "Tree 4 ");
    EXPECT_EQ(s.ReadFile("family.vlm"),
              test::Scenario::CrLf(Index({{1, "One " + std::string(70, 'o')}, {4, "Imported"}})));
    EXPECT_EQ(s.ReadFile("tree3.vlm"), Tree({PersonLine("Held", "U")}));
    store::ReleaseRecordTable();
}

// Another program holds family.vlm's lock: a create waits, saying so, until
// Esc; a wait that runs its time out changes nothing and says so; with the
// lock free the same create goes through.
TEST_F(Sharing, AHeldIndexIsWaitedForAStatedTime) {
    {
        OtherProgram other(s.Path(".family.vlm.lock"));
        ASSERT_TRUE(other.Holds());
        s.Keys("C").Type("Alpha").Keys("Enter Esc").Run();
        EXPECT_EQ(s.Message(), "VLM001  Procedure cancelled!");
        EXPECT_EQ(store::CurrentTree, 0);
        s.Keys("C").Type("Beta").Keys("Enter").Run();
        EXPECT_EQ(s.Message(), "FAMILY.VLM in use by another program!");
        EXPECT_EQ(store::CurrentTree, 0);
        EXPECT_FALSE(s.FileExists("tree1.vlm"));
        EXPECT_FALSE(s.FileExists("family.vlm"));
    }
    s.Keys("C").Type("Gamma").Keys("Enter").Run();
    EXPECT_EQ(s.Message(), "");
    EXPECT_EQ(s.ReadFile("family.vlm"), test::Scenario::CrLf(Index({{1, "Gamma"}})));
}

// velmora-gedcom does not wait for ever for a held index, nor take it as
// free: after the stated wait it ends with an error and creates nothing.
TEST_F(Sharing, AnImportRefusesAHeldIndex) {
    s.WriteFile("in.ged", "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Smith/\n0 TRLR\n");
    OtherProgram other(s.Path(".family.vlm.lock"));
    std::ostringstream out, err;
    EXPECT_EQ(gedcom::Run({"import", "--data", s.Dir(), s.Path("in.ged")}, out, err), 1);
    EXPECT_NE(err.str().find("family.vlm is locked by another program (waited 10 seconds); no tree created"),
              std::string::npos)
        << err.str();
    EXPECT_FALSE(s.FileExists("tree1.vlm"));
    store::ReleaseRecordTable();
}

// Standard input that never ends.
class Endless : public std::streambuf {
public:
    Endless() { setg(block_, block_, block_ + sizeof block_ - 1); }

protected:
    int_type underflow() override {
        setg(block_, block_, block_ + sizeof block_ - 1);
        return traits_type::to_int_type(block_[0]);
    }

private:
    char block_[65537] = "1 NOTE endless\n";
};

TEST_F(Sharing, AnImportOfEndlessInputEndsWithAnError) {
    Endless endless;
    std::streambuf* saved = std::cin.rdbuf(&endless);
    std::ostringstream out, err;
    int code = gedcom::Run({"import", "--data", s.Dir(), "-"}, out, err);
    std::cin.rdbuf(saved);
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.str().find("<stdin> is larger than 256 MiB"), std::string::npos) << err.str();
    EXPECT_FALSE(s.FileExists("family.vlm"));
}

// The list of Retrieve was shown, and meanwhile tree 1 was imported anew
// elsewhere: it loads under its description on disk. A tree deleted
// meanwhile is not loaded.
TEST_F(Sharing, RetrieveReadsTheIndexAgainWhenATreeIsChosen) {
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{1, "Old"}, {2, "Two"}})));
    s.WriteFile("tree1.vlm", Tree({PersonLine("Old", "A")}));
    s.WriteFile("tree2.vlm", Tree({PersonLine("Two", "B")}));
    s.Keys("R").Run();
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{1, "New import"}, {2, "Two"}})));
    s.WriteFile("tree1.vlm", Tree({PersonLine("New", "C")}));
    s.Keys("Enter").Run();
    EXPECT_EQ(store::CurrentTree, 1);
    EXPECT_EQ(store::FamilyIndex[1], "New import");

    s.Keys("R").Run();
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{1, "New import"}})));
    s.Keys("Down Enter").Run();
    EXPECT_EQ(s.Message(), "VLM667  Family tree deleted from disk!");
    EXPECT_EQ(store::CurrentTree, 1);
}

// The current tree was deleted by another program (its line cleared and its
// file gone): the save makes a copy named after the tree, never " (copy)".
TEST_F(Sharing, ACopyOfADeletedTreeKeepsItsName) {
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{1, "One"}})));
    s.WriteFile("tree1.vlm", Tree({PersonLine("One", "A")}));
    s.Keys("R Enter W F2").Type("e").Keys("PgDn").Run();
    ASSERT_TRUE(store::ModifiedFlag);
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({})));
    std::filesystem::remove(s.Path("tree1.vlm"));
    s.Keys("F10 S").Run();
    EXPECT_EQ(s.ReadFile("family.vlm"), test::Scenario::CrLf(Index({{2, "One (copy)"}})));
    EXPECT_EQ(store::CurrentTree, 2);
}

// Runs check in a child process as user uid of group gid only: true when it
// returned true there.
bool AsUser(uid_t uid, gid_t gid, const std::function<bool()>& check) {
    pid_t child = ::fork();
    if (child == 0) {
        bool ok = ::setgroups(1, &gid) == 0 && ::setresgid(gid, gid, gid) == 0 && ::setresuid(uid, uid, uid) == 0 &&
                  check();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Two users share a folder through its group. A lock file made under a
// umask of 077 still serves the other user (the folder's group and mode),
// and a lock file the other user cannot open is not taken as no lock.
TEST(SharingUsers, LockFilesServeEveryoneWhoMayWriteTheFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a second user's program (setresuid)";
    constexpr uid_t Other = 65534;
    constexpr gid_t Group = 4242;
    std::string top = (std::filesystem::temp_directory_path() / "velmora-users-XXXXXX").string();
    ASSERT_NE(::mkdtemp(top.data()), nullptr);
    ::chmod(top.c_str(), 0755);
    std::string shared = top + "/shared/";
    ASSERT_EQ(::mkdir(shared.c_str(), 0770), 0);
    ASSERT_EQ(::chown(shared.c_str(), 0, Group), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 02770), 0);
    platform::Headless p(shared);
    platform::Use(&p);

    mode_t savedMask = ::umask(077);
    int mine = p.LockFile(shared + ".tree1.vlm.lock", false);
    ::umask(savedMask);
    ASSERT_GE(mine, 0);
    struct stat st {};
    ASSERT_EQ(::stat((shared + ".tree1.vlm.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(st.st_gid, Group);
    store::DataDirectory = shared;
    EXPECT_TRUE(AsUser(Other, Group, [] {
        store::Hold hold;
        return !store::HoldTree(1, hold);
    })) << "the other user took a tree this one holds";
    platform::UnlockFile(mine);
    EXPECT_TRUE(AsUser(Other, Group, [] {
        store::Hold hold;
        return store::HoldTree(1, hold);
    })) << "the other user cannot hold a free tree";

    // An older program's lock file, unreadable for the other user.
    int old = ::open((shared + ".tree2.vlm.lock").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(old, 0);
    ::fchmod(old, 0600);
    ::close(old);
    EXPECT_TRUE(AsUser(Other, Group, [] {
        store::Hold hold;
        return !store::HoldTree(2, hold);
    })) << "a lock file that cannot be opened was taken as no lock";
    store::DataDirectory.clear();
    platform::Use(nullptr);
    std::filesystem::remove_all(top);
}

}  // namespace
