#include "browser/browser.h"

#include <set>
#include <span>

#include "browser/finding.h"
#include "browser/forms.h"
#include "browser/relatives.h"
#include "reports/listmenu.h"
#include "shell/shell.h"
#include "store/family.h"
#include "store/records.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/text.h"
#include "version.h"

namespace browser {

namespace {

using store::CoupleBuffer;
using store::PersonBuffer;

constexpr char Light = '\xB1';
// The pointer tag on the status line: "Ptr", then the cursor value.
constexpr int PointerColumn = 46, PointerValueColumn = 51;

std::uint8_t ShadowAttr() { return static_cast<std::uint8_t>(ui::BackgroundColor + ui::HighlightColor % 8); }

VELMORA_KEY_PATH void Box(char style, int top, int left, int bottom, int right, std::uint8_t attr) {
    ui::BoxStyle = style;
    ui::DrawBox(top, left, bottom - top + 1, right - left + 1, attr);
}

// The parts of the browser's picture, each drawn whole by one piece of code.
enum Part {
    TopBox, TopLabel, MarriageBox, Connector, SpouseLabel, ChildArea,
    ChildSlot1, ChildSlot2, ChildSlot3, ChildSlot4,
    ChildLabel1, ChildLabel2, ChildLabel3, ChildLabel4,
    PointerTag, PointerValue, PartCount
};

// What each part is drawn over: drawing it spoils what the browser knew of
// those. A label owns all its columns (see DrawLabel), so the box around it
// stays known.
std::span<const Part> Covers(Part part) {
    static constexpr Part Top[] = {TopLabel};
    static constexpr Part Marriage[] = {SpouseLabel, Connector};
    static constexpr Part Area[] = {ChildSlot1, ChildSlot2, ChildSlot3, ChildSlot4,
                                    ChildLabel1, ChildLabel2, ChildLabel3, ChildLabel4};
    static constexpr Part Slots[4][2] = {{ChildArea, ChildLabel1}, {ChildArea, ChildLabel2},
                                         {ChildArea, ChildLabel3}, {ChildArea, ChildLabel4}};
    switch (part) {
        case TopBox: return Top;
        case MarriageBox: return Marriage;
        case ChildArea: return Area;
        case ChildSlot1: case ChildSlot2: case ChildSlot3: case ChildSlot4: return Slots[part - ChildSlot1];
        default: return {};
    }
}

// The keys of the boxes and connectors drawn.
constexpr std::int64_t NoMarriage = 1, Marriage = 2, NoChildren = 1, Children = 2;

// What the browser has drawn, part by part, so that a move draws again only
// what it changes: each key used to draw some ten boxes and six labels to
// change two. A key 0 is a part not known. All is forgotten when a cell
// changes by another hand or a record is written, since a label shows a
// record's names.
struct Drawn {
    std::uint64_t screen = 0, table = 0;
    std::array<std::int64_t, PartCount> keys{};
    // Of a label part: the person and the label's width.
    std::array<int, PartCount> persons{};
    std::array<std::size_t, PartCount> widths{};
};
Drawn drawn;

// What part shows, 0 when it is not known.
VELMORA_KEY_PATH std::int64_t Known(Part part) {
    if (drawn.screen != ui::ScreenWrites || drawn.table != store::TableWrites) {
        drawn.keys.fill(0);
        drawn.table = store::TableWrites;
    }
    return drawn.keys[part];
}

// Draws a part through draw() unless it shows so already.
template <typename Draw>
VELMORA_KEY_PATH void DrawPart(Part part, std::int64_t key, Draw draw) {
    if (key != 0 && Known(part) == key) return;
    draw();
    drawn.keys[part] = key;
    for (Part covered : Covers(part)) drawn.keys[covered] = 0;
    drawn.screen = ui::ScreenWrites;
}

// The label places of the top person and the spouse; a child's is at row
// 4 * slot + 5, column 27.
constexpr LabelCell TopCell{5, 8}, SpouseCell{5, 46};

VELMORA_KEY_PATH Part LabelPart(LabelCell cell) {
    if (cell.row == TopCell.row) return cell.col == TopCell.col ? TopLabel : SpouseLabel;
    return static_cast<Part>(ChildLabel1 + (cell.row - 9) / 4);
}

VELMORA_KEY_PATH store::RecordNumber Link(const std::string& text) { return ui::TextToInt(text); }

// The link of a slot past the last child: named, so that choosing between
// it and a child's link copies neither.
const std::string NoLink;

// A link of a damaged file can name a marriage where a person belongs (or
// the other way round) or a slot past the data. The browser stands only on
// records of the right kind, so no edit writes one kind over the other or
// into a slot that a save would leave out.
VELMORA_KEY_PATH bool IsPerson(store::RecordNumber r) { return store::SlotKind(r) == store::PersonRecord; }
VELMORA_KEY_PATH bool IsCouple(store::RecordNumber r) { return store::SlotKind(r) == store::CoupleRecord; }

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

VELMORA_KEY_PATH void ShowPointer() {
    DrawPart(PointerTag, 1, [] { ui::WriteTag(25, PointerColumn, "Ptr"); });
    // Keyed by the cursor, which runs from -16 to 32.
    DrawPart(PointerValue, CursorPointer + 100,
             [] { ui::WriteTag(25, PointerValueColumn, ui::RightAlignedText(CursorPointer, 3).View()); });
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
    TopPerson = static_cast<std::int16_t>(store::IsFreeSlot(1) ? 1 : store::FindFreeRecord());
    if (TopPerson == 0) return false;
    store::WriteSlot(TopPerson, store::FirstPersonTemplate());
    EditRecord(TopPerson, 0);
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
    DrawPart(MarriageBox, NoMarriage, [] { Box('N', 4, 41, 6, 79, ui::InverseAttr); });
    DrawPart(ChildArea, 1, [] { Box('N', 7, 25, 23, 59, ui::InverseAttr); });
    CurrentCouple = 0;
    store::ClearCoupleLinks();
}

// F2 and F3 act on the person under the cursor only when there is one.
void EditAtCursor() {
    store::RecordNumber person = store::PersonAtCursor();
    if (!IsPerson(person)) return ui::Chirp();
    EditRecord(person, 3);
}

void TopAtCursor() {
    store::RecordNumber person = store::PersonAtCursor();
    if (!IsPerson(person)) return ui::Chirp();
    ShowTopPerson(person);
}

}  // namespace

VELMORA_KEY_PATH void DrawLabel(LabelCell cell, int person, std::uint8_t attr) {
    // Person 0 is the one in the buffer, which changes unseen: never kept.
    std::int64_t key = person == 0 ? 0 : std::int64_t{person} * 512 + attr * 2 + 1;
    Part part = LabelPart(cell);
    // As the cursor comes or goes, a label shows the same name in another
    // colour: the name on the screen takes the colour, unmade.
    bool recolour = key != 0 && Known(part) != 0 && drawn.persons[part] == person;
    DrawPart(part, key, [&] {
        if (recolour) return ui::Recolour(cell.row, cell.col, static_cast<int>(drawn.widths[part]), attr);
        store::LabelText label = store::PersonLabel(person);
        drawn.persons[part] = person;
        drawn.widths[part] = label.size;
        ui::WriteAt(cell.row, cell.col, label.View(), attr);
        // A label without a name is a column short; that column shows the
        // inside of the box, as when the box was drawn just before.
        if (label.size < label.Width)
            ui::WriteAt(cell.row, cell.col + static_cast<int>(label.size),
                        ui::FillString(static_cast<char>(ui::BoxFill), static_cast<int>(label.Width - label.size)),
                        ui::StandardAttr);
    });
}

VELMORA_KEY_PATH LabelCell CursorLabelCell() {
    if (CursorPointer < 0) return SpouseCell;
    if (CursorPointer == 0) return TopCell;
    return {4 * std::min<int>(CursorPointer, 4) + 5, 27};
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
    shell::ScreenMode = 2;
}

VELMORA_KEY_PATH void BrowserKey() {
    using namespace ui::key;
    if (!ui::IsExtendedKey) {
        if (ui::LastKey == Esc)
            shell::ScreenMode = 0;
        else
            ui::Chirp();
    } else {
        switch (ui::LastKey) {
            case F2: EditAtCursor(); break;
            case F3: TopAtCursor(); break;
            case F4: AddParents(); break;
            case F5: FindPerson(); break;
            case F6: AddSpouse(); break;
            case F7: ZoomRecord(store::PersonAtCursor()); break;
            case F8: AddChild(); break;
            case F9: reports::ShowListMenu(); break;
            case F10: shell::ScreenMode = 0; break;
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
    if (shell::ScreenMode == 0) {
        ui::WriteAt(25, PointerColumn, ui::FillString(' ', 10), ui::StatusAttr);
        shell::ShowMainMenu(shell::MainMenuChoice);
    } else if (!ui::ErrorShowing || ui::ErrorEndColumn < PointerColumn) {
        // A message that reaches the tag's column stands whole; the tag
        // comes back with the key that clears it.
        ShowPointer();
    }
}

void ShowTopPerson(int person) {
    store::LoadPerson(person);
    DrawPart(TopBox, 1, [] { Box('D', 4, 6, 6, 40, ui::StandardAttr); });
    DrawLabel(TopCell, person, ui::InverseAttr);
    if (!PersonBuffer.Spouses[0].empty())
        ShowCouple(Link(PersonBuffer.Spouses[0]));
    else
        ShowNoCouple();
    TopPerson = static_cast<std::int16_t>(person);
    CursorPointer = 0;
}

VELMORA_KEY_PATH void ShowCouple(int couple) {
    if (!IsCouple(couple)) return ShowNoCouple();
    CurrentCouple = static_cast<std::int16_t>(couple);
    // A move onto the spouse of the marriage on display reads nothing again.
    if (!store::CoupleBufferHolds(couple)) store::LoadCouple(couple);
    DrawPart(MarriageBox, Marriage, [] { Box('D', 4, 44, 6, 78, ui::StandardAttr); });
    const std::string& spouse = PersonBuffer.Sex == "M" ? CoupleBuffer.Wife : CoupleBuffer.Husband;
    DrawLabel(SpouseCell, Link(spouse), ui::HighlightAttr);
    if (!CoupleBuffer.Children[0].empty()) {
        ShowChildren(1);
    } else {
        DrawPart(Connector, NoChildren, [] {
            ui::WriteAt(5, 41, "\xCD\xCD\xCD", ui::InverseAttr);
            ui::WriteAt(6, 42, " ", ui::InverseAttr);
        });
        DrawPart(ChildArea, 1, [] { Box('N', 7, 25, 23, 59, ui::InverseAttr); });
    }
}

VELMORA_KEY_PATH void ShowChildren(int first) {
    first = first < 5 ? 1 : first - 3;
    DrawPart(Connector, Children, [] {
        ui::WriteAt(5, 41, "\xCD\xD1\xCD", ui::InverseAttr);
        ui::WriteAt(6, 42, "\xB3", ui::InverseAttr);
    });
    for (int slot = 1; slot <= 4; ++slot) {
        int child = first + slot - 1;
        int top = 4 * slot + 3;
        auto part = static_cast<Part>(ChildSlot1 + slot - 1);
        const std::string& link = child <= store::MaxChildren ? CoupleBuffer.Children[child - 1] : NoLink;
        if (link.empty()) {
            DrawPart(part, NoChildren, [top] { Box('N', top, 25, top + 3, 59, ui::InverseAttr); });
        } else {
            DrawPart(part, Children, [top] {
                ui::WriteAt(top, 42, "\xB3", ui::InverseAttr);
                Box('S', top + 1, 25, top + 3, 59, ui::StandardAttr);
            });
            DrawLabel({top + 2, 27}, Link(link), ui::HighlightAttr);
        }
    }
}

VELMORA_KEY_PATH void ShowSpouseCursor() {
    ShowCouple(Link(PersonBuffer.Spouses[-CursorPointer - 1]));
    if (CurrentCouple > 0) DrawLabel(SpouseCell, store::PersonAtCursor(), ui::InverseAttr);
}

VELMORA_KEY_PATH void ShowChildCursor() {
    ShowChildren(CursorPointer);
    DrawLabel(CursorLabelCell(), Link(CoupleBuffer.Children[CursorPointer - 1]), ui::InverseAttr);
}

VELMORA_KEY_PATH void MoveLeft() {
    int n = CursorPointer + 1;
    if (n > 0) return ui::Chirp();
    CursorPointer = static_cast<std::int16_t>(n);
    if (n == 0)
        ShowTopPerson(TopPerson);
    else
        ShowSpouseCursor();
}

VELMORA_KEY_PATH void MoveRight(int count) {
    int target = CursorPointer - count;
    if (CursorPointer > 0 || target < -store::MaxSpouses || PersonBuffer.Spouses[-target - 1].empty())
        return ui::Chirp();
    if (CursorPointer == 0) DrawLabel(TopCell, TopPerson, ui::HighlightAttr);
    CursorPointer = static_cast<std::int16_t>(target);
    ShowSpouseCursor();
}

VELMORA_KEY_PATH void MoveDown(int count) {
    int base = std::max<int>(CursorPointer, 0);
    int target = base + count;
    if (target > store::MaxChildren || CoupleBuffer.Children[target - 1].empty()) return ui::Chirp();
    if (CursorPointer == 0) DrawLabel(TopCell, TopPerson, ui::HighlightAttr);
    if (CursorPointer < 0) DrawLabel(SpouseCell, store::PersonAtCursor(), ui::HighlightAttr);
    CursorPointer = static_cast<std::int16_t>(target);
    ShowChildCursor();
}

VELMORA_KEY_PATH void MoveUp() {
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
