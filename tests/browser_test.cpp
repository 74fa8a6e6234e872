// The tree browser and the person and couple forms, as scenarios.
#include <gtest/gtest.h>

#include <random>

#include "browser/browser.h"
#include "harness/scenario.h"
#include "harness/tree.h"
#include "shell/shell.h"
#include "store/family.h"
#include "store/records.h"
#include "ui/screen.h"

namespace {

using test::Label;
constexpr auto Open = test::OpenInBrowser;

using platform::SoundKind;
constexpr int Inverse = 0x71, Highlight = 0x1E;

// A couple with seven children; the husband is the first record.
test::Tree SevenChildren() {
    test::Tree t;
    int dad = t.Person("Smith", "John");
    int mum = t.Person("Smith", "Mary", 'F');
    int c = t.Couple(dad, mum);
    for (int i = 1; i <= 7; ++i) t.Child(c, "Smith", "Kid" + std::to_string(i));
    return t;
}

std::string SlotLabel(const test::Scenario& s, int slot) { return s.Text(4 * slot + 5, 27, 31); }

TEST(Browser, OpensOnTheFatherOfTheFirstPersonRecord) {
    test::Tree t;
    int kid = t.Person("Doe", "Kid");
    int dad = t.Person("Doe", "Dad");
    int mum = t.Person("Doe", "Mum", 'F');
    int c = t.Couple(dad, mum);
    t.AddChild(c, kid);
    t.Child(c, "Doe", "Second");
    test::Scenario s;
    Open(s, t).Run();
    EXPECT_EQ(shell::ScreenMode, shell::Mode::Browser);
    EXPECT_TRUE(s.Shows(5, 8, Label("Dad Doe"), Inverse));
    EXPECT_TRUE(s.Shows(5, 46, Label("Mum Doe"), Highlight));
    EXPECT_TRUE(s.Shows(9, 27, Label("Kid Doe"), Highlight));
    EXPECT_TRUE(s.Shows(13, 27, Label("Second Doe"), Highlight));
    EXPECT_EQ(s.Text(5, 41, 3), "\xCD\xD1\xCD");
    EXPECT_TRUE(s.Shows(12, 7, "F1", 0x13));
    EXPECT_TRUE(s.Shows(21, 11, "Quit", 0x1F));
    EXPECT_TRUE(s.Shows(12, 68, "VELMORA", 0x13));
    EXPECT_EQ(s.Text(25, 46, 10), "\xDDPtr\xDE\xDD  0\xDE");
    EXPECT_EQ(browser::TopPerson, dad);
}

TEST(Browser, FatherLoopInADamagedFileStillOpens) {
    test::Tree t;
    int a = t.Person("Loop", "A");
    int b = t.Person("Loop", "B");
    t.SetField(a, 11, std::to_string(b));
    t.SetField(b, 11, std::to_string(a));
    test::Scenario s;
    Open(s, t).Run();
    EXPECT_EQ(shell::ScreenMode, shell::Mode::Browser);
    EXPECT_TRUE(s.Shows(5, 8, Label("B Loop"), Inverse));
}

TEST(Browser, TopPersonWithoutMarriage) {
    test::Tree t;
    t.Person("Alone", "Al");
    test::Scenario s;
    Open(s, t).Keys("Right Down PgDn Up Left End").Run();
    EXPECT_EQ(s.CountSounds(SoundKind::Chirp), 5);
    EXPECT_EQ(s.Text(5, 41, 39), std::string(39, ' '));
    for (int row = 7; row <= 23; ++row) EXPECT_EQ(s.Text(row, 25, 35), std::string(35, ' ')) << row;
    EXPECT_EQ(browser::CurrentCouple, 0);
    EXPECT_EQ(browser::CursorPointer, 0);
}

TEST(Browser, SevenChildrenScrollDownAndBackUp) {
    test::Scenario s;
    Open(s, SevenChildren());
    s.Run();
    // Down to child n shows first..first+3 with the cursor in its slot.
    struct Step {
        const char* keys;
        int first, cursorSlot;
    } steps[] = {{"Down", 1, 1}, {"Down", 1, 2}, {"Down", 1, 3}, {"Down", 1, 4}, {"Down", 2, 4},
                 {"Down", 3, 4}, {"Down", 4, 4}, {"Up", 3, 4},   {"Up", 2, 4},   {"Up", 1, 4},
                 {"Up", 1, 3}};
    for (const Step& step : steps) {
        s.Keys(step.keys).Run();
        for (int slot = 1; slot <= 4; ++slot) {
            int child = step.first + slot - 1;
            int attr = slot == step.cursorSlot ? Inverse : Highlight;
            EXPECT_TRUE(s.Shows(4 * slot + 5, 27, Label("Kid" + std::to_string(child) + " Smith"), attr))
                << step.keys << " " << step.first << " slot " << slot << ": " << SlotLabel(s, slot);
        }
    }
    EXPECT_EQ(browser::CursorPointer, 3);
    s.Keys("Down Down Down Down Down").Run();  // past child 7 chirps
    EXPECT_EQ(browser::CursorPointer, 7);
    EXPECT_EQ(s.CountSounds(SoundKind::Chirp), 1);
    EXPECT_EQ(s.Text(25, 51, 5), "\xDD  7\xDE");
}

// The browser draws again only the parts of its picture that a key changes,
// from the person and marriage it holds. Whatever the keys, the picture must
// be the one it would draw from the records: each step is taken twice, the
// second time with what the browser holds read again from the records before
// the key, and the screens must agree.
TEST(Browser, EveryMoveShowsWhatAWholeDrawingShows) {
    test::Tree t;
    int man = t.Person("Wed", "Man");
    int c1 = t.Couple(man, t.Person("One", "Wife", 'F'));
    // Children with families of 1, 3 and 6: F3 and PgUp change the slots.
    auto family = [&](int child, int size) {
        int couple = t.Couple(child, t.Person("In", "Law", 'F'));
        for (int i = 1; i <= size; ++i) t.Child(couple, "Grand", std::to_string(size) + "." + std::to_string(i));
    };
    family(t.Child(c1, "Wed", "Kid1"), 1);
    family(t.Child(c1, "Wed", "Kid2"), 3);
    t.Child(c1, "Wed", "Kid3");
    t.Child(c1, "", "");                                   // a label without a name is a column short
    t.Child(c1, "Bbbbbbbbbbbbbbbb", "Aaaaaaaaaaaaaaaa");  // a name wider than its label
    family(t.Child(c1, "Wed", "Last"), 6);
    t.Couple(man, t.Person("Two", "Wife", 'F'));           // a marriage without children
    int c3 = t.Couple(man, t.Person("Three", "Wife", 'F'));
    t.SetField(c3, 2, "");                                 // a marriage that names no wife

    // First down all the children and back; then moves, and now and then a
    // window, a cancelled form, a renamed or deleted child, chosen by a
    // fixed sequence so that both runs take the same.
    const char* moves[] = {"Down", "Down", "Up", "Left", "Right", "Home", "End", "PgDn", "PgUp", "PgUp", "F3", "F3"};
    std::minstd_rand random;
    auto script = [&]() -> std::string {
        unsigned pick = static_cast<unsigned>(random() % 100);
        bool onChild = browser::CursorPointer > 0;
        bool onPerson = store::SlotKind(browser::PersonAtCursor()) == store::PersonRecord;
        if (pick < 3) return "F7 x x";
        if (pick < 6 && onPerson) return "F2 Esc";
        if (pick < 14 && onChild) return "F2 CtrlHome Z PgDn";
        if (pick < 18 && onChild) return "Del Y";
        return moves[random() % std::size(moves)];
    };
    auto walk = [&](bool forget) {
        std::vector<std::array<platform::Cell, platform::ScreenCells>> screens;
        std::vector<std::string> steps;
        test::Scenario s;
        Open(s, t).Run();
        random.seed(7);
        for (int step = 0; step < 400; ++step) {
            // Only at the browser's own key: a form or window still open
            // is editing what the buffers hold.
            if (forget && ui::ScreenSaveStack.empty()) browser::ReloadBuffers();
            steps.push_back(step < 16 ? (step < 8 ? "Down" : "Up") : script());
            s.Keys(steps.back()).Run();
            screens.push_back(ui::Screen);
            if (shell::ScreenMode != shell::Mode::Browser) ADD_FAILURE() << "step " << step << " (" << steps.back() << ") left the browser";
        }
        return std::pair{screens, steps};
    };
    auto [kept, steps] = walk(false);
    auto [whole, wholeSteps] = walk(true);
    ASSERT_EQ(steps, wholeSteps);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i] == whole[i]) continue;
        int cell = 0;
        while (kept[i][static_cast<std::size_t>(cell)] == whole[i][static_cast<std::size_t>(cell)]) ++cell;
        ADD_FAILURE() << "step " << i << " (" << steps[i] << ") differs first at row " << cell / 80 + 1
                      << ", column " << cell % 80 + 1;
        break;
    }
}

