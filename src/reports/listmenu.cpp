/*
 * Draws the two stacked boxes of the list menu and turns keys into a report and a destination.
 * ReportKind is the state they share: while it is Choosing, drawing, wrapping and choosing work on
 * the reports, afterwards on the destinations. ShowListMenu must come first, because it pushes the
 * screen that CloseListMenu pops.
 */
#include "reports/listmenu.h"

#include "reports/output.h"
#include "reports/reports.h"
#include "shell/shell.h"
#include "store/text.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/screen.h"

namespace reports {

namespace {


struct Item {
    int row, col;
    const char* text;
};
constexpr Item ReportItems[] = {
    {11, 32, "Highlighted person"}, {12, 32, "Report all records"}, {13, 32, "Descendents report"}};
constexpr Item OutputItems[] = {{16, 38, "Screen"}, {17, 38, "Printer"}};

bool ChoosingReport() { return ReportKind == ReportChoice::Choosing; }

// The two boxes read as one, divided by a double line.
void DrawDivider(int row) { ui::WriteAt(row, 31, store::FillString('\xCD', 20), ui::HighlightAttr); }

}  // namespace

void ShowListMenu() {
    shell::ScreenMode = shell::Mode::ListMenu;
    ReportKind = ReportChoice::Choosing;
    ui::PushScreen();
    ui::BoxStyle = 'B';
    ui::DrawBox(8, 30, 7, 22, ui::HighlightAttr);
    ui::WriteAt(9, 39, "LIST", ui::WindowAttr);
    DrawDivider(10);
    ShowListItems(1);
}

// The first box covers rows 8 to 14 (8 + 7 - 1), so this one starts on its bottom edge and the
// divider replaces the shared line.
void ShowOutputMenu() {
    ui::BoxStyle = 'B';
    ui::DrawBox(14, 30, 5, 22, ui::HighlightAttr);
    DrawDivider(14);
    ui::WriteAt(15, 39, "[to]", ui::TitleAttr);
    ShowListItems(1);
}

// A number outside the range goes to the opposite end: with three reports, 0 gives 3 and 4 gives
// 1.
void ShowListItems(int n) {
    bool first = ChoosingReport();
    const Item* items = first ? ReportItems : OutputItems;
    int count = first ? 3 : 2;
    if (n < 1) n = count;
    if (n > count) n = 1;
    for (int i = 1; i <= count; ++i) {
        const Item& item = items[i - 1];
        ui::WriteAt(item.row, item.col, item.text, i == n ? ui::InverseAttr : ui::StandardAttr);
    }
    ListChoice = static_cast<std::uint8_t>(n);
}

void ChooseListItem(int n) {
    ShowListItems(n);
    if (ChoosingReport()) {
        static constexpr ReportChoice Reports[] = {ReportChoice::HighlightedPerson, ReportChoice::AllRecords,
                                                   ReportChoice::Descendants};
        // ShowListItems has already wrapped ListChoice to 1-3, so the index stays in 0-2.
        // ReportKind must change before ShowOutputMenu, or the reports would be drawn again.
        ReportKind = Reports[ListChoice - 1];
        ShowOutputMenu();
    } else {
        // Set before the run, since ReportLine picks printer or screen by it.
        ReportToPrinter = ListChoice == 2;
        RunReport();
    }
}

void ListKey() {
    // H or S the first item, R or P the second, D the third; in the second
    // box the third wraps to the first (Screen).
    ui::MenuStep step = ui::ReadMenuKey(ListChoice, ChoosingReport() ? 3 : 2, "HS|RP|D");
    switch (step.action) {
        case ui::MenuAction::Show: ShowListItems(step.item); break;
        case ui::MenuAction::Choose: ChooseListItem(step.item); break;
        case ui::MenuAction::Leave: CloseListMenu(); break;
        case ui::MenuAction::None: break;
    }
}

void CloseListMenu() {
    shell::ScreenMode = shell::Mode::Browser;
    ui::PopScreen();
    if (ReportKind != ReportChoice::Done) ui::ShowError(ui::CancelledMessage);
}

}  // namespace reports
