// The rescue file written when a signal ends the program with unsaved
// changes: the tree in memory, beside its tree file, never over it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "harness/scenario.h"
#include "harness/tree.h"
#include "store/family.h"

namespace {

// Tree 1 with one person, retrieved, and the first name changed in the
// browser (F2, a letter typed, PgDn): the change is in memory only.
std::string OpenAndChange(test::Scenario& s) {
    test::Tree t;
    t.Person("Smith", "Ann", 'F');
    t.WriteTo(s);
    s.Keys("R Enter W F2").Type("e").Keys("PgDn").Run();
    EXPECT_TRUE(store::ModifiedFlag);
    return s.ReadFile("tree1.vlm");
}

TEST(Rescue, HoldsWhatASaveWouldWriteAndLeavesTheTreeFile) {
    test::Scenario s;
    std::string saved = OpenAndChange(s);

    EXPECT_EQ(store::RescueTree(), s.Path("tree1.vlm.rescue"));
    EXPECT_EQ(s.ReadFile("tree1.vlm"), saved);
    std::string rescued = s.ReadFile("tree1.vlm.rescue");
    EXPECT_NE(rescued.find("Anne"), std::string::npos);
    EXPECT_TRUE(store::ModifiedFlag) << "the program has not saved";

    // Saving afterwards writes exactly the rescued bytes.
    s.Keys("F10 S").Run();
    EXPECT_EQ(s.ReadFile("tree1.vlm"), rescued);
    EXPECT_FALSE(store::ModifiedFlag);
}

TEST(Rescue, KeepsEarlierRescuesWhateverTheirCase) {
    test::Scenario s;
    OpenAndChange(s);
    s.WriteFile("TREE1.VLM.RESCUE", "older\r\n");

    EXPECT_EQ(store::RescueTree(), s.Path("tree1.vlm.rescue2"));
    EXPECT_EQ(store::RescueTree(), s.Path("tree1.vlm.rescue3"));
    EXPECT_EQ(s.ReadFile("TREE1.VLM.RESCUE"), "older\r\n");
    EXPECT_EQ(s.ReadFile("tree1.vlm.rescue2"), s.ReadFile("tree1.vlm.rescue3"));
    EXPECT_FALSE(s.FileExists("tree1.vlm.rescue"));

    // All numbered names taken: nothing is overwritten, and the rescue
    // still gets a name of its own, from the date and time (13 Dec 2026,
    // 10:00 on the headless clock), then numbered.
    for (int n = 4; n <= store::MaxRescueFiles; ++n) s.WriteFile("tree1.vlm.rescue" + std::to_string(n), "x");
    EXPECT_EQ(store::RescueTree(), s.Path("tree1.vlm.rescue-20261213-100000"));
    EXPECT_EQ(store::RescueTree(), s.Path("tree1.vlm.rescue-20261213-100000-2"));
    EXPECT_EQ(s.ReadFile("tree1.vlm.rescue9"), "x");
    EXPECT_EQ(s.ReadFile("tree1.vlm.rescue-20261213-100000"), s.ReadFile("tree1.vlm.rescue2"));
}

TEST(Rescue, NothingToRescue) {
    {
        test::Scenario s;  // no tree current
        s.Run();
        EXPECT_EQ(store::RescueTree(), "");
    }
    test::Scenario s;  // a tree without changes
    test::Tree t;
    t.Person("Smith", "Ann", 'F');
    t.WriteTo(s);
    s.Keys("R Enter W").Run();
    EXPECT_EQ(store::CurrentTree, 1);
    EXPECT_EQ(store::RescueTree(), "");
    EXPECT_FALSE(s.FileExists("tree1.vlm.rescue"));
}

// The data folder renamed or removed while the program runs: the rescue
// goes to the start-up folder, and where that is gone too, to the home
// folder.
TEST(Rescue, GoesToTheStartOrHomeFolderWhenTheDataFolderIsGone) {
    test::Scenario s;
    OpenAndChange(s);
    store::TreeFileName = s.Path("gone/tree1.vlm");
    EXPECT_EQ(store::RescueTree(), s.Path("tree1.vlm.rescue"));

    std::string home = s.Dir() + "home";
    std::filesystem::create_directory(home);
    std::string moved = s.Dir().substr(0, s.Dir().size() - 1) + "-moved";
    std::filesystem::rename(s.Dir(), moved);
    const char* saved = std::getenv("HOME");
    std::string savedHome = saved ? saved : "";
    ::setenv("HOME", (moved + "/home").c_str(), 1);
    store::TreeFileName = s.Path("tree1.vlm");
    std::string written = store::RescueTree();
    ::setenv("HOME", savedHome.c_str(), 1);
    std::filesystem::rename(moved, s.Dir());
    EXPECT_EQ(written, moved + "/home/tree1.vlm.rescue");
    EXPECT_TRUE(s.FileExists("home/tree1.vlm.rescue"));
}

}  // namespace
