#include "browser/browser.h"

#include <set>

#include "browser/finding.h"
#include "browser/forms.h"
#include "browser/relatives.h"
#include "reports/listmenu.h"
#include "shell/shell.h"
#include "store/family.h"
#include "store/records.h"
#include "store/text.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "version.h"

namespace browser {

namespace {

using store::CoupleBuffer;
using store::PersonBuffer;

constexpr char Light = '\xB1';
// The pointer tag on the status line: "Ptr", then the cursor value.
constexpr int PointerColumn = 46, PointerValueColumn = 51;

std::uint8_t ShadowAttr() { return static_cast<std::uint8_t>(ui::BackgroundColor + ui::HighlightColor % 8); }

void Box(char style, int top, int left, int bottom, int right, std::uint8_t attr) {
    ui::BoxStyle = style;
    ui::DrawBox(top, left, bottom - top + 1, right - left + 1, attr);
}

// The label places of the top person and the spouse; a child's is at row
// 4 * slot + 5, column 27.
constexpr LabelCell TopCell{5, 8}, SpouseCell{5, 46};

store::RecordNumber Link(const std::string& text) { return store::TextToInt(text); }

// The link of a slot past the last child: named, so that choosing between
// it and a child's link copies neither.
const std::string NoLink;

// A link of a damaged file can name a marriage where a person belongs (or
// the other way round) or a slot past the data. The browser stands only on
// records of the right kind, so no edit writes one kind over the other or
// into a slot that a save would leave out.
bool IsPerson(store::RecordNumber r) { return store::SlotKind(r) == store::PersonRecord; }
bool IsCouple(store::RecordNumber r) { return store::SlotKind(r) == store::CoupleRecord; }

// A panel with its shadow two columns to the left and one row below.
void Panel(int left, int right) {
    Box('B', 11, left, 22, right, ui::HighlightAttr);
    for (int row = 12; row <= 22; ++row) ui::WriteAt(row, left - 2, std::string(2, Light), ShadowAttr());
    ui::WriteAt(23, left - 2, std::string(static_cast<std::size_t>(right - left + 1), Light), ShadowAttr());
}

void DrawKeyPanel() {
    static constexpr const char* Keys[][2] = {
        {"F1", "Help"}, {"F2", "Edit"},       {"F3", "To Top"},    {"F4", "Add Parents"}, {"F5", "Find"},
        {"F6", "Add Spouse"}, {"F7", "Zoom"}, {"F8", "Add Child"}, {"F9", "List"},        {"F10", "Quit"},
    };
    Panel(5, 22);
    for (int i = 0; i < 10; ++i) {
        ui::WriteAt(12 + i, 7, Keys[i][0], ui::WindowAttr);
        ui::WriteAt(12 + i, 11, Keys[i][1], ui::StandardAttr);
    }
}

void DrawTitlePanel() {
    Panel(64, 78);
    ui::WriteAt(12, 68, "VELMORA", ui::WindowAttr);
    ui::WriteAt(13, 67, "Genealogy", ui::StandardAttr);
    ui::WriteAt(14, 68, "Program", ui::StandardAttr);
    ui::WriteAt(15, 65, std::string(13, '\xC4'), ui::HighlightAttr);
    ui::WriteAt(19, 65, std::string(13, '\xC4'), ui::HighlightAttr);
    ui::WriteAt(16, 67, "Copyright", ui::StandardAttr);
    ui::WriteAt(17, 68, "(C) 2026", ui::StandardAttr);
    ui::WriteAt(18, 68, "Authors", ui::StandardAttr);
    ui::WriteAt(20, 67, "Version", ui::StandardAttr);
    ui::WriteAt(21, 68, VELMORA_VERSION, ui::StandardAttr);
}

void ShowPointer() {
    ui::WriteTag(25, PointerColumn, "Ptr");
    ui::WriteTag(25, PointerValueColumn, store::RightAligned(CursorPointer, 3));
}

void DrawBrowserScreen() {
    Box('B', 2, 1, 24, 80, ui::InverseAttr);
    DrawKeyPanel();
    DrawTitlePanel();
    ui::WriteTag(25, PointerColumn, "Ptr");
    ui::WriteTag(25, PointerValueColumn, "  0");
}

// The first person record of the table, 0 when the tree holds nobody.
store::RecordNumber FirstPerson() {
    for (int r = 1; r <= store::RecordCapacity; ++r)
        if (store::SlotKind(r) == store::PersonRecord) return r;
    return 0;
}

// Adds the first person of an empty tree; false when the user cancelled.
bool AddFirstPerson() {
    CurrentCouple = 0;
    CursorPointer = 0;
    // Slot 1, unless a damaged tree keeps something else there.
    TopPerson = static_cast<std::int16_t>(store::IsFreeSlot(1) ? 1 : FindFreeRecord());
    if (TopPerson == 0) return false;
    store::WriteSlot(TopPerson, store::FirstPersonTemplate());
    EditRecord(TopPerson, Form::FirstPerson);
    return !ui::Cancelled;
}

// The furthest ancestor through fathers; a loop of Father links in a damaged
// file stops at the first person seen twice.
store::RecordNumber ClimbFathers(store::RecordNumber person) {
    std::set<store::RecordNumber> seen{person};
    store::LoadPerson(person);
    while (!PersonBuffer.Father.empty()) {
        store::RecordNumber father = Link(PersonBuffer.Father);
        if (!IsPerson(father) || !seen.insert(father).second) break;
        person = father;
        store::LoadPerson(person);
    }
    return person;
}

// The marriage panel and the child slots empty: no couple on display.
void ShowNoCouple() {
    Box('N', 4, 41, 6, 79, ui::InverseAttr);
    Box('N', 7, 25, 23, 59, ui::InverseAttr);
    CurrentCouple = 0;
    store::ClearCoupleLinks();
}

// F2 and F3 act on the person under the cursor only when there is one.
void EditAtCursor() {
    store::RecordNumber person = PersonAtCursor();
    if (!IsPerson(person)) return ui::Chirp();
    EditRecord(person, Form::Edit);
}

void TopAtCursor() {
    store::RecordNumber person = PersonAtCursor();
    if (!IsPerson(person)) return ui::Chirp();
    ShowTopPerson(person);
}

}  // namespace

void DrawLabel(LabelCell cell, int person, std::uint8_t attr) {
    store::LabelText label = store::PersonLabel(person);
    ui::WriteAt(cell.row, cell.col, label.View(), attr);
    // A label without a name is a column short; that column shows the
    // inside of the box, as when the box was drawn just before.
    if (label.size < label.Width)
        ui::WriteAt(cell.row, cell.col + static_cast<int>(label.size),
                    store::FillString(static_cast<char>(ui::BoxFill), static_cast<int>(label.Width - label.size)),
                    ui::StandardAttr);
}

LabelCell CursorLabelCell() {
    if (CursorPointer < 0) return SpouseCell;
    if (CursorPointer == 0) return TopCell;
    return {4 * std::min<int>(CursorPointer, 4) + 5, 27};
}

int PersonAtCursor() {
    using store::CoupleBuffer, store::LinkNumber;
    int cursor = CursorPointer;
    if (cursor == 0) return TopPerson;
    if (cursor >= 1 && cursor <= store::MaxChildren)
        return LinkNumber(CoupleBuffer.Children[static_cast<std::size_t>(cursor - 1)]);
    if (cursor >= -store::MaxSpouses && cursor <= -1)
        return LinkNumber(store::PersonBuffer.Sex == "F" ? CoupleBuffer.Husband : CoupleBuffer.Wife);
    return 0;
}

int FindFreeRecord() {
    store::RecordNumber free = store::FirstFreeSlot();
    if (free == 0) ui::ShowError("VLM654  Not added because TREEnn.VLM is full!");
    return free;
}

void ReloadBuffers() {
    store::LoadPerson(TopPerson);
    if (CurrentCouple > 0)
        store::LoadCouple(CurrentCouple);
    else
        store::ClearCoupleLinks();
}

void EnterBrowser() {
    if (store::CurrentTree == 0) {
        ui::ShowError("VLM666  You must first create/retrieve a family tree!");
        return;
    }
    DrawBrowserScreen();
    store::RecordNumber first = FirstPerson();
    if (first == 0) {
        if (!AddFirstPerson()) {
            shell::ShowMainMenu(shell::MainMenuChoice);
            return;
        }
        first = TopPerson;
    }
    ShowTopPerson(ClimbFathers(first));
    shell::ScreenMode = shell::Mode::Browser;
}

void BrowserKey() {
    using namespace ui::key;
    if (!ui::IsExtendedKey) {
        if (ui::LastKey == Esc)
            shell::ScreenMode = shell::Mode::MainMenu;
        else
            ui::Chirp();
    } else {
        switch (ui::LastKey) {
            case F2: EditAtCursor(); break;
            case F3: TopAtCursor(); break;
            case F4: AddParents(); break;
            case F5: FindPerson(); break;
            case F6: AddSpouse(); break;
            case F7: ZoomRecord(PersonAtCursor()); break;
            case F8: AddChild(); break;
            case F9: reports::ShowListMenu(); break;
            case F10: shell::ScreenMode = shell::Mode::MainMenu; break;
            case Home: ShowTopPerson(TopPerson); break;
            case Up: MoveUp(); break;
            case PgUp: GoToFather(); break;
            case Left: MoveLeft(); break;
            case Right: MoveRight(1); break;
            case End: GoToEnd(); break;
            case Down: MoveDown(1); break;
            case PgDn: GoToLastChild(); break;
            case Ins: InsertRelative(); break;
            case Del: DeleteChild(); break;
            default: ui::Chirp(); break;
        }
    }
    if (shell::ScreenMode == shell::Mode::MainMenu) {
        ui::WriteAt(25, PointerColumn, store::FillString(' ', 10), ui::StatusAttr);
        shell::ShowMainMenu(shell::MainMenuChoice);
    } else if (!ui::ErrorShowing || ui::ErrorEndColumn < PointerColumn) {
        // A message that reaches the tag's column stands whole; the tag
        // comes back with the key that clears it.
        ShowPointer();
    }
}

void ShowTopPerson(int person) {
    store::LoadPerson(person);
    Box('D', 4, 6, 6, 40, ui::StandardAttr);
    DrawLabel(TopCell, person, ui::InverseAttr);
    if (!PersonBuffer.Spouses[0].empty())
        ShowCouple(Link(PersonBuffer.Spouses[0]));
    else
        ShowNoCouple();
    TopPerson = static_cast<std::int16_t>(person);
    CursorPointer = 0;
}

void ShowCouple(int couple) {
    if (!IsCouple(couple)) return ShowNoCouple();
    CurrentCouple = static_cast<std::int16_t>(couple);
    store::LoadCouple(couple);
    Box('D', 4, 44, 6, 78, ui::StandardAttr);
    const std::string& spouse = PersonBuffer.Sex == "M" ? CoupleBuffer.Wife : CoupleBuffer.Husband;
    DrawLabel(SpouseCell, Link(spouse), ui::HighlightAttr);
    if (!CoupleBuffer.Children[0].empty()) {
        ShowChildren(1);
    } else {
        ui::WriteAt(5, 41, "\xCD\xCD\xCD", ui::InverseAttr);
        ui::WriteAt(6, 42, " ", ui::InverseAttr);
        Box('N', 7, 25, 23, 59, ui::InverseAttr);
    }
}

void ShowChildren(int first) {
    first = first < 5 ? 1 : first - 3;
    ui::WriteAt(5, 41, "\xCD\xD1\xCD", ui::InverseAttr);
    ui::WriteAt(6, 42, "\xB3", ui::InverseAttr);
    for (int slot = 1; slot <= 4; ++slot) {
        int child = first + slot - 1;
        int top = 4 * slot + 3;
        const std::string& link = child <= store::MaxChildren ? CoupleBuffer.Children[child - 1] : NoLink;
        if (link.empty()) {
            Box('N', top, 25, top + 3, 59, ui::InverseAttr);
        } else {
            ui::WriteAt(top, 42, "\xB3", ui::InverseAttr);
            Box('S', top + 1, 25, top + 3, 59, ui::StandardAttr);
            DrawLabel({top + 2, 27}, Link(link), ui::HighlightAttr);
        }
    }
}

void ShowSpouseCursor() {
    ShowCouple(Link(PersonBuffer.Spouses[-CursorPointer - 1]));
    if (CurrentCouple > 0) DrawLabel(SpouseCell, PersonAtCursor(), ui::InverseAttr);
}

void ShowChildCursor() {
    ShowChildren(CursorPointer);
    DrawLabel(CursorLabelCell(), Link(CoupleBuffer.Children[CursorPointer - 1]), ui::InverseAttr);
}

void MoveLeft() {
    int n = CursorPointer + 1;
    if (n > 0) return ui::Chirp();
    CursorPointer = static_cast<std::int16_t>(n);
    if (n == 0)
        ShowTopPerson(TopPerson);
    else
        ShowSpouseCursor();
}

void MoveRight(int count) {
    int target = CursorPointer - count;
    if (CursorPointer > 0 || target < -store::MaxSpouses || PersonBuffer.Spouses[-target - 1].empty())
        return ui::Chirp();
    if (CursorPointer == 0) DrawLabel(TopCell, TopPerson, ui::HighlightAttr);
    CursorPointer = static_cast<std::int16_t>(target);
    ShowSpouseCursor();
}

void MoveDown(int count) {
    int base = std::max<int>(CursorPointer, 0);
    int target = base + count;
    if (target > store::MaxChildren || CoupleBuffer.Children[target - 1].empty()) return ui::Chirp();
    if (CursorPointer == 0) DrawLabel(TopCell, TopPerson, ui::HighlightAttr);
    if (CursorPointer < 0) DrawLabel(SpouseCell, PersonAtCursor(), ui::HighlightAttr);
    CursorPointer = static_cast<std::int16_t>(target);
    ShowChildCursor();
}

void MoveUp() {
    if (CursorPointer < 1) return ui::Chirp();
    --CursorPointer;
    if (CursorPointer > 0) return ShowChildCursor();
    // Off child 1: onto the spouse of the marriage on display, found by its
    // number as it was shown.
    int k = 1;
    while (k < store::MaxSpouses && Link(PersonBuffer.Spouses[k - 1]) != CurrentCouple) ++k;
    CursorPointer = 0;
    MoveRight(k);
}

void GoToFather() {
    if (!IsPerson(Link(PersonBuffer.Father))) return ui::ShowError("VLM645  No parents recorded in family tree!");
    ShowTopPerson(Link(PersonBuffer.Father));
}

void GoToLastChild() {
    int n = store::ChildCount();
    if (n == 0) return ui::Chirp();
    if (CursorPointer > 0) {
        CursorPointer = static_cast<std::int16_t>(n);
        ShowChildCursor();
    } else {
        MoveDown(n);
    }
}

void GoToEnd() {
    CursorPointer = 0;
    int spouses = store::SpouseCount();
    if (spouses == 0) return;
    MoveRight(spouses);
    if (store::ChildCount() > 0) MoveDown(store::ChildCount());
}

}  // namespace browser
