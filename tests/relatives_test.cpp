// Adding spouses, children and parents from the browser, as scenarios: the
// slots of the record table afterwards as well as the screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "browser/browser.h"
#include "harness/scenario.h"
#include "harness/tree.h"
#include "shell/shell.h"
#include "store/family.h"
#include "store/records.h"
#include "store/text.h"
#include "ui/screen.h"

namespace {

using test::Label;
constexpr auto Open = test::OpenInBrowser;

using platform::SoundKind;
// Inverse is the colour of the label under the cursor, Highlight that of the other labels and the
// form titles, StatusText that of the line on row 25 naming the relative.
constexpr int Inverse = 0x71, Highlight = 0x1E, StatusText = 0x03;

// The table gets exactly this many slots.
void Capacity(test::Scenario& s, int slots) {
    // This is the smallest amount that gives so many slots, as the first one is not counted
    // against it: 4 slots need the reserve and three times SlotBytes. Call it before Open, because
    // the capacity is fixed when the table is allocated.
    s.Platform().freeMemory = store::MemoryReserve + static_cast<std::size_t>(slots - 1) * store::SlotBytes;
}

// Fills in a person form whose sex is known, and leaves it.
test::Scenario& FillPerson(test::Scenario& s, const std::string& first, const std::string& last) {
    // The form opens on the first name, and two Downs lead to the last name. The caller still has
    // to call Run, which lets these helpers be chained into one sequence of keys.
    return s.Type(first).Keys("Down Down").Type(last).Keys("PgDn");
}
// A new spouse: the person form, then the couple form.
test::Scenario& FillSpouse(test::Scenario& s, const std::string& first, const std::string& last) {
    return FillPerson(s, first, last).Keys("PgDn");
}
// A new child: leaving the form asks the sex, then Comments 1 is edited.
test::Scenario& FillChild(test::Scenario& s, const std::string& first, const std::string& last) {
    return FillPerson(s, first, last).Keys("m PgDn");
}

std::string PersonText(const std::string& last, const std::string& first, const std::string& sex,
                       const std::string& father = "", const std::vector<std::string>& spouses = {},
                       char kind = '1') {
    // Index i holds field i + 1: the father is field 11 and the marriages are fields 12 to 27. The
    // copy below does not check its length, so spouses may have at most 16 entries.
    std::vector<std::string> f(27);
    f[0] = last;
    f[2] = first;
    f[4] = sex;
    f[10] = father;
    std::copy(spouses.begin(), spouses.end(), f.begin() + 11);
    return test::Record(kind, f);
}

std::string CoupleText(const std::string& husband, const std::string& wife, const std::vector<int>& children = {}) {
    std::vector<std::string> f(39);
    f[0] = husband;
    f[1] = wife;
    // Fields 3 to 7, the dates and notes, stay empty. Children start in field 8 and end at field
    // 39, so the vector has room for 32.
    for (std::size_t i = 0; i < children.size(); ++i) f[7 + i] = std::to_string(children[i]);
    return test::Record('2', f);
}

// Field n (from 1) of a slot as stored.
std::string FieldOf(int slot, int n) {
    // Position 1 is the kind, so reading starts at 2, and each call hands on the position after
    // its separator. FieldOf(1, 12) is the first marriage of person 1.
    store::Field f{"", 2};
    for (int i = 1; i <= n; ++i) f = store::NextField(slot, f.next);
    return f.text;
}

// Field `field` of the slot filled so that its line is `length` characters.
void PadTo(test::Tree& t, int slot, int field, std::size_t length) {
    // The field is emptied first so that the line is measured without it. The rest must not be
    // longer than length, or the unsigned subtraction wraps round to a huge count.
    t.SetField(slot, field, "");
    t.SetField(slot, field, std::string(length - t.Line(slot).size(), '.'));
}

// 1 John Smith, 2 Mary Smith, 3 their marriage.
test::Tree Family() {
    test::Tree t;
    int john = t.Person("Smith", "John");
    // Mary is created as an argument, before Couple runs, which gives her slot 2 and the marriage
    // slot 3. The tests rely on these numbers.
    t.Couple(john, t.Person("Smith", "Mary", 'F'));
    return t;
}

test::Tree WithChildren(int n) {
    test::Tree t = Family();
    // Kid1 gets slot 4, Kid2 slot 5, each child the next one after the marriage.
    for (int i = 1; i <= n; ++i) t.Child(3, "Smith", "Kid" + std::to_string(i));
    return t;
}

// A top person whose record is `length` characters long.
test::Tree LongPerson(std::size_t length) {
    test::Tree t;
    test::PersonFields f;
    f.last = "Long";
    f.first = "Lou";
    f.middle = std::string(16, 'm');
    f.maiden = std::string(16, 'n');
    f.birth = std::string(32, 'b');
    f.death = std::string(32, 'd');
    f.comments = {std::string(48, '1'), std::string(48, '2'), ""};
    int p = t.Person(f);
    PadTo(t, p, 10, length);
    return t;
}

// The marriage of Family(), with four children, `length` characters long.
test::Tree LongCouple(std::size_t length) {
    test::Tree t = WithChildren(4);
    // Kind, separators, two parents and four children take 46 characters, the dates 64 and two
    // notes 96, in all 206. For 252 the last note is filled with 46 dots, within the 48 that a
    // note can hold.
    t.SetField(3, 3, std::string(32, 'w'));
    t.SetField(3, 4, std::string(32, 'v'));
    t.SetField(3, 5, std::string(48, '1'));
    t.SetField(3, 6, std::string(48, '2'));
    PadTo(t, 3, 7, length);
    return t;
}

test::Tree Married(int wives) {
    test::Tree t;
    int man = t.Person("Many", "Man");
    // Wife i is in slot 2i and her marriage in slot 2i + 1, so two wives give marriages 3 and 5.
    // With 0 the man stands alone.
    for (int i = 1; i <= wives; ++i) t.Couple(man, t.Person("W", "Wife" + std::to_string(i), 'F'));
    return t;
}

using Screen = std::array<platform::Cell, platform::ScreenCells>;

// Rows 2 to 24: everything but the clock and the status line.
bool SameArea(const Screen& a, const Screen& b) { return std::equal(a.begin() + 80, a.begin() + 24 * 80, b.begin() + 80); }

void ExpectSlotsAsBuilt(const test::Tree& t) {
    // The built slots have to match exactly, but the rest need only be free: a cancelled form
    // leaves a 0 in a slot that was empty before.
    for (int r = 1; r <= t.Size(); ++r) EXPECT_EQ(store::Slot(r), t.Line(r)) << "slot " << r;
    for (int r = t.Size() + 1; r <= store::RecordCapacity; ++r) EXPECT_TRUE(store::IsFreeSlot(r)) << "slot " << r;
}

// A child of the marriage who has a marriage of his own.
test::Tree MarriedChild() {
    test::Tree t = WithChildren(1);
    // The child is slot 4, his wife 5 and their marriage 6.
    t.Couple(4, t.Person("Smith", "Wife", 'F'));
    return t;
}

// Every refusal of a browser key: the message, nothing stored, no slot held,
// the browser as it was. The pointer tag stands beside a message that ends
// before its column (46) and is left off one that reaches it; the next key
// clears the message and shows the tag.
TEST(Relatives, RefusalsChangeNothing) {
    // A spouse takes two slots, parents three (father, marriage, mother) and a child one; the
    // capacities leave fewer than that. The 252-character rows are refused although a one-digit
    // link would make only 253: a slot number can have four digits, and 252 + 4 passes 255 where
    // 251 + 4 just fits.
    struct Case {
        const char* name;
        test::Tree (*tree)();
        int capacity;  // 0: plenty of memory
        const char* setup;
        const char* key;
        const char* message;
        int beeps;
        bool tagBeside;
    } cases[] = {
        {"spouse, one free slot", Family, 4, "", "F6", "VLM654  Not added because TREEnn.VLM is full!", 1, false},
        {"parents, one free slot", Family, 4, "", "F4", "VLM654  Not added because TREEnn.VLM is full!", 2, false},
        {"parents, two free slots", Family, 5, "", "F4", "VLM654  Not added because TREEnn.VLM is full!", 1, false},
        {"child, table full", [] { return WithChildren(1); }, 4, "", "F8",
         "VLM654  Not added because TREEnn.VLM is full!", 1, false},
        {"child without a marriage", [] { return Married(0); }, 0, "", "F8", "VLM636  You must first add a spouse!", 1,
         true},
        {"parents of a child", [] { return WithChildren(2); }, 0, "Down Down F3", "F4", "VLM646  Parents already exist!",
         1, true},
        {"17th spouse", [] { return Married(16); }, 0, "", "F6", "VLM655  Already at maximum number of spouses!", 1,
         false},
        {"33rd child", [] { return WithChildren(32); }, 0, "PgDn", "F8",
         "VLM656  Already at maximum number of children!", 1, false},
        {"spouse of a 252-character person", [] { return LongPerson(252); }, 0, "", "F6",
         "VLM657  Exceeded 255 character record size!", 1, true},
        {"parents of a 252-character person", [] { return LongPerson(252); }, 0, "", "F4",
         "VLM657  Exceeded 255 character record size!", 1, true},
        {"child of a 252-character marriage", [] { return LongCouple(252); }, 0, "", "F8",
         "VLM657  Exceeded 255 character record size!", 1, true},
        {"Ins on a child, table full", [] { return WithChildren(1); }, 4, "Down", "Ins",
         "VLM654  Not added because TREEnn.VLM is full!", 1, false},
        {"Del on a married child", MarriedChild, 0, "Down", "Del", "VLM640  You can only delete an unmarried child!", 1,
         false},
        {"PgUp without a father", Family, 0, "", "PgUp", "VLM645  No parents recorded in family tree!", 1, true},
        {"a name not found", Family, 0, "", "F5 Z z Enter", "VLM644  Name not found!", 1, true},
        {"find left with Esc", Family, 0, "", "F5 Esc", "VLM001  Procedure cancelled!", 1, true},
        {"an edit left with Esc", Family, 0, "", "F2 Esc Esc", "VLM001  Procedure cancelled!", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Tree t = c.tree();
        test::Scenario s;
        if (c.capacity) Capacity(s, c.capacity);
        Open(s, t).Keys(c.setup).Run();
        ASSERT_EQ(shell::ScreenMode, shell::Mode::Browser);
        // The copy is taken after the setup keys, so the comparison below covers just the refused
        // key.
        Screen before = ui::Screen;
        int cursor = browser::CursorPointer;
        // The number is right-aligned in three places, so the tag is ten characters wide for 0 as
        // for -16.
        std::string tag = "\xDDPtr\xDE\xDD" + store::RightAligned(cursor, 3) + "\xDE";
        s.Keys(c.key).Run();
        EXPECT_EQ(s.Message(), c.message);
        // The scenario is new for each row, so the count covers this row alone. F4 beeps twice
        // with one free slot and once with two.
        EXPECT_EQ(s.CountSounds(SoundKind::ErrorBeep), c.beeps);
        ExpectSlotsAsBuilt(t);
        EXPECT_FALSE(store::ModifiedFlag);
        EXPECT_TRUE(SameArea(before, ui::Screen));
        EXPECT_EQ(browser::CursorPointer, cursor);
        // An empty stack means that the boxes opened on the way, such as the find entry, have
        // given back the area they covered.
        EXPECT_TRUE(ui::ScreenSaveStack.empty());
        if (c.tagBeside)
            EXPECT_EQ(s.Text(25, 46, 10), tag);
        else
            EXPECT_EQ(s.Row(25).find("Ptr"), std::string::npos);
        s.Keys("x").Run();  // chirps, and clears the message
        EXPECT_EQ(s.Message(), "");
        EXPECT_EQ(s.Text(25, 46, 10), tag);
    }
}

// The child's father is the husband though the wife is the top person; the
// one free slot is enough for a child.
TEST(Relatives, ChildInTheOneFreeSlotHasTheHusbandAsFather) {
    // Ann is slot 1 and top person, Bob slot 2, their marriage slot 3. Right moves the cursor to
    // Bob, and F8 works from there as well.
    test::Tree t;
    int ann = t.Person("Lee", "Ann", 'F');
    int bob = t.Person("Lee", "Bob");
    t.Couple(bob, ann);
    test::Scenario s;
    Capacity(s, 4);
    Open(s, t).Keys("Right F8").Run();
    EXPECT_TRUE(s.Shows(4, 34, "[ADD CHILDREN]", Highlight));
    EXPECT_TRUE(s.Shows(25, 1, "Bob Lee & Ann Lee", StatusText));
    FillChild(s, "Tom", "Lee").Run();
    EXPECT_EQ(s.Message(), "");
    EXPECT_EQ(store::Slot(4), PersonText("Lee", "Tom", "M", "2"));
    EXPECT_EQ(store::Slot(3), CoupleText("2", "1", {4}));
    EXPECT_EQ(browser::CursorPointer, 1);
    EXPECT_TRUE(s.Shows(9, 27, Label("Tom Lee"), Inverse));
    EXPECT_TRUE(s.Shows(5, 46, Label("Bob Lee"), Highlight));  // the spouse lost the cursor
    EXPECT_TRUE(store::ModifiedFlag);
}

// A record of 251 characters still takes a link: it grows to 252.
TEST(Relatives, MarriageOf251CharactersTakesAChild) {
    test::Tree t = LongCouple(251);
    test::Scenario s;
    // The separators for all 32 children are already in the record, so the link to slot 8 adds
    // just its one digit.
    FillChild(Open(s, t).Keys("F8"), "Kid5", "Smith").Run();
    EXPECT_EQ(s.Message(), "");
    EXPECT_EQ(store::Slot(3).size(), 252u);
    EXPECT_EQ(store::Slot(8), PersonText("Smith", "Kid5", "M", "1"));
    EXPECT_EQ(browser::CursorPointer, 5);
}

// With two free slots a spouse can be added: the couple in the lower slot.
// The top person's sex decides who is husband.
TEST(Relatives, SpouseInTheTwoFreeSlots) {
    // The status column differs so that the colon falls in column 8 either way: HUSBAND: starts at
    // 1 and WIFE: at 4.
    struct Case {
        char topSex;
        const char* status;
        int statusCol;
        const char* newSex;
        const char* husband;
        const char* wife;
    } cases[] = {
        {'M', "HUSBAND: Pat Ray", 1, "F", "1", "3"},
        {'F', "WIFE: Pat Ray", 4, "M", "3", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topSex);
        test::Tree t;
        t.Person("Ray", "Pat", c.topSex);
        test::Scenario s;
        Capacity(s, 3);
        Open(s, t).Keys("F6").Run();
        EXPECT_TRUE(s.Shows(4, 35, "[ADD SPOUSE]", Highlight));
        EXPECT_TRUE(s.Shows(25, c.statusCol, c.status, StatusText));
        FillSpouse(s, "Sam", "Ray").Run();
        EXPECT_EQ(s.Message(), "");
        // Both partners carry the number of the marriage and the marriage carries both of theirs,
        // so the three records have to agree.
        EXPECT_EQ(store::Slot(1), PersonText("Ray", "Pat", std::string(1, c.topSex), "", {"2"}));
        EXPECT_EQ(store::Slot(2), CoupleText(c.husband, c.wife));
        EXPECT_EQ(store::Slot(3), PersonText("Ray", "Sam", c.newSex, "", {"2"}));
        EXPECT_EQ(browser::CursorPointer, -1);
        EXPECT_EQ(browser::CurrentCouple, 2);
        EXPECT_TRUE(s.Shows(5, 8, Label("Pat Ray"), Highlight));
        EXPECT_TRUE(s.Shows(5, 46, Label("Sam Ray"), Inverse));
        EXPECT_EQ(s.Text(25, 46, 10), "\xDDPtr\xDE\xDD -1\xDE");
    }
}

TEST(Relatives, SixteenthMarriageAddedSeventeenthRefused) {
    test::Tree t = Married(15);
    test::Scenario s;
    FillSpouse(Open(s, t).Keys("F6"), "Wife16", "W").Run();
    // The tree still holds the 31 records it was built with, so these are slots 32 and 33.
    int couple = t.Size() + 1, wife = t.Size() + 2;
    EXPECT_EQ(browser::CursorPointer, -16);
    EXPECT_EQ(store::Slot(couple), CoupleText("1", std::to_string(wife)));
    // Field 27 is the last of the sixteen marriage fields, which start at 12, so the person has no
    // room for another.
    EXPECT_EQ(FieldOf(1, 27), std::to_string(couple));
    s.Keys("F6").Run();
    EXPECT_EQ(s.Message(), "VLM655  Already at maximum number of spouses!");
    EXPECT_EQ(store::Slot(wife + 1), "");  // no slot taken
    EXPECT_EQ(browser::CursorPointer, -16);
    // The message stands whole; the pointer tag is back with the next key.
    EXPECT_EQ(s.Row(25).find("Ptr"), std::string::npos);
    s.Keys("Left").Run();
    EXPECT_EQ(s.Text(25, 46, 10), "\xDDPtr\xDE\xDD-15\xDE");
}

// Cancelling either form frees both new slots and shows the first marriage.
TEST(Relatives, CancelledSpouseLeavesBothSlotsFree) {
    for (const char* form : {"person", "couple"}) {
        SCOPED_TRACE(form);
        test::Tree t = Married(2);
        test::Scenario s;
        // The cursor starts on the second marriage. Ending at the first one therefore shows that
        // the display was set afresh and not just left alone.
        Open(s, t).Keys("Right Right F6");
        if (std::string(form) == "couple") FillPerson(s, "Nora", "W");
        s.Keys("Esc").Run();
        EXPECT_EQ(s.Message(), "VLM001  Procedure cancelled!");
        ExpectSlotsAsBuilt(t);
        EXPECT_EQ(store::Slot(6), "0");
        // Only the kind is checked here, since it alone makes the slot free; slot 6 has to be the
        // bare 0.
        EXPECT_EQ(store::SlotKind(7), '0');
        EXPECT_FALSE(store::ModifiedFlag);
        EXPECT_EQ(browser::CursorPointer, 0);
        EXPECT_EQ(browser::CurrentCouple, 3);
        EXPECT_TRUE(s.Shows(5, 8, Label("Man Many"), Inverse));
        EXPECT_TRUE(s.Shows(5, 46, Label("Wife1 W"), Highlight));
        // The free slots are the next ones taken.
        FillSpouse(s.Keys("F6"), "Nora", "W").Run();
        EXPECT_EQ(store::Slot(6), CoupleText("1", "7"));
    }
}

// F4: cancelling the father or the mother leaves no parents; F4 then works,
// and the family reads the same from the child's side.
TEST(Relatives, AddParents) {
    test::Tree t;
    t.Person("Doe", "Kid");
    test::Scenario s;
    Open(s, t).Keys("F4 Esc").Run();  // the father's form cancelled: nothing stored
    EXPECT_EQ(s.Message(), "VLM001  Procedure cancelled!");
    EXPECT_EQ(store::SlotKind(2), '0');
    EXPECT_FALSE(store::ModifiedFlag);
    s.Keys("F4").Run();
    EXPECT_TRUE(s.Shows(4, 35, "[ADD FATHER]", Highlight));
    EXPECT_TRUE(s.Shows(25, 3, "CHILD: Kid Doe", StatusText));
    FillPerson(s, "Dad", "Doe").Run();
    EXPECT_TRUE(s.Shows(4, 35, "[ADD SPOUSE]", Highlight));
    EXPECT_TRUE(s.Shows(25, 1, "HUSBAND: Dad Doe", StatusText));
    s.Keys("Esc").Run();
    EXPECT_EQ(s.Message(), "VLM001  Procedure cancelled!");
    EXPECT_EQ(store::Slot(1), t.Line(1));
    // Slots 2, 3 and 4 are meant for the father, the marriage and the mother. The father's form
    // had been completed, yet his record is given up too when the form after it is cancelled, and
    // the child has no link to him.
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(store::SlotKind(r), '0') << r;
    EXPECT_EQ(browser::TopPerson, 1);
    EXPECT_TRUE(s.Shows(5, 8, Label("Kid Doe"), Inverse));
    // With no marriage to show, the spouse's half of the row is blank.
    EXPECT_EQ(s.Text(5, 41, 39), std::string(39, ' '));

    // The inner call answers the father's form, the outer one the mother's form and the couple
    // form. The mother is entered as the father's spouse, so her sex is already known.
    FillSpouse(FillPerson(s.Keys("F4"), "Dad", "Doe"), "Mum", "Doe").Run();
    EXPECT_EQ(s.Message(), "");
    EXPECT_EQ(store::Slot(1), PersonText("Doe", "Kid", "M", "2"));
    EXPECT_EQ(store::Slot(2), PersonText("Doe", "Dad", "M", "", {"3"}));
    EXPECT_EQ(store::Slot(3), CoupleText("2", "4", {1}));
    EXPECT_EQ(store::Slot(4), PersonText("Doe", "Mum", "F", "", {"3"}));
    EXPECT_EQ(store::Slot(5), "");
    EXPECT_EQ(browser::TopPerson, 2);
    EXPECT_EQ(browser::CursorPointer, 0);
    EXPECT_TRUE(s.Shows(5, 8, Label("Dad Doe"), Inverse));
    EXPECT_TRUE(s.Shows(5, 46, Label("Mum Doe"), Highlight));
    EXPECT_TRUE(s.Shows(9, 27, Label("Kid Doe"), Highlight));

    // F3 makes the child under the cursor the top person, and PgUp then goes back up through the
    // father link to slot 2.
    s.Keys("Down F3").Run();
    EXPECT_EQ(browser::TopPerson, 1);
    EXPECT_TRUE(s.Shows(5, 8, Label("Kid Doe"), Inverse));
    s.Keys("PgUp").Run();
    EXPECT_EQ(browser::TopPerson, 2);
    EXPECT_TRUE(s.Shows(5, 46, Label("Mum Doe"), Highlight));
}

TEST(Relatives, InsertChildAtTheCursor) {
    test::Scenario s;
    // The cursor is on the second child, slot 5. Ins puts the new slot 8 in front of it and moves
    // the later ones along, where F8 would add it at the end.
    FillChild(Open(s, WithChildren(4)).Keys("Down Down Ins"), "New", "Smith").Run();
    EXPECT_EQ(store::Slot(8), PersonText("Smith", "New", "M", "1"));
    EXPECT_EQ(store::Slot(3), CoupleText("1", "2", {4, 8, 5, 6, 7}));
    EXPECT_EQ(browser::CursorPointer, 2);
    // Child n stands at row 4n + 5, so the first four take rows 9, 13, 17 and 21. The new child
    // has pushed Kid4 to fifth place, past these rows.
    EXPECT_TRUE(s.Shows(9, 27, Label("Kid1 Smith"), Highlight));
    EXPECT_TRUE(s.Shows(13, 27, Label("New Smith"), Inverse));
    EXPECT_TRUE(s.Shows(17, 27, Label("Kid2 Smith"), Highlight));
    EXPECT_TRUE(s.Shows(21, 27, Label("Kid3 Smith"), Highlight));
}

TEST(Relatives, InsertSpouseAtTheCursorAndNotOnTheTopPerson) {
    test::Tree t = Married(2);
    test::Scenario s;
    // The cursor is at 0, on the top person, which is no place in a list to insert at, so the key
    // just chirps.
    Open(s, t).Keys("Ins").Run();
    EXPECT_EQ(s.CountSounds(SoundKind::Chirp), 1);
    ExpectSlotsAsBuilt(t);
    FillSpouse(s.Keys("Right Ins"), "Wife0", "W").Run();
    // The new marriage 6 goes in front, and 3 and 5 move one field on. The empty field 15 shows
    // that no entry was doubled by the move.
    EXPECT_EQ(FieldOf(1, 12), "6");
    EXPECT_EQ(FieldOf(1, 13), "3");
    EXPECT_EQ(FieldOf(1, 14), "5");
    EXPECT_EQ(FieldOf(1, 15), "");
    EXPECT_EQ(browser::CursorPointer, -1);
    EXPECT_EQ(browser::CurrentCouple, 6);
    EXPECT_TRUE(s.Shows(5, 46, Label("Wife0 W"), Inverse));
    EXPECT_EQ(s.Text(25, 46, 10), "\xDDPtr\xDE\xDD -1\xDE");
    s.Keys("Right").Run();
    EXPECT_TRUE(s.Shows(5, 46, Label("Wife1 W"), Inverse));
}

// 1 Asmus, 2 Smith, 3 Jones, 4 their marriage, 5 SMYTHE, 6 Sm, 7 a deleted
// Smith (free), 8 Brown.
test::Tree Names() {
    test::Tree t;
    t.Person("Asmus", "Karl");
    int smith = t.Person("Smith", "John");
    t.Couple(smith, t.Person("Jones", "Jane", 'F'));
    t.Person("SMYTHE", "Sue", 'F');
    t.Person("Sm", "Al");
    // The name is still readable behind kind 0, so a search that looked at the text alone would
    // offer it.
    t.Raw(PersonText("Smith", "Gone", "M", "", {}, '0'));
    t.Person("Brown", "Bo");
    return t;
}

// Every person whose last name begins with the entry is offered once, in
// slot order; N to all of them ends with VLM644.
TEST(Finding, OffersEveryMatchInSlotOrder) {
    // Case is ignored, and the entry has to be the beginning of the last name: sm does not find
    // Asmus, and smithson does not find the shorter Smith. The empty entry fits all six persons.
    // Marriage 4 and the freed slot 7 are passed over.
    struct Case {
        const char* entry;
        std::vector<std::string> offered;
    } cases[] = {
        {"sm", {"John Smith", "Sue SMYTHE", "Al Sm"}},
        {"", {"Karl Asmus", "John Smith", "Jane Jones", "Sue SMYTHE", "Al Sm", "Bo Brown"}},
        {"JoNeS", {"Jane Jones"}},
        {"smithson", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        test::Scenario s;
        Open(s, Names()).Keys("F5").Run();
        EXPECT_TRUE(s.Shows(13, 14, "Enter last name of person to find:", 0x1B));
        s.Type(c.entry).Keys("Enter").Run();
        for (const std::string& name : c.offered) {
            // The label fills 31 columns from 14 and the question starts at 45; 31 + 20 make the
            // 51 characters read here. The two parts differ in colour, so their attributes are
            // checked one by one below.
            EXPECT_TRUE(s.Shows(13, 14, Label(name) + " Correct one (Y/N)? ", -1)) << s.Text(13, 14, 51);
            EXPECT_EQ(s.Attr(13, 14), 0x1F);
            EXPECT_EQ(s.Attr(13, 45), 0x1B);
            s.Keys("N").Run();
        }
        EXPECT_EQ(s.Message(), "VLM644  Name not found!");
        EXPECT_EQ(browser::TopPerson, 1);
        EXPECT_TRUE(s.Shows(5, 8, Label("Karl Asmus"), Inverse));
        EXPECT_TRUE(ui::ScreenSaveStack.empty());
    }
}

TEST(Finding, ConfirmedChildBecomesTopPerson) {
    test::Tree t = WithChildren(2);  // 4 Kid1, 5 Kid2
    int wife = t.Person("Brown", "Bea", 'F');
    t.Couple(5, wife);
    test::Scenario s;
    // The entry smi fits slots 1, 2, 4 and 5, so three N pass over John, Mary and Kid1 and leave
    // the question at Kid2.
    Open(s, t).Keys("Down F5").Type("smi").Keys("Enter N N N").Run();
    EXPECT_TRUE(s.Shows(13, 14, Label("Kid2 Smith")));
    s.Keys("y").Run();
    EXPECT_EQ(s.Message(), "");
    EXPECT_EQ(browser::TopPerson, 5);
    EXPECT_EQ(browser::CursorPointer, 0);
    EXPECT_EQ(browser::CurrentCouple, 7);
    EXPECT_TRUE(s.Shows(5, 8, Label("Kid2 Smith"), Inverse));
    EXPECT_TRUE(s.Shows(5, 46, Label("Bea Brown"), Highlight));
    EXPECT_FALSE(store::ModifiedFlag);
}

TEST(Finding, CancelledEntryOrQuestion) {
    // The first row leaves at the entry field, the second at the question about John Smith.
    for (const char* keys : {"Esc", "s m Enter Esc"}) {
        SCOPED_TRACE(keys);
        test::Scenario s;
        Open(s, Names()).Run();
        Screen before = ui::Screen;
        s.Keys("F5").Keys(keys).Run();
        EXPECT_EQ(s.Message(), "VLM001  Procedure cancelled!");
        EXPECT_TRUE(SameArea(before, ui::Screen));
        EXPECT_EQ(browser::TopPerson, 1);
    }
}

// 1 Man, 2 Wife1, 3 their marriage with A1..A5 (4-8), 9 Wife2, 10 their
// marriage with B1..B32 (11-42).
test::Tree Children() {
    test::Tree t;
    int man = t.Person("Many", "Man");
    int a = t.Couple(man, t.Person("W", "Wife1", 'F'));
    for (int i = 1; i <= 5; ++i) t.Child(a, "Kid", "A" + std::to_string(i));
    int b = t.Couple(man, t.Person("W", "Wife2", 'F'));
    for (int i = 1; i <= 32; ++i) t.Child(b, "Kid", "B" + std::to_string(i));
    return t;
}

std::vector<int> Range(int first, int last) {
    std::vector<int> r;
    for (int i = first; i <= last; ++i) r.push_back(i);
    return r;
}

// The cursor goes one back, to the child before the deleted one. From the first child that is 0,
// the top person, and the display returns to the first marriage even if the second was shown.
TEST(Deleting, UnmarriedChildLeavesTheListClosedUp) {
    struct Case {
        const char* setup;
        const char* deletedName;
        int deleted, couple;
        const char* wife;
        std::vector<int> left;
        int cursor;
        const char* underCursor;  // label under the cursor afterwards
    } cases[] = {
        {"Down Down Down", "A3 Kid", 6, 3, "2", {4, 5, 7, 8}, 2, "A2 Kid"},
        {"Right Right Down", "B1 Kid", 11, 10, "9", Range(12, 42), 0, "Man Many"},
        {"Right Right PgDn", "B32 Kid", 42, 10, "9", Range(11, 41), 31, "B31 Kid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        test::Tree t = Children();
        test::Scenario s;
        Open(s, t).Keys(c.setup).Keys("Del").Run();
        EXPECT_TRUE(s.Shows(13, 14, Label(c.deletedName), 0x1F));
        EXPECT_TRUE(s.Shows(13, 46, "Delete this (Y/N)?", 0x1B));
        s.Keys("Y").Run();
        EXPECT_EQ(s.Message(), "");
        // The record is cut down to the bare kind, so its name and links are gone as well.
        EXPECT_EQ(store::Slot(c.deleted), "0");
        EXPECT_EQ(store::Slot(c.couple), CoupleText("1", c.wife, c.left));
        EXPECT_TRUE(store::ModifiedFlag);
        EXPECT_EQ(browser::CursorPointer, c.cursor);
        // Child 2 is expected on row 13. For child 31 the row is held at the fourth place, row 21,
        // as the list has scrolled to reach it.
        int row = c.cursor == 0 ? 5 : 4 * std::min(c.cursor, 4) + 5, col = c.cursor == 0 ? 8 : 27;
        EXPECT_TRUE(s.Shows(row, col, Label(c.underCursor), Inverse)) << s.Text(row, col, 31);
        if (c.cursor == 0) {  // the first marriage on display again
            EXPECT_EQ(browser::CurrentCouple, 3);
            EXPECT_TRUE(s.Shows(5, 46, Label("Wife1 W"), Highlight));
            EXPECT_TRUE(s.Shows(9, 27, Label("A1 Kid"), Highlight));
        }
    }
}

TEST(Deleting, FreedSlotIsTheFirstReused) {
    test::Scenario s;
    // The deletion leaves slot 6 free between used ones. F8 adds at the end of the list, so the
    // new child takes the slot of A3 but comes after A5.
    FillChild(Open(s, Children()).Keys("Down Down Down Del Y F8"), "New", "Kid").Run();
    EXPECT_EQ(store::Slot(6), PersonText("Kid", "New", "M", "1"));
    EXPECT_EQ(store::Slot(3), CoupleText("1", "2", {4, 5, 7, 8, 6}));
    EXPECT_EQ(store::Slot(43), "");
}

// Del elsewhere than on an unmarried child, or not answered Y, changes nothing.
TEST(Deleting, Refusals) {
    // Del is for children: on the top person or a spouse it chirps without a message. Kid1 is
    // refused before any question because he is married; Kid2 gets the question, where N and Esc
    // count the same.
    struct Case {
        const char* setup;
        const char* keys;
        const char* message;
        int chirps;
    } cases[] = {
        {"", "Del", "", 1},
        {"Right", "Del", "", 1},
        {"Down", "Del", "VLM640  You can only delete an unmarried child!", 0},
        {"Down Down", "Del N", "VLM001  Procedure cancelled!", 0},
        {"Down Down", "Del Esc", "VLM001  Procedure cancelled!", 0},
    };
    test::Tree t = WithChildren(2);  // 4 Kid1 married below, 5 Kid2
    t.Couple(4, t.Person("Brown", "Bea", 'F'));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setup) + " " + c.keys);
        test::Scenario s;
        Open(s, t).Keys(c.setup).Run();
        Screen before = ui::Screen;
        int cursor = browser::CursorPointer;
        s.Keys(c.keys).Run();
        EXPECT_EQ(s.Message(), c.message);
        EXPECT_EQ(s.CountSounds(SoundKind::Chirp), c.chirps);
        ExpectSlotsAsBuilt(t);
        EXPECT_FALSE(store::ModifiedFlag);
        EXPECT_TRUE(SameArea(before, ui::Screen));
        EXPECT_EQ(browser::CursorPointer, cursor);
    }
}

}  // namespace