// A man, the first record, with two marriages; a son of the second, whose
// record is returned.
int ManWithTwoMarriages(test::Tree& t) {
    int man = t.Person("Wed", "Man");
    int w1 = t.Person("One", "Wife", 'F');
    int w2 = t.Person("Two", "Wife", 'F');
    t.Couple(man, w1);
    int second = t.Couple(man, w2);
    t.Child(second, "Wed", "Son");
    return second;
}

TEST(Browser, UpFromChildOneGoesToTheSpouseOfTheMarriageOnDisplay) {
    test::Tree t;
    ManWithTwoMarriages(t);
    test::Scenario s;
    Open(s, t).Keys("Right Right Down Up").Run();
    EXPECT_EQ(browser::CursorPointer, -2);
    EXPECT_TRUE(s.Shows(5, 46, Label("Wife Two"), Inverse));
    EXPECT_TRUE(s.Shows(9, 27, Label("Son Wed"), Highlight));
    EXPECT_TRUE(s.Shows(5, 8, Label("Man Wed"), Highlight));
    s.Keys("Left").Run();  // back to spouse 1
    EXPECT_TRUE(s.Shows(5, 46, Label("Wife One"), Inverse));
    s.Keys("Left").Run();  // the top person again with his first marriage
    EXPECT_TRUE(s.Shows(5, 8, Label("Man Wed"), Inverse));
    EXPECT_TRUE(s.Shows(5, 46, Label("Wife One"), Highlight));
    EXPECT_EQ(s.Text(5, 41, 3), "\xCD\xCD\xCD");
}

