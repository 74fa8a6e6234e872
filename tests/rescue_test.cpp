// The rescue file written when a signal ends the program with unsaved
// changes: the tree in memory, beside its tree file, never over it.
#include <gtest/gtest.h>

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

}  // namespace
