// A whole session from an empty folder: create a tree, grow a family in the
// browser, save and end; then start again on the same files.
#include <gtest/gtest.h>

#include <filesystem>

#include "browser/browser.h"
#include "harness/scenario.h"
#include "harness/tree.h"
#include "store/family.h"

namespace {

// Drives one family tree through creation, browsing, saving and a second start, and compares both
// the screen and the bytes on disk. Keys and Type queue input and Run plays it, after which the
// test looks at the screen. The helpers build the expected record lines, which are compared with
// the saved file split by Lines. These two attributes tell the person in focus (Inverse) from the
// relatives shown around them (Highlight).
constexpr int Inverse = 0x71, Highlight = 0x1E;

using test::Label;

struct PersonLine {
    std::string last, first, maiden, sex, birth, father, spouse;
};

// Fills a person record of 27 fields; those not named here stay empty. Father is the number of a
// person record, but spouse is the number of a couple record: Adam's "2" leads to the couple,
// which names Eve as 3.
std::string Person(const PersonLine& p) {
    std::vector<std::string> f(27);
    f[0] = p.last, f[2] = p.first, f[3] = p.maiden, f[4] = p.sex, f[5] = p.birth, f[10] = p.father, f[11] = p.spouse;
    return test::Record('1', f);
}

// A couple record has 39 fields with the children from index 7 on, so there is room for 32; a
// longer list would be copied past the end of the vector.
std::string Couple(const std::string& husband, const std::string& wife, const std::string& marriage,
                   const std::vector<std::string>& children) {
    std::vector<std::string> f(39);
    f[0] = husband, f[1] = wife, f[2] = marriage;
    std::copy(children.begin(), children.end(), f.begin() + 7);
    return test::Record('2', f);
}

// Splits at CR LF and keeps empty lines. A file whose last line lacks its line end fails the check
// here, as that text would otherwise be lost without notice.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    EXPECT_EQ(start, bytes.size()) << "text after the last line end";
    return lines;
}

// A person form whose sex is known: first name, last name, then out.
void Fill(test::Scenario& s, const std::string& first, const std::string& last) {
    // Two Downs step over the field between first and last name.
    s.Type(first).Keys("Down Down").Type(last).Keys("PgDn");
}

TEST(Session, GrowSaveEndAndStartAgain) {
    // Declared outside the block because the files must outlive the first scenario.
    std::vector<std::pair<std::string, std::string>> files;
    {
        test::Scenario s;
        s.Keys("C").Type("Lee family").Keys("Enter W").Run();
        EXPECT_TRUE(s.Shows(4, 32, "[ADD FIRST PERSON]", Highlight));
        // The first person: names, birth, then the sex asked on the way out.
        s.Type("Adam").Keys("Down Down").Type("Lee").Keys("Down Down").Type("1 Jan 1920").Keys("PgDn m PgDn");
        // His wife, with her maiden name and the marriage date.
        s.Keys("F6").Type("Eve").Keys("Down Down").Type("Lee").Keys("Down").Type("Adams").Keys("PgDn");
        s.Type("5 May 1945").Keys("PgDn");
        for (auto [first, sex] : {std::pair{"Cain", "m"}, {"Ada", "f"}, {"Seth", "m"}}) {
            s.Keys("F8");
            Fill(s, first, "Lee");
            // A child's sex is not known from the key pressed, so it is asked on leaving the form;
            // the second PgDn then closes it.
            s.Keys(std::string(sex) + " PgDn");
        }
        // The parents' forms come one after the other without a question about sex. The last PgDn
        // leaves the marriage form empty, hence the empty date in couple 8.
        s.Keys("F4");
        Fill(s, "Enos", "Lee");
        Fill(s, "Ruth", "Lee");
        s.Keys("PgDn").Run();
        EXPECT_EQ(s.Message(), "");
        EXPECT_TRUE(s.Shows(5, 8, Label("Enos Lee"), Inverse));
        EXPECT_TRUE(s.Shows(5, 46, Label("Ruth Lee"), Highlight));
        EXPECT_TRUE(s.Shows(9, 27, Label("Adam Lee"), Highlight));
        EXPECT_TRUE(store::ModifiedFlag);

        EXPECT_EQ(s.Keys("Esc S E").Run(), 0);
        // A record's number is its place in this list, counted from 1. The couple is 2 and Eve 3,
        // so the couple got its number before the wife. Links run both ways: Adam names 7 as
        // father, and couple 8 lists 1 as child.
        EXPECT_EQ(Lines(s.ReadFile("tree1.vlm")),
                  (std::vector<std::string>{
                      Person({"Lee", "Adam", "", "M", "1 Jan 1920", "7", "2"}),
                      Couple("1", "3", "5 May 1945", {"4", "5", "6"}),
                      Person({"Lee", "Eve", "Adams", "F", "", "", "2"}),
                      Person({"Lee", "Cain", "", "M", "", "1", ""}),
                      Person({"Lee", "Ada", "", "F", "", "1", ""}),
                      Person({"Lee", "Seth", "", "M", "", "1", ""}),
                      Person({"Lee", "Enos", "", "M", "", "", "8"}),
                      Couple("7", "9", "", {"1"}),
                      Person({"Lee", "Ruth", "", "F", "", "", "8"}),
                      "",
                  }));
        std::vector<std::string> index = Lines(s.ReadFile("family.vlm"));
        // The index has 90 lines even with a single tree. ASSERT stops the test here, since the
        // next line reads the first entry.
        ASSERT_EQ(index.size(), 90u);
        EXPECT_EQ(index[0], "Lee family");
        for (const auto& entry : std::filesystem::directory_iterator(s.Dir()))
            files.emplace_back(entry.path().filename(), s.ReadFile(entry.path().filename()));
    }

    test::Scenario again;
    // The saved bytes go into the new scenario's folder before its first Run, so the program
    // starts on them.
    for (const auto& [name, bytes] : files) again.WriteFile(name, bytes);
    again.Keys("R Enter W").Run();
    EXPECT_TRUE(again.Shows(5, 8, Label("Enos Lee"), Inverse));
    EXPECT_TRUE(again.Shows(5, 46, Label("Ruth Lee"), Highlight));
    EXPECT_TRUE(again.Shows(9, 27, Label("Adam Lee"), Highlight));
    // Moves from Enos to his son Adam and makes him the top person; 1 is Adam's record number.
    again.Keys("Down F3").Run();
    EXPECT_EQ(browser::TopPerson, 1);
    EXPECT_TRUE(again.Shows(5, 8, Label("Adam Lee"), Inverse));
    EXPECT_TRUE(again.Shows(5, 46, Label("Eve Lee"), Highlight));
    // The children stand four rows apart, in the order in which the couple record lists them.
    EXPECT_TRUE(again.Shows(9, 27, Label("Cain Lee"), Highlight));
    EXPECT_TRUE(again.Shows(13, 27, Label("Ada Lee"), Highlight));
    EXPECT_TRUE(again.Shows(17, 27, Label("Seth Lee"), Highlight));
    EXPECT_FALSE(store::ModifiedFlag);
    // Nothing changed, so ending asks nothing and leaves the file as it was.
    EXPECT_EQ(again.Keys("Esc E").Run(), 0);
    for (const auto& [name, bytes] : files) {
        if (name == "tree1.vlm") {
            EXPECT_EQ(again.ReadFile(name), bytes);
        }
    }
}

}  // namespace