// A link with a blank before its number (a file edited by hand) shows the
// marriage it names; Up from its first child finds that marriage again.
TEST(Browser, UpFromChildOneFindsAMarriageLinkWrittenWithABlank) {
    test::Tree t;
    int second = ManWithTwoMarriages(t);
    t.SetField(1, 13, " " + std::to_string(second));  // the man's second marriage
    test::Scenario s;
    Open(s, t).Keys("Right Right Down Up").Run();
    EXPECT_EQ(browser::CursorPointer, -2);
    EXPECT_TRUE(s.Shows(5, 46, Label("Wife Two"), Inverse));
    EXPECT_EQ(s.CountSounds(SoundKind::Chirp), 0);
}

TEST(Browser, SixteenthSpouseShowsMinusSixteen) {
    test::Tree t;
    int man = t.Person("Many", "Man");
    for (int i = 1; i <= 16; ++i) t.Couple(man, t.Person("W", "Wife" + std::to_string(i), 'F'));
    test::Scenario s;
    Open(s, t).Keys("End").Run();
    EXPECT_EQ(s.Text(25, 46, 10), "\xDDPtr\xDE\xDD-16\xDE");
    EXPECT_TRUE(s.Shows(5, 46, Label("Wife16 W"), Inverse));
    s.Keys("Right").Run();
    EXPECT_EQ(s.CountSounds(SoundKind::Chirp), 1);
}

TEST(Browser, EndGoesToTheLastChildOfTheLastMarriageAndPgDnToTheLastChild) {
    test::Scenario s;
    Open(s, SevenChildren()).Keys("End").Run();
    EXPECT_EQ(browser::CursorPointer, 7);
    s.Keys("Home PgDn").Run();
    EXPECT_EQ(browser::CursorPointer, 7);
    s.Keys("Up Up PgDn").Run();
    EXPECT_EQ(browser::CursorPointer, 7);
}

