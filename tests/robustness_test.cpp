// Faults found by fuzzing (fuzz/) and by the checks written for the fuzz
// targets, each kept here as a small case that shows it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "gedcom.h"
#include "harness/scenario.h"
#include "harness/tree.h"
#include "platform/platform.h"
#include "store/family.h"
#include "store/records.h"

namespace {

using namespace std::string_literals;

// A name with a NUL byte reached the system cut short at the NUL: the
// program read and wrote the file the name's beginning named instead.
TEST(Robustness, APathWithANulByteNamesNoFile) {
    test::Scenario s;
    s.WriteFile("victim", "kept");
    std::string path = s.Dir() + "victim\0/family.vlm"s;
    platform::Platform& p = *platform::Current;
    EXPECT_FALSE(p.ReadFile(path));
    EXPECT_EQ(p.WriteFileSafely(path, "index"), platform::WriteResult::Failed);
    EXPECT_FALSE(p.RemoveFile(path));
    EXPECT_FALSE(p.DirectoryExists(s.Dir() + "\0/"s));
    EXPECT_EQ(platform::ResolvePath(path), path);
    EXPECT_EQ(s.ReadFile("victim"), "kept");
}

// The same through CONFIG.VLM: a data directory with a NUL byte made the
// file before the NUL the family index, and a new tree overwrote it.
TEST(Robustness, ADataDirectoryWithANulByteHoldsNoTrees) {
    test::Scenario s;
    s.WriteFile("victim", "Not a tree\r\n");
    s.WriteFile("CONFIG.VLM", test::Scenario::CrLf({"", "victim\0\\"s, "00"}));
    s.Keys("R").Run();
    EXPECT_EQ(s.Message(), "VLM665  No family trees to retrieve!");
    s.Keys("C").Type("New").Keys("Enter").Run();
    EXPECT_EQ(s.Message(), "VLM662  Error writing TREEnn.VLM!");
    EXPECT_EQ(store::CurrentTree, 0);
    EXPECT_EQ(s.ReadFile("victim"), "Not a tree\r\n");
    store::DataDirectory.clear();
}

// An empty line ends a tree's records: a save stops there. A damaged file
// with records after an empty line lost them on its next save, even those
// beyond a table that was full.
TEST(Robustness, RecordsAfterAnEmptyLineSurviveASave) {
    const std::string a = test::Record('1', {"Ann"}), b = test::Record('1', {"Bob"}), c = test::Record('1', {"Cid"});
    struct Case {
        std::size_t slots;
        std::vector<std::string> file, saved;
    };
    const Case cases[] = {
        {store::MaxRecordSlots, {a, "", "", b, ""}, {a, "0", "0", b, ""}},
        {store::MaxRecordSlots, {a, "", b}, {a, "0", b, ""}},
        {3, {a, b, "", c, ""}, {a, b, "0", c, ""}},
    };
    for (const Case& k : cases) {
        test::Scenario s;
        s.Platform().freeMemory = store::MemoryReserve + store::SlotBytes * (k.slots - 1);
        s.WriteFile("family.vlm", test::Scenario::CrLf({"Damaged"}));
        s.WriteFile("tree1.vlm", test::Scenario::CrLf(k.file));
        s.Keys("R Enter").Run();
        store::ModifiedFlag = true;
        s.Keys("S").Run();
        EXPECT_EQ(s.ReadFile("tree1.vlm"), test::Scenario::CrLf(k.saved)) << k.slots << " slots";
    }
}

// Links of a damaged file that name the wrong kind of record, or a slot past
// the data. Editing or deleting through them wrote a person over a marriage
// (or the reverse), or an edit into a slot the next save left out.
TEST(Robustness, ALinkToTheWrongKindOfRecordChangesNothingThroughIt) {
    struct Case {
        const char* what;
        std::string keys;
        bool refused;  // the action is refused: nothing changes at all
    };
    // Tom (1) and Wy (2) in couple 3, Vic (4) unrelated; each case damages one link.
    auto tree = [](const char* what) {
        test::Tree t;
        int tom = t.Person("Top", "Tom", 'M'), wy = t.Person("Wife", "Wy", 'F');
        int couple = t.Couple(tom, wy);
        t.Person("Victim", "Vic", 'M');
        std::string w = what;
        if (w == "spouse link names a person") t.SetField(tom, 12, "4");
        if (w == "child link names a marriage") t.SetField(couple, 8, "3");
        if (w == "father link names a marriage") t.SetField(tom, 11, "3");
        if (w == "child link past the data") t.SetField(couple, 8, "9");
        return t;
    };
    const Case cases[] = {
        {"spouse link names a person", "F2 PgDn PgDn", false},
        {"child link names a marriage", "Down F2 X PgDn PgDn", true},
        {"child link names a marriage", "Down Del Y", true},
        {"child link names a marriage", "Down F3 F2 X PgDn PgDn", true},
        {"father link names a marriage", "F2 PgDn PgDn", false},
        {"father link names a marriage", "Home PgUp F2 PgDn PgDn", false},
        {"child link past the data", "Down F2 X PgDn PgDn", true},
    };
    for (const Case& k : cases) {
        test::Scenario s;
        test::Tree t = tree(k.what);
        t.WriteTo(s);
        const std::string file = s.ReadFile("tree1.vlm");
        s.Keys("R Enter W " + k.keys).Run();
        EXPECT_EQ(store::ModifiedFlag, !k.refused) << k.what << ": " << k.keys;
        s.Keys("F10 S").Run();
        EXPECT_EQ(s.ReadFile("tree1.vlm"), file) << k.what << ": " << k.keys;
    }
}

// A GEDCOM note whose text begins and ends with @ ("@@home@@" in the file)
// was taken for a pointer to a note record once its @@ were undone: the file
// was refused, and so was the tool's own export of such a note.
TEST(Robustness, AGedcomTextThatReadsLikeAPointerIsText) {
    test::Scenario s;
    auto tool = [&](const std::vector<std::string>& args) {
        std::ostringstream out, err;
        int code = gedcom::Run(args, out, err);
        EXPECT_EQ(code, gedcom::ExitDone) << err.str();
        return out.str();
    };
    s.WriteFile("in.ged", "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n"
                          "0 @I1@ INDI\n1 NAME Ann /Lee/\n1 NOTE @@home@@\n0 TRLR\n");
    tool({"import", "--data", s.Dir(), s.Path("in.ged")});
    EXPECT_NE(s.ReadFile("tree1.vlm").find("\xF6@home@\xF6"), std::string::npos);
    s.WriteFile("again.ged", tool({"export", "--data", s.Dir(), "1"}));
    tool({"import", "--data", s.Dir(), s.Path("again.ged")});
    EXPECT_EQ(s.ReadFile("tree2.vlm"), s.ReadFile("tree1.vlm"));
    store::DataDirectory.clear();
}

}  // namespace
