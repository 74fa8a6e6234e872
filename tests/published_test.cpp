// The published view: the living rule on a person's own dates and on each
// kind of relative, and what the view keeps of a person it hides or shows
// by name only.
#include <gtest/gtest.h>

#include "chart/published.h"
#include "harness/scenario.h"
#include "harness/tree.h"
#include "store/records.h"

namespace {

// Checks what a tree becomes when it is published for a fixed year: who may still be living, and
// how much is left of such people and their marriages. Trees are built in memory, written to the
// global record table and read through published::Publish; people and couples are then looked up
// by record number. One test runs the living rule over a table of dates and relatives, and the
// others publish one family in the modes that hide people, show names only or show everything. The
// fixed year keeps the results independent of the day the tests run.
constexpr int ThisYear = 2026;

// Which relative carries the evidence. Child is listed by a marriage, while ChildByLink is known
// only from a field of its own record.
enum class Kin { None, Father, Mother, Child, ChildByLink, Spouse, Sibling };

struct LivingCase {
    const char* what;
    std::string birth, death;
    Kin kin;
    std::string kinBirth, kinDeath;
    bool living;
};

class Published : public ::testing::Test {
protected:
    test::Scenario s;  // the headless platform for the record table
    // The table is global, so it is released after each test. The scenario still exists at this
    // point, because members are destroyed only after TearDown.
    void TearDown() override { store::ReleaseRecordTable(); }