TEST(Browser, F3MakesTheChildTopPersonAndPgUpShowsTheFather) {
    test::Scenario s;
    Open(s, SevenChildren()).Keys("Down Down F3").Run();
    EXPECT_EQ(browser::TopPerson, 5);
    EXPECT_EQ(browser::CursorPointer, 0);
    EXPECT_TRUE(s.Shows(5, 8, Label("Kid2 Smith"), Inverse));
    s.Keys("Home").Run();
    EXPECT_EQ(browser::TopPerson, 5);
    s.Keys("PgUp").Run();
    EXPECT_EQ(browser::TopPerson, 1);
    s.Keys("PgUp").Run();
    EXPECT_EQ(s.Message(), "VLM645  No parents recorded in family tree!");
    EXPECT_EQ(browser::TopPerson, 1);
}

TEST(Browser, EscAndF10ReturnToTheMainMenuWithoutAQuestion) {
    for (const char* key : {"Esc", "F10"}) {
        test::Scenario s;
        Open(s, SevenChildren()).Keys("F2 PgDn PgDn").Keys(key).Run();  // an edit marks the tree changed
        EXPECT_TRUE(store::ModifiedFlag) << key;
        EXPECT_EQ(shell::ScreenMode, shell::Mode::MainMenu) << key;
        EXPECT_TRUE(s.Shows(9, 28, "Work on current family tree", Inverse)) << key;
        EXPECT_EQ(s.Text(25, 46, 10), std::string(10, ' ')) << key;
    }
}

TEST(Browser, OtherKeysChirp) {
    test::Scenario s;
    Open(s, SevenChildren()).Keys("x CtrlC Tab").Run();
    EXPECT_EQ(s.CountSounds(SoundKind::Chirp), 3);
    EXPECT_EQ(shell::ScreenMode, shell::Mode::Browser);
}

TEST(Browser, NoCurrentTree) {
    test::Scenario s;
    s.Keys("W").Run();
    EXPECT_EQ(s.Message(), "VLM666  You must first create/retrieve a family tree!");
    EXPECT_EQ(shell::ScreenMode, shell::Mode::MainMenu);
}

TEST(Forms, FirstPersonOfAnEmptyTree) {
    test::Scenario s;
    s.WriteFile("family.vlm", test::Scenario::CrLf({"Empty"}));
    s.WriteFile("tree1.vlm", "\r\n");
    s.Keys("R Enter W").Run();
    EXPECT_TRUE(s.Shows(4, 32, "[ADD FIRST PERSON]", Highlight));
    EXPECT_TRUE(s.Shows(14, 61, "Sex M/F:", 0x1B));
    s.Type("Ann").Keys("Down Down").Type("Lee").Keys("PgDn").Run();  // PgDn goes to the sex question
    EXPECT_EQ(shell::ScreenMode, shell::Mode::MainMenu);
    s.Keys("f PgDn").Run();
    EXPECT_EQ(shell::ScreenMode, shell::Mode::Browser);
    EXPECT_TRUE(s.Shows(5, 8, Label("Ann Lee"), Inverse));
    EXPECT_EQ(store::Slot(1), test::Record('1', {"Lee", "", "Ann", "", "F", "", "", "", "", "", "", "", "", "",
                                                 "", "", "", "", "", "", "", "", "", "", "", "", ""}));
}

TEST(Forms, CancellingTheFirstPersonLeavesSlotOneFree) {
    test::Scenario s;
    s.WriteFile("family.vlm", test::Scenario::CrLf({"Empty"}));
    s.WriteFile("tree1.vlm", "\r\n");
    s.Keys("R Enter W").Type("Ann").Keys("Esc Esc").Run();
    EXPECT_EQ(shell::ScreenMode, shell::Mode::MainMenu);
    EXPECT_EQ(s.Message(), "VLM001  Procedure cancelled!");
    EXPECT_TRUE(s.Shows(4, 30, "VELMORA (TM) Main Menu"));
    EXPECT_EQ(store::SlotKind(1), '0');
    EXPECT_FALSE(store::ModifiedFlag);
}

