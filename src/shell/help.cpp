/*
 * Covers rows 2 to 24 with the help page for the current ScreenMode, waits for a key, then shows
 * the contact page and waits again. The browser gets a key reference drawn from a table; the other
 * modes handled here get a single title word. Each screen must therefore set ScreenMode when it
 * opens, as ShowConfigMenu does. Nothing here restores the covered screen.
 */
#include "shell/help.h"

#include "shell/shell.h"
#include "store/text.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace shell {

namespace {

// One text of the browser's key reference: key names in the standard
// colour, descriptions in the inverse colour of the page.
struct HelpText {
    // Screen positions counted from 1 and written as they stand. They must stay inside the frame,
    // in rows 3 to 23 and columns 2 to 79.
    int row, col;
    const char* text;
    bool isKey;
};

// Each entry carries its own position, so a description that runs on to a second row is simply
// another entry. A description starts one blank after its key name: column 7 after a
// three-character name at column 3, column 8 after a four-character one. On rows with two keys,
// text from column 7 has 34 columns before the next key at 41.
constexpr HelpText BrowserHelp[] = {
    {3, 3, "F1 ", true},
    {3, 7, "Display this HELP screen,", false},
    {3, 41, "F2 ", true},
    {3, 45, "Edit person highlighted with", false},
    {4, 7, "press Esc to return.", false},
    {4, 45, "the cursor.", false},
    {5, 3, "F3 ", true},
    {5, 7, "Move highlighted person to the", false},
    {5, 41, "F4 ", true},
    {5, 45, "Add parents to person displayed", false},
    {6, 7, "upper left hand corner.", false},
    {6, 45, "in the upper left hand corner.", false},
    {7, 3, "F5 ", true},
    {7, 7, "Find a person in the family tree", false},
    {7, 41, "F6 ", true},
    {7, 45, "Add new last spouse to the person", false},
    {8, 7, "with the last name you key in.", false},
    {8, 45, "in the upper left hand corner.", false},
    {9, 3, "F7 ", true},
    {9, 7, "Display detailed information", false},
    {9, 41, "F8 ", true},
    {9, 45, "Add new last child to the couple", false},
    {10, 7, "about the highlighted person.", false},
    {10, 45, "displayed on the top line.", false},
    {11, 3, "F9 ", true},
    {11, 7, "List reports to printer/screen.", false},
    {11, 41, "F10", true},
    {11, 45, "Quit and return to the main menu.", false},
    {13, 3, "\x1B\x18\x19\x1A", true},
    {13, 8, "Move cursor up/down thru child chain or right/left thru spouse chain.", false},
    {15, 3, "Home", true},
    {15, 8, "Move the cursor to the person", false},
    {15, 41, "PgUp", true},
    {15, 46, "Display the father of the person", false},
    {16, 8, "in the upper left hand corner.", false},
    {16, 46, "in the upper left hand corner.", false},
    {17, 3, "End ", true},
    {17, 8, "Move cursor to the last spouse", false},
    {17, 41, "PgDn", true},
    {17, 46, "Move cursor to the last child of", false},
    {18, 8, "or last child of last spouse.", false},
    {18, 46, "couple displayed on top line.", false},
    {19, 3, "Ins ", true},
    {19, 8, "Insert a new spouse or child", false},
    {19, 41, "Del ", true},
    {19, 46, "Delete the unmarried child", false},
    {20, 8, "before the highlighted one.", false},
    {20, 46, "highlighted with the cursor.", false},
    {22, 3, "Ptr", true},
    {22, 7, "Pointer number at the bottom of the screen relates to cursor position.", false},
    {23, 3, "0 = upper left corner, -1 to -16 = current spouse, 1 to 32 = current child.", false},
};

// Rules between the groups of the key reference.
constexpr int RuleRows[] = {12, 14, 21};

// The length 4 is repeated as the loop limit in ContactPage; change both together.
constexpr const char* ContactLines[4] = {
    "VELMORA Software",
    "Box 1226",
    "Quillstone Hollow",
    "Brambleshire 00000",
};

// Writes only texts and rules, so ShowHelp must have drawn the empty box first. The rules fall on
// rows the table leaves free and run from column 2 to 79, between the sides of the frame.
void BrowserPage() {
    for (const HelpText& t : BrowserHelp)
        ui::WriteAt(t.row, t.col, t.text, t.isKey ? ui::StandardAttr : ui::InverseAttr);
    for (int row : RuleRows) ui::WriteAt(row, 2, store::FillString('\xC4', 78), ui::InverseAttr);
}

}  // namespace

void ShowHelp() {
    ui::BoxStyle = 'B';
    ui::DrawBox(2, 1, 23, 80, ui::InverseAttr);
    HelpPage();
    ui::WaitKey();
    // Cancelling at the first page skips the contact page.
    if (ui::Cancelled) return;
    ContactPage();
    // Holds the contact page until a key is pressed; without this wait it would vanish as soon as
    // the caller restored the screen.
    ui::WaitKey();
}

void HelpPage() {
    // There is no default case: a mode without a case of its own would show just the empty frame.
    switch (ScreenMode) {
        case Mode::MainMenu: ui::WriteAt(3, 3, "MAIN", ui::StandardAttr); break;
        case Mode::Configuration: ui::WriteAt(3, 3, "CONFIG", ui::StandardAttr); break;
        case Mode::Browser: BrowserPage(); break;
        case Mode::ListMenu: ui::WriteAt(3, 3, "LIST", ui::StandardAttr); break;
    }
}

void ContactPage() {
    ui::BoxStyle = 'B';
    ui::DrawBox(2, 1, 23, 80, ui::HighlightAttr);
    for (int i = 0; i < 4; ++i) {
        std::string line = ContactLines[i];
        // Centres each line by its own length: 8 characters start at column 37 and end at 44. The
        // lines take rows 11 to 14.
        ui::WriteAt(11 + i, 41 - static_cast<int>(line.size()) / 2, line, ui::StandardAttr);
    }
}

}  // namespace shell