    // May be called several times in one test, so the table is released and allocated again before
    // the next tree is written. Slots count from 1 and the lines from 0, so the first line becomes
    // record 1.
    published::Tree Publish(const test::Tree& tree, published::Living living) {
        store::ReleaseRecordTable();
        store::AllocateRecordTable();
        auto lines = tree.Lines();
        for (std::size_t i = 0; i < lines.size(); ++i) store::WriteSlot(static_cast<int>(i) + 1, lines[i]);
        return published::Publish("", living, ThisYear);
    }
};

// The person (record 1) and one relative of the case's kind; other people
// the relation needs have no dates.
test::Tree CaseTree(const LivingCase& c) {
    test::Tree t;
    // Added first so as to be record 1, which the test reads. The sex is F because the couples
    // below put this person second, in the wife's place.
    int person = t.Person({"Case", "Person", "", "", 'F', c.birth, c.death, {}});
    test::PersonFields kin{"Kin", "Kin", "", "", 'M', c.kinBirth, c.kinDeath, {}};
    // Undated partners and parents fill the other places, so the relative's lines are the only
    // evidence beside the person's own.
    switch (c.kin) {
    case Kin::None: break;
    case Kin::Father: t.AddChild(t.Couple(t.Person(kin), t.Person("Kin", "Wife", 'F')), person); break;
    case Kin::Mother:
        kin.sex = 'F';
        t.AddChild(t.Couple(t.Person("Kin", "Husband"), t.Person(kin)), person);
        break;
    case Kin::Child: {
        int couple = t.Couple(t.Person("Kin", "Husband"), person);
        int child = t.Person(kin);
        t.AddChild(couple, child);
        break;
    }
    case Kin::ChildByLink: t.SetField(t.Person(kin), 11, std::to_string(person)); break;  // no marriage lists it
    case Kin::Spouse: t.Couple(t.Person(kin), person); break;
    case Kin::Sibling: {
        int couple = t.Couple(t.Person("Kin", "Father"), t.Person("Kin", "Mother", 'F'));
        t.AddChild(couple, person);
        t.AddChild(couple, t.Person(kin));
        break;
    }
    }
    return t;
}

// This year is 2026: a latest birth year of 1926 or later may be living.
TEST_F(Published, LivingRule) {
    // A death line settles it even without a year; otherwise the latest possible birth year
    // counts. ABT adds ten, so 1920 becomes 1930 and may be living, while 1910 becomes 1920 and
    // may not. AFT gives no latest year, so relatives decide, as they do when there is no year at
    // all. A parent's birth year counts plus 60 (1865 gives 1925), a child's minus 12 (1938 gives
    // 1926), and a spouse's limit is 1906, 20 years before 1926. Without evidence the person may
    // be living.
    const LivingCase cases[] = {
        // Own dates.
        {"born 60 years ago", "1966", "", Kin::None, "", "", true},
        {"born exactly 100 years ago", "1926", "", Kin::None, "", "", true},
        {"born 101 years ago", "1925", "", Kin::None, "", "", false},
        {"year inside a date and place", "4 JUL 1990, Oslo", "", Kin::None, "", "", true},
        {"recent birth but a death line", "1990", "2000", Kin::None, "", "", false},
        {"death line without a date (a burial)", "1990", "buried at Oak Hill", Kin::None, "", "", false},
        {"range judged by its later year", "BET 1920 AND 1930", "", Kin::None, "", "", true},
        {"range wholly long ago", "BET 1900 AND 1920", "", Kin::None, "", "", false},
        {"FROM ... TO judged by its later year", "FROM 1910 TO 1927", "", Kin::None, "", "", true},
        {"BEF a recent year", "BEF 1930", "", Kin::None, "", "", true},
        {"BEF an old year", "BEF 1920", "", Kin::None, "", "", false},
        {"ABT allows ten years more", "ABT 1920", "", Kin::None, "", "", true},
        {"ABT long ago", "abt 1910, Lyon", "", Kin::None, "", "", false},
        {"c. as about", "c. 1916", "", Kin::None, "", "", true},
        {"AFT has no latest year", "AFT 1800", "", Kin::None, "", "", true},
        {"AFT, with a father born long ago", "AFT 1800", "", Kin::Father, "1750", "", false},
        {"phrase without a year", "(born in the fifties)", "", Kin::None, "", "", true},
        {"decade with a year", "in the 1920s", "", Kin::None, "", "", true},
        {"decade long ago", "in the 1900s", "", Kin::None, "", "", false},
        {"any year in a phrase", "(between 1890 and 1930, said her son)", "", Kin::None, "", "", true},
        {"interpreted date", "INT 1760 (circa)", "", Kin::None, "", "", false},
        {"B.C.", "44 B.C.", "", Kin::None, "", "", false},
        {"a three-digit number is no year", "123 Main St", "", Kin::None, "", "", true},
        {"own year decides over relatives", "1900", "", Kin::Child, "1990", "", false},
        // Relatives, when there is no year of one's own.
        {"father born 1960", "", "", Kin::Father, "1960", "", true},
        {"father born 1865: born by 1925", "Bergen", "", Kin::Father, "1865", "", false},
        {"mother born 1866: born by 1926", "", "", Kin::Mother, "1866", "", true},
        {"mother with a death year only", "", "", Kin::Mother, "", "1850", false},
        {"child born 1995", "", "", Kin::Child, "1995", "", true},
        {"child born 1937: born by 1925", "", "", Kin::Child, "1937", "", false},
        {"child born 1938: born by 1926", "", "", Kin::Child, "1938", "", true},
        {"child by the father link only", "", "", Kin::ChildByLink, "1890", "", false},
        {"child with a death year only", "", "", Kin::Child, "", "1930", false},
        {"spouse born 1905", "", "", Kin::Spouse, "1905", "", false},
        {"spouse born 1906", "", "", Kin::Spouse, "1906", "", true},
        {"sibling born 1890", "", "", Kin::Sibling, "1890", "", false},
        {"sibling born 1960", "", "", Kin::Sibling, "1960", "", true},
        {"relative without dates", "", "", Kin::Spouse, "", "", true},
        {"no evidence at all", "", "", Kin::None, "", "", true},
    };
    for (const LivingCase& c : cases) {
        // The flag is worked out in Full mode too, where it hides nothing, so the rule can be
        // checked by itself.
        published::Tree view = Publish(CaseTree(c), published::Living::Full);
        EXPECT_EQ(view.people[1].possiblyLiving, c.living) << c.what;
    }
}

// Laura (born 1962) and her dead parents Karl and Elise; Laura married Tom
// (born 1960); their son Paul died young.
struct Family {
    test::Tree t;
    int karl, elise, laura, tom, paul, parents, marriage;
    // The order matters, since a couple needs the record numbers of its partners and a child that
    // of its couple. Laura and Tom have recent births and no death line, so both may be living;
    // Paul's birth is more recent still, but field 7 gives him a death. Field 5 of the marriage
    // holds the text that the view lists among its notes.
    Family() {
        karl = t.Person({"Muller", "Karl", "", "", 'M', "1906", "1980", {"Baker", "", ""}});
        elise = t.Person({"Dubois", "Elise", "", "", 'F', "1910, Paris", "1990", {}});
        parents = t.Couple(karl, elise, "1930, Paris");
        laura = t.Person({"Muller", "Laura", "Anne", "Roth", 'F', "4 JUL 1962, Munich", "", {"Teacher", "", ""}});
        t.AddChild(parents, laura);
        tom = t.Person({"Baker", "Tom", "", "", 'M', "3 SEP 1960, Oslo", "", {"Sailor", "", ""}});
        marriage = t.Couple(tom, laura, "12 JUN 1990, Oslo");
        t.SetField(marriage, 5, "Wedding on the fjord");
        paul = t.Child(marriage, "Baker", "Paul");
        t.SetField(paul, 6, "1991");
        t.SetField(paul, 7, "1993");
    }
};

TEST_F(Published, HiddenPeopleKeepTheirPlaceAndNothingElse) {
    Family f;
    published::Tree view = Publish(f.t, published::Living::Hide);
    // Record numbers index the lists directly, so a hidden person still fills a place and the
    // numbers held by others stay right.
    const published::Person& laura = view.people[static_cast<std::size_t>(f.laura)];
    EXPECT_EQ(laura.shown, published::Shown::Hidden);
    EXPECT_EQ(laura.Name(), "Living");
    EXPECT_EQ(laura.maiden + laura.birth + laura.death, "");
    EXPECT_TRUE(laura.comments.empty());
    EXPECT_EQ(laura.sex, '?');
    // An absent link is 0, so the sum tests all three at once.
    EXPECT_EQ(laura.father + laura.mother + laura.parents, 0);
    EXPECT_TRUE(laura.marriages.empty());
    // Her relatives still list her, and their marriage says nothing.
    const published::Couple& parents = view.couples[static_cast<std::size_t>(f.parents)];
    // Links are cut on her side only: her parents and her son still hold her number, which leads
    // to a person called Living.
    EXPECT_EQ(parents.children, std::vector<store::RecordNumber>{f.laura});
    EXPECT_EQ(parents.shown, published::Shown::All);
    const published::Couple& marriage = view.couples[static_cast<std::size_t>(f.marriage)];
    EXPECT_EQ(marriage.shown, published::Shown::Hidden);
    EXPECT_EQ(marriage.marriage, "");
    EXPECT_TRUE(marriage.notes.empty());
    const published::Person& paul = view.people[static_cast<std::size_t>(f.paul)];
    EXPECT_EQ(paul.shown, published::Shown::All);
    EXPECT_EQ(paul.mother, f.laura);
    EXPECT_EQ(paul.birth, "1991");
    // The dead are whole.
    EXPECT_EQ(view.people[static_cast<std::size_t>(f.karl)].comments, std::vector<std::string>{"Baker"});
}

TEST_F(Published, NamesOnlyPeopleKeepNamesAndLinksWithoutFacts) {
    Family f;
    published::Tree view = Publish(f.t, published::Living::Names);
    const published::Person& laura = view.people[static_cast<std::size_t>(f.laura)];
    EXPECT_EQ(laura.shown, published::Shown::Name);
    EXPECT_EQ(laura.Name(), "Laura Anne Muller");
    EXPECT_EQ(laura.maiden, "Roth");
    EXPECT_EQ(laura.birth + laura.death, "");
    // The year is a field apart from the birth text and has to be emptied too, or it would give
    // the date away.
    EXPECT_EQ(laura.birthYear, 0);
    EXPECT_TRUE(laura.comments.empty());
    EXPECT_EQ(laura.sex, '?');
    // Unlike the hidden mode, this one keeps her own links to her father and her marriage.
    EXPECT_EQ(laura.father, f.karl);
    EXPECT_EQ(laura.marriages, std::vector<store::RecordNumber>{f.marriage});
    const published::Couple& marriage = view.couples[static_cast<std::size_t>(f.marriage)];
    EXPECT_EQ(marriage.shown, published::Shown::Name);
    EXPECT_EQ(marriage.marriage, "");
    EXPECT_TRUE(marriage.notes.empty());
    // A marriage of the dead keeps its date.
    EXPECT_EQ(view.couples[static_cast<std::size_t>(f.parents)].marriage, "1930, Paris");

    // The same tree in full shows that the facts were there and only left out of the view. She is
    // still marked as possibly living, so the flag alone hides nothing.
    published::Tree full = Publish(f.t, published::Living::Full);
    EXPECT_TRUE(full.people[static_cast<std::size_t>(f.laura)].possiblyLiving);
    EXPECT_EQ(full.people[static_cast<std::size_t>(f.laura)].birth, "4 JUL 1962, Munich");
    EXPECT_EQ(full.couples[static_cast<std::size_t>(f.marriage)].notes, std::vector<std::string>{"Wedding on the fjord"});
}

}  // namespace