TEST(Forms, RecordSizeLimit) {
    // A person record of 250 characters: five more are accepted, six are not.
    test::Tree t;
    test::PersonFields f;
    f.last = "Big";
    f.first = "Bo";
    f.middle = "Middlename1";
    f.birth = std::string(32, 'b');
    f.death = std::string(32, 'd');
    f.comments = {std::string(48, '1'), std::string(48, '2'), std::string(40, '3')};
    int p = t.Person(f);
    ASSERT_EQ(t.Line(p).size(), 245u);
    t.SetField(p, 4, "Maide");  // 250
    ASSERT_EQ(t.Line(p).size(), 250u);
    for (int extra : {5, 6}) {
        test::Scenario s;
        Open(s, t).Keys("F2").Type(std::string(static_cast<std::size_t>(extra), 'x')).Keys("Down").Run();
        EXPECT_EQ(s.Text(22, 46, 3), std::to_string(250 + extra)) << extra;
        if (extra == 5) {
            EXPECT_EQ(s.Message(), "") << extra;
            s.Keys("PgDn").Run();
            EXPECT_EQ(store::Slot(p).size(), 255u);
        } else {
            EXPECT_EQ(s.Message(), "VLM657  Exceeded 255 character record size!");
            s.Keys("x").Run();
            EXPECT_EQ(s.Message(), "VLM001  Procedure cancelled!");
            EXPECT_EQ(store::Slot(p), t.Line(p));
        }
    }
}

TEST(Forms, EnterCyclesThroughTheFieldsAndNeverLeaves) {
    test::Tree t;
    t.Person("Solo", "Sam");
    test::Scenario s;
    // Nine Enters go from First Name round to First Name again.
    Open(s, t).Keys("F2 Enter Enter Enter Enter Enter Enter Enter Enter Enter").Type("X").Keys("PgDn").Run();
    EXPECT_TRUE(s.Shows(5, 8, Label("SamX Solo"), Inverse));
    EXPECT_TRUE(store::ModifiedFlag);
}

TEST(Forms, F2OnAChildShowsOnlyThePersonForm) {
    test::Scenario s;
    Open(s, SevenChildren()).Keys("Down Down Down Down Down Down F2 CtrlHome").Type("Changed").Keys("PgDn").Run();
    EXPECT_EQ(shell::ScreenMode, shell::Mode::Browser);
    EXPECT_TRUE(s.Shows(21, 27, Label("Changed Smith"), Inverse));
    EXPECT_EQ(s.Message(), "");
}

TEST(Forms, F2OnTheTopPersonWithAMarriageGoesOnToTheCoupleForm) {
    test::Scenario s;
    Open(s, SevenChildren()).Keys("F2 CtrlHome").Type("Jack").Keys("PgDn").Run();
    EXPECT_TRUE(s.Shows(7, 21, "Husband:", 0x1B));
    EXPECT_TRUE(s.Shows(7, 30, "Jack Smith", 0x1F));  // the name being typed
    EXPECT_TRUE(s.Shows(9, 30, "Mary Smith", 0x1F));
    s.Type("1 May 1950").Keys("PgUp").Run();  // stores the couple edits, back to the person
    EXPECT_TRUE(s.Shows(22, 46, " 39", 0x1B));  // the person record again, "John" -> "Jack"
    EXPECT_NE(store::Slot(3).find("1 May 1950"), std::string::npos);
    s.Keys("Esc Esc").Run();
    EXPECT_EQ(s.Message(), "VLM001  Procedure cancelled!");
    EXPECT_EQ(store::Slot(1).substr(0, 13), test::Record('1', {"Smith", "", "John"}));
    EXPECT_NE(store::Slot(3).find("1 May 1950"), std::string::npos);
}

TEST(Forms, ZoomShowsBothFormsAndChangesNothing) {
    test::Scenario s;
    Open(s, SevenChildren()).Keys("F7").Run();
    EXPECT_TRUE(s.Shows(6, 24, "John", 0x1F));
    s.Keys("x").Run();
    EXPECT_TRUE(s.Shows(7, 30, "John Smith", 0x1F));
    s.Keys("x").Run();
    EXPECT_TRUE(s.Shows(5, 8, Label("John Smith"), Inverse));
    EXPECT_FALSE(store::ModifiedFlag);
}

}  // namespace
