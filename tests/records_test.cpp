// The record table: the memory rule, the encoding of person and couple
// records, names and labels, free slots and the person under the cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "browser/browser.h"
#include "harness/scenario.h"
#include "store/family.h"
#include "store/records.h"
#include "ui/screen.h"

namespace {

using store::FieldSeparator;

// kind followed by each field and a separator.
std::string Rec(char kind, std::initializer_list<std::string> fields) {
    std::string r(1, kind);
    for (const auto& f : fields) r += f + FieldSeparator;
    return r;
}

// A record of kind with n fields, all empty but the ones given by number.
std::string RecN(char kind, int n, std::initializer_list<std::pair<int, std::string>> set) {
    // RecN('0', 27, {{5, "?"}}) gives 0, four separators, ?, then 23 more: each of the n fields
    // ends in a separator, with or without text. A field number outside 1..n is dropped silently,
    // and one given twice has both texts joined.
    std::string r(1, kind);
    for (int i = 1; i <= n; ++i) {
        for (const auto& [field, text] : set)
            if (field == i) r += text;
        r += FieldSeparator;
    }
    return r;
}

// Free memory that gives exactly n slots.
std::size_t MemoryFor(int n) { return store::MemoryReserve + store::SlotBytes * static_cast<std::size_t>(n) - 1; }

// The table, the two buffers, the modified flag and the screen are globals that outlive a test, so
// each test starts by allocating and clearing them. A test that needs a small table calls Allocate
// again with its own amount of memory; TearDown releases the table once at the end.
class Records : public ::testing::Test {
protected:
    test::Scenario s;  // the headless platform: memory, sounds

    void SetUp() override { Allocate(); }
    void TearDown() override { store::ReleaseRecordTable(); }

