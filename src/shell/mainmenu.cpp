/*
 * Paints the main menu with the current tree below it and turns keys into actions. MainMenuKey
 * passes a chosen item to ChooseMainItem, which highlights it, stores it in MainMenuChoice and
 * runs it. The save question of AskSaveTree is drawn over the current tree window, so a caller
 * that stays on this screen must repaint that window afterwards. The program is ended through
 * QuitRequested, not from here directly.
 */
#include <string_view>

#include "browser/browser.h"
#include "shell/config.h"
#include "shell/shell.h"
#include "store/family.h"
#include "store/text.h"
#include "ui/editor.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/screen.h"

namespace shell {

namespace {

// The view does not own its characters; the table points it at literals, which last for the whole
// run.
struct MainItem {
    int row, col;
    std::string_view text;  // its length known: no strlen at each move
};

// Entry i is item i + 1, matching the cases in ChooseMainItem and the letters in MainMenuKey. Rows
// 8 and 12 are left out for the rules ShowMainMenu draws.
constexpr MainItem MainItems[7] = {
    {6, 25, "Retrieve an existing family tree"},
    {7, 29, "Create a new family tree"},
    {9, 28, "Work on current family tree"},
    {10, 29, "Save current family tree"},
    {11, 28, "Delete current family tree"},
    {13, 31, "Modify configuration"},
    {14, 33, "End VELMORA (TM)"},
};

constexpr char Shade = '\xB0';

// The shade beside and under a window whose shadow runs from firstRow to
// lastRow at column 7, with the bottom line on bottomRow.
void DrawShadow(int firstRow, int lastRow, int bottomRow) {
    // The windows start at column 9, so the shade fills columns 7 and 8 beside them. The line
    // below is as wide as a window but two columns further left, from 7 to 70.
    for (int r = firstRow; r <= lastRow; ++r) ui::WriteAt(r, 7, std::string(2, Shade), ui::ShadeAttr());
    ui::WriteAt(bottomRow, 7, std::string(64, Shade), ui::ShadeAttr());
}

}  // namespace

void ShowMainMenu(int item) {
    ui::BoxFill = static_cast<std::uint8_t>(Shade);
    ui::BoxStyle = 'N';
    ui::DrawBox(2, 1, 23, 80, static_cast<std::uint8_t>(ui::ShadeAttr() + 8));
    // The fill goes back to a blank once the backdrop is drawn, or the windows that follow would
    // be filled with shade too.
    ui::BoxFill = ' ';
    ui::BoxStyle = 'B';
    ui::DrawBox(3, 9, 13, 64, ui::WindowAttr);
    DrawShadow(4, 15, 16);
    ui::WriteAt(4, 30, "VELMORA (TM) Main Menu", ui::HighlightAttr);
    ui::WriteAt(5, 10, std::string(62, '\xCD'), ui::WindowAttr);
    ui::WriteAt(8, 10, std::string(62, '\xC4'), ui::WindowAttr);
    ui::WriteAt(12, 10, std::string(62, '\xC4'), ui::WindowAttr);
    ShowMainItems(item);
    ShowCurrentTree();
    DrawShadow(19, 22, 23);
}

// Wraps one step past either end: 0 becomes 7 and 8 becomes 1.
void ShowMainItems(int item) {
    if (item == 0) item = 7;
    if (item > 7) item = 1;
    for (int i = 0; i < 7; ++i)
        ui::WriteAt(MainItems[i].row, MainItems[i].col, MainItems[i].text,
                    i + 1 == item ? ui::InverseAttr : ui::StandardAttr);
    MainMenuChoice = item;
}

void ChooseMainItem(Session& session, int item) {
    ShowMainItems(item);
    switch (MainMenuChoice) {
        case 1: RetrieveTree(); break;
        case 2: CreateTree(); break;
        case 3: browser::EnterBrowser(); break;
        case 4:
            SaveTree();
            ShowCurrentTree();  // a save as a new tree changes it
            break;
        case 5: DeleteTree(); break;
        case 6: ShowConfigMenu(session.Config); break;
        case 7:
            // AskSaveTree clears Cancelled first, so an old Esc cannot keep the program open.
            // Answering N quits although ModifiedFlag is still set.
            AskSaveTree();
            // A save that failed leaves the tree modified: the program stays,
            // with the message showing, so that nothing is lost.
            if (ui::Cancelled || (ui::LastKey == 'Y' && store::ModifiedFlag))
                ShowCurrentTree();
            else
                QuitRequested = true;
            break;
        default: break;
    }
}

void MainMenuKey(Session& session) {
    ui::MenuStep step = ui::ReadMenuKey(MainMenuChoice, 7, "R|C|W|S|D|M|E");
    switch (step.action) {
        case ui::MenuAction::Show: ShowMainItems(step.item); break;
        case ui::MenuAction::Choose: ChooseMainItem(session, step.item); break;
        // Leaving the menu runs item 7, so it meets the same save question as choosing End.
        case ui::MenuAction::Leave: ChooseMainItem(session, 7); break;
        case ui::MenuAction::None: break;
    }
}

void ShowCurrentTree() {
    ui::BoxStyle = 'B';
    ui::DrawBox(18, 9, 5, 64, ui::WindowAttr);
    ui::WriteAt(19, 32, "CURRENT FAMILY TREE", ui::HighlightAttr);
    ui::WriteAt(20, 10, std::string(62, '\xCD'), ui::WindowAttr);
    if (store::CurrentTree == 0) {
        ui::WriteAt(21, 38, "[none]", ui::StandardAttr);
    } else {
        const std::string& description = store::FamilyIndex[static_cast<std::size_t>(store::CurrentTree)];
        // Centred like the fixed "[none]": 6 characters give 41 - 3 = column 38.
        ui::WriteAt(21, 41 - static_cast<int>(description.size()) / 2, description, ui::StandardAttr);
    }
}

void AskSaveTree() {
    ui::Cancelled = false;
    // Returns with LastKey untouched, so callers may trust a 'Y' there only when there were
    // changes to ask about.
    if (!store::ModifiedFlag) return;
    ui::BoxStyle = 'D';
    ui::DrawBox(18, 20, 3, 42, ui::InverseAttr);
    ui::WriteAt(19, 22, "Save the current family tree (Y/N)?", ui::InverseAttr);
    ui::AskYesNo(19, 59, static_cast<std::uint8_t>(ui::InverseAttr + 8), ui::InverseAttr);
    // The result of the save is not returned; callers look at ModifiedFlag to see whether it
    // worked.
    if (ui::LastKey == 'Y') SaveTree();
}

}  // namespace shell