    void Allocate(std::size_t freeMemory = 1u << 30) {
        // The amount has to be in place before the table is allocated, as the capacity follows
        // from it.
        s.Platform().freeMemory = freeMemory;
        store::AllocateRecordTable();
        store::PersonBuffer = {};
        store::CoupleBuffer = {};
        store::ModifiedFlag = false;
        ui::Screen.fill({});
    }
};

// The first slot costs nothing; after it comes one slot for each full 256 bytes above the reserve,
// up to 2222. So 255 bytes over give 1 slot and 256 give 2, and MemoryFor(100), one byte short of
// the 101st slot, gives 100.
TEST_F(Records, MemoryRuleFixesTheCapacity) {
    struct Case {
        std::size_t freeMemory;
        int capacity;
    } cases[] = {
        {0, 1},                                      // the first slot is taken without a test
        {store::MemoryReserve, 1},
        {store::MemoryReserve + 255, 1},
        {store::MemoryReserve + 256, 2},
        {MemoryFor(100), 100},
        {MemoryFor(2222) + 100000, 2222},            // never more than the slot table
        {std::size_t{1} << 30, 2222},
    };
    for (const auto& c : cases) {
        Allocate(c.freeMemory);
        EXPECT_EQ(store::RecordCapacity, c.capacity) << c.freeMemory;
        EXPECT_TRUE(store::Slot(c.capacity).empty());
        // A slot stays where it is while later slots are written.
        store::WriteSlot(1, "1y");
        const std::string* first = &store::Slot(1);
        store::WriteSlot(c.capacity, "1x");
        EXPECT_EQ(store::Slot(c.capacity), "1x");
        EXPECT_EQ(&store::Slot(1), first);
    }
}

TEST_F(Records, SlotsOutsideTheTableReadEmptyAndIgnoreWrites) {
    Allocate(MemoryFor(3));
    store::WriteSlot(4, "1x");
    store::WriteSlot(0, "1x");
    // A text too long for a slot is cut instead of refused: 300 characters leave 255.
    store::WriteSlot(3, std::string(300, 'a'));
    EXPECT_EQ(store::Slot(4), "");
    EXPECT_EQ(store::Slot(-1), "");
    EXPECT_EQ(store::Slot(3).size(), 255u);
    EXPECT_EQ(store::NextField(4, 2).text, "");
}

TEST_F(Records, PersonAndCoupleSurviveStoreAndLoad) {
    store::Person p;
    p.LastName = "Smith", p.MiddleName = "Paul", p.FirstName = "John", p.MaidenName = "";
    p.Sex = "M", p.Birth = "1 May 1900, Leeds", p.Death = "";
    p.Comments = {"farmer", "", "moved to York"};
    p.Father = "12";
    p.Spouses[0] = "3", p.Spouses[1] = "2222";
    store::PersonBuffer = p;
    store::StorePerson(5);
    EXPECT_TRUE(store::ModifiedFlag);
    // Person fields in order: last, middle, first and maiden name, sex, birth, death, three
    // comments (8 to 10), father (11), sixteen spouse entries (12 to 27). An empty comment keeps
    // its place, so the third lands in field 10 although the second has no text.
    EXPECT_EQ(store::Slot(5), RecN('1', 27, {{1, "Smith"}, {2, "Paul"}, {3, "John"}, {5, "M"},
                                             {6, "1 May 1900, Leeds"}, {8, "farmer"}, {10, "moved to York"},
                                             {11, "12"}, {12, "3"}, {13, "2222"}}));
    // With the buffer emptied, the comparison shows that LoadPerson fills the fields from the slot
    // and does not just find the old values.
    store::PersonBuffer = {};
    store::LoadPerson(5);
    EXPECT_EQ(store::PersonBuffer, p);

    store::Couple c;
    c.Husband = "5", c.Wife = "6", c.Marriage = "1925, York", c.Divorce = "never";
    c.Notes = {"", "two witnesses", ""};
    for (int i = 0; i < 32; ++i) c.Children[static_cast<std::size_t>(i)] = std::to_string(100 + i);
    store::CoupleBuffer = c;
    store::ModifiedFlag = false;
    store::StoreCouple(7);
    EXPECT_TRUE(store::ModifiedFlag);
    EXPECT_EQ(store::SlotKind(7), '2');
    // Husband, wife, marriage, divorce, three notes and 32 children make 39 fields, each closed by
    // one separator.
    EXPECT_EQ(std::count(store::Slot(7).begin(), store::Slot(7).end(), FieldSeparator), 39);
    store::CoupleBuffer = {};
    store::LoadCouple(7);
    EXPECT_EQ(store::CoupleBuffer, c);
}

// Missing fields decode as empty, and text with no separator after it is not a field: 1Smith gives
// no last name. Longer text is cut to the width of its field: 16 for a name, 1 for the sex, 48 for
// a comment.
TEST_F(Records, ShortAndMalformedStringsDecodeWithoutFailing) {
    struct Case {
        const char* what;
        std::string slot;
        store::Person expected;
    };
    store::Person fourNames;
    fourNames.LastName = "Ames", fourNames.MiddleName = "B", fourNames.FirstName = "Cy", fourNames.MaidenName = "Dorn";
    store::Person longFields;
    longFields.LastName = std::string(16, 'L');
    longFields.Comments[0] = std::string(48, 'c');
    longFields.Sex = "F";
    store::Person template0;
    template0.Sex = "?";
    Case cases[] = {
        {"four names only", Rec('1', {"Ames", "B", "Cy", "Dorn"}), fourNames},
        {"empty slot", "", {}},
        {"no separator at all", "1Smith", {}},
        {"long fields are cut", RecN('1', 27, {{1, std::string(20, 'L')}, {5, "FM"}, {8, std::string(70, 'c')}}),
         longFields},
        {"kind 0 decodes like a person", store::FirstPersonTemplate(), template0},
        {"fields beyond the 27th are ignored", RecN('1', 27, {{1, "Ames"}, {2, "B"}, {3, "Cy"}, {4, "Dorn"}}) + "9" + FieldSeparator, fourNames},
    };
    for (const auto& c : cases) {
        store::WriteSlot(1, c.slot);
        store::PersonBuffer.Spouses[3] = "99";  // must be overwritten
        store::LoadPerson(1);
        EXPECT_EQ(store::PersonBuffer, c.expected) << c.what;
    }
    // Extra fields of a stored string do not come back on store.
    store::StorePerson(1);
    // Slot and buffer still hold the last row of the table, so the row with the extra field has to
    // stay last. Storing writes 27 fields from the buffer, and the 9 is gone.
    EXPECT_EQ(store::Slot(1), RecN('1', 27, {{1, "Ames"}, {2, "B"}, {3, "Cy"}, {4, "Dorn"}}));
}

TEST_F(Records, NextFieldWalksTheSeparators) {
    // Positions count from 1 and the kind has position 1, so the first field starts at 2. Here a
    // is at 2, separators are at 3 and 4, the 70 x at 5 to 74, the next separator at 75 and tail
    // from 76 on.
    store::WriteSlot(1, "1a" + std::string(1, FieldSeparator) + FieldSeparator + std::string(70, 'x') +
                            FieldSeparator + "tail");
    struct Case {
        int position;
        std::string text;
        int next;
    } cases[] = {
        {2, "a", 4},
        {4, "", 5},                      // empty field between two separators
        {5, std::string(64, 'x'), 76},   // cut to 64, position after the separator
        {76, "", 76},                    // no separator left: the position stays
        {200, "", 200},                  // past the end
    };
    for (const auto& c : cases) {
        store::Field f = store::NextField(1, c.position);
        EXPECT_EQ(f.text, c.text) << c.position;
        EXPECT_EQ(f.next, c.next) << c.position;
    }
}

TEST_F(Records, AnOverlongRecordLosesFreeTextFromTheEndNeverALink) {
    store::Person& p = store::PersonBuffer;
    p.LastName = p.MiddleName = p.FirstName = p.MaidenName = std::string(16, 'n');
    p.Sex = "F";
    p.Birth = p.Death = std::string(32, 'd');
    p.Comments = {std::string(48, 'a'), std::string(48, 'b'), std::string(48, 'c')};
    p.Father = "2222";
    for (auto& sp : p.Spouses) sp = "1234";
    // Kind and separators take 28 characters, names 64, sex 1, dates 64, comments 144, father 4
    // and spouses 64, in all 369.
    EXPECT_EQ(store::PersonRecordSize(), 369u);
    store::StorePerson(1);
    EXPECT_EQ(store::Slot(1).size(), 255u);
    // p refers to PersonBuffer itself, so its values have to be copied before the buffer is
    // emptied.
    store::Person stored = p;
    store::PersonBuffer = {};
    store::LoadPerson(1);
    EXPECT_EQ(store::PersonBuffer, stored);  // the buffer was cut like the slot
    EXPECT_EQ(stored.Father, "2222");
    for (const auto& sp : stored.Spouses) EXPECT_EQ(sp, "1234");
    EXPECT_EQ(stored.Death, std::string(32, 'd'));
    // 114 characters too many: the last two comments go, the first loses 18.
    EXPECT_EQ(stored.Comments[0], std::string(30, 'a'));
    EXPECT_EQ(stored.Comments[1], "");
    EXPECT_EQ(stored.Comments[2], "");

    store::Couple& c = store::CoupleBuffer;
    c.Husband = "1000", c.Wife = "1001";
    c.Marriage = c.Divorce = std::string(32, 'm');
    c.Notes = {std::string(48, 'a'), std::string(48, 'b'), std::string(48, 'c')};
    for (auto& k : c.Children) k = "2000";
    // Kind and separators take 40 characters, husband and wife 8, dates 64, notes 144 and children
    // 128, in all 384.
    store::StoreCouple(2);
    EXPECT_EQ(store::Slot(2).size(), 255u);
    store::CoupleBuffer = {};
    store::LoadCouple(2);
    EXPECT_EQ(store::ChildCount(), 32);
    EXPECT_EQ(store::CoupleBuffer.Children[31], "2000");
    EXPECT_EQ(store::CoupleBuffer.Wife, "1001");
    // 129 too many: the last two notes go, the first loses 33.
    EXPECT_EQ(store::CoupleBuffer.Notes[0], std::string(15, 'a'));
    EXPECT_EQ(store::CoupleBuffer.Notes[2], "");
    EXPECT_EQ(store::CoupleBuffer.Divorce, std::string(32, 'm'));
}

TEST_F(Records, ASeparatorInsideAFieldIsNotStored) {
    // Stored as it stands, the separator would split the name in two and push the later fields one
    // place on, so Father would be read from the wrong field.
    store::PersonBuffer.LastName = std::string("Sm") + FieldSeparator + "ith";
    store::PersonBuffer.Father = "7";
    store::StorePerson(1);
    store::LoadPerson(1);
    EXPECT_EQ(store::PersonBuffer.LastName, "Smith");
    EXPECT_EQ(store::PersonBuffer.Father, "7");
}

TEST_F(Records, NamesAndLabels) {
    struct Case {
        std::string last, middle, first;
        std::string name, label;
    } cases[] = {
        {"Smith", "Paul", "John", "John Paul Smith", std::string(8, ' ') + "John Paul Smith" + std::string(8, ' ')},
        {"Smith", "", "John", "John Smith", std::string(10, ' ') + "John Smith" + std::string(11, ' ')},
        {"Brown", "", "", "Brown", std::string(13, ' ') + "Brown" + std::string(13, ' ')},
        // The blank after the first name stays even with nothing after it.
        {"", "", "Ann", "Ann ", std::string(13, ' ') + "Ann " + std::string(14, ' ')},
        {"Last", std::string(16, 'M'), std::string(16, 'F'), std::string(16, 'F') + " " + std::string(16, 'M') + " Last",
         std::string(16, 'F') + " " + std::string(14, 'M')},
        {"", "", "", "", std::string(30, ' ')},
    };
    // A name is centred in 31 columns with the odd blank on the right: John Smith leaves 21, 10
    // before and 11 after. A longer name is cut at the right, so the last name can vanish. The
    // empty name gives 30 blanks.
    for (const auto& c : cases) {
        store::WriteSlot(4, Rec('1', {c.last, c.middle, c.first}));
        EXPECT_EQ(store::PersonName(4), c.name) << c.name;
        EXPECT_EQ(store::PersonLabel(4).View(), c.label) << c.name;
        store::PersonBuffer.LastName = c.last, store::PersonBuffer.MiddleName = c.middle,
        store::PersonBuffer.FirstName = c.first;
        // Number 0 takes the name from PersonBuffer instead of a slot, and both ways have to
        // agree.
        EXPECT_EQ(store::PersonName(0), c.name) << c.name;
    }
    // Name parts are read at most 16 characters long.
    store::WriteSlot(4, Rec('1', {std::string(20, 'L'), "", "Al"}));
    EXPECT_EQ(store::PersonName(4), "Al " + std::string(16, 'L'));
}

TEST_F(Records, FindFreeRecordPrefersAFreedSlotAndReportsAFullTable) {
    Allocate(MemoryFor(6));
    for (int r = 1; r <= 5; ++r) store::WriteSlot(r, Rec('1', {"P" + std::to_string(r)}));
    // Kind 0 makes a slot free whatever text follows it. Slot 3 is then found before slot 6, which
    // is empty and free as well.
    store::WriteSlot(3, "0anything");
    EXPECT_EQ(browser::FindFreeRecord(), 3);
    store::WriteSlot(3, "x");  // a placeholder is not free
    EXPECT_EQ(browser::FindFreeRecord(), 6);
    EXPECT_TRUE(store::IsFreeSlot(6));
    EXPECT_FALSE(store::IsFreeSlot(3));
    EXPECT_EQ(s.CountSounds(platform::SoundKind::ErrorBeep), 0);

    store::WriteSlot(6, Rec('2', {"1", "2"}));
    // 0 is not a slot number, so a caller can tell a full table from a find.
    EXPECT_EQ(browser::FindFreeRecord(), 0);
    EXPECT_EQ(s.Message(), "VLM654  Not added because TREEnn.VLM is full!");
    EXPECT_EQ(s.CountSounds(platform::SoundKind::ErrorBeep), 1);
}

TEST_F(Records, SpouseAndChildCountsStopAtTheFirstEmptyEntry) {
    // Counting ends at the first gap: with entry 0 empty, the 4 in entry 1 does not count, and
    // children in entries 0, 1 and 3 count as 2.
    store::PersonBuffer.Spouses[1] = "4";
    EXPECT_EQ(store::SpouseCount(), 0);
    for (auto& sp : store::PersonBuffer.Spouses) sp = "4";
    EXPECT_EQ(store::SpouseCount(), 16);
    store::CoupleBuffer.Children[0] = store::CoupleBuffer.Children[1] = "8";
    store::CoupleBuffer.Children[3] = "9";
    EXPECT_EQ(store::ChildCount(), 2);
}

// Cursor 0 is the top person, n from 1 is child n, and a negative value is the spouse in
// CoupleBuffer, whatever its number. For sex F that is the husband, for M, ? or nothing the wife.
// A child entry that is empty or not a number gives 0.
TEST_F(Records, PersonAtCursorForEachKindOfPosition) {
    browser::TopPerson = 11;
    store::CoupleBuffer.Husband = "21", store::CoupleBuffer.Wife = "22";
    store::CoupleBuffer.Children[0] = "31", store::CoupleBuffer.Children[31] = "62";
    store::CoupleBuffer.Children[2] = "abc";
    struct Case {
        int cursor;
        const char* sex;
        int person;
    } cases[] = {
        {0, "M", 11},   {1, "M", 31},  {32, "M", 62}, {2, "M", 0},  {3, "M", 0},
        {-2, "F", 21},  {-1, "M", 22}, {-16, "?", 22}, {-1, "", 22},
    };
    for (const auto& c : cases) {
        browser::CursorPointer = static_cast<std::int16_t>(c.cursor);
        store::PersonBuffer.Sex = c.sex;
        EXPECT_EQ(browser::PersonAtCursor(), c.person) << c.cursor << c.sex;
    }
    // The fixture does not reset these two, so the test puts them back for the ones that follow.
    browser::CursorPointer = 0, browser::TopPerson = 0;
}

// The person templates have kind 0, the couple kind 2. Links known beforehand are filled in:
// marriage 17 in field 12 of a spouse, father 9 in field 11 of a child. The flag true asks for a
// wife, sex F.
TEST_F(Records, NewRecordStrings) {
    struct Case {
        std::string made, expected;
    } cases[] = {
        {store::FirstPersonTemplate(), RecN('0', 27, {{5, "?"}})},
        {store::NewSpouseTemplate(true, 17), RecN('0', 27, {{5, "F"}, {12, "17"}})},
        {store::NewSpouseTemplate(false, 4), RecN('0', 27, {{5, "M"}, {12, "4"}})},
        {store::NewChildTemplate(9), RecN('0', 27, {{5, "?"}, {11, "9"}})},
        {store::NewFatherTemplate(), RecN('0', 27, {{5, "M"}})},
        {store::NewCoupleRecord(3, 12), "23" + std::string(1, FieldSeparator) + "12" + std::string(38, FieldSeparator)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.made, c.expected);
}

}  // namespace
