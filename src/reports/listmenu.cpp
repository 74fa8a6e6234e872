#include "reports/listmenu.h"

#include "reports/output.h"
#include "reports/reports.h"
#include "shell/shell.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/text.h"

namespace reports {

namespace {

constexpr int BrowserMode = 2;
constexpr int ListMode = 3;

struct Item {
    int row, col;
    const char* text;
};
constexpr Item ReportItems[] = {
    {11, 32, "Highlighted person"}, {12, 32, "Report all records"}, {13, 32, "Descendents report"}};
constexpr Item OutputItems[] = {{16, 38, "Screen"}, {17, 38, "Printer"}};

bool ChoosingReport() { return ReportKind == ReportChoice::Choosing; }

// The two boxes read as one, divided by a double line.
void DrawDivider(int row) { ui::WriteAt(row, 31, ui::FillString('\xCD', 20), ui::HighlightAttr); }

}  // namespace

void ShowListMenu() {
    shell::ScreenMode = ListMode;
    ReportKind = ReportChoice::Choosing;
    ui::PushScreen();
    ui::BoxStyle = 'B';
    ui::DrawBox(8, 30, 7, 22, ui::HighlightAttr);
    ui::WriteAt(9, 39, "LIST", ui::WindowAttr);
    DrawDivider(10);
    ShowListItems(1);
}

void ShowOutputMenu() {
    ui::BoxStyle = 'B';
    ui::DrawBox(14, 30, 5, 22, ui::HighlightAttr);
    DrawDivider(14);
    ui::WriteAt(15, 39, "[to]", ui::TitleAttr);
    ShowListItems(1);
}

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
        ReportKind = Reports[ListChoice - 1];
        ShowOutputMenu();
    } else {
        ReportToPrinter = ListChoice == 2;
        RunReport();
    }
}

void ListKey() {
    using namespace ui::key;
    std::uint8_t k = ui::LastKey;
    if (ui::IsExtendedKey) {
        switch (k) {
            case Up: ShowListItems(ListChoice - 1); break;
            case Down: ShowListItems(ListChoice + 1); break;
            case Home: ShowListItems(1); break;
            case End: ShowListItems(0); break;
            default: ui::Chirp(); break;
        }
        return;
    }
    if (k >= 'a' && k <= 'z') k = static_cast<std::uint8_t>(k - 'a' + 'A');
    switch (k) {
        case Backspace: ShowListItems(ListChoice - 1); break;
        case Space: ShowListItems(ListChoice + 1); break;
        case Enter: ChooseListItem(ListChoice); break;
        case 'H':
        case 'S': ChooseListItem(1); break;
        case 'R':
        case 'P': ChooseListItem(2); break;
        case 'D': ChooseListItem(3); break;
        case Esc: CloseListMenu(); break;
        default: ui::Chirp(); break;
    }
}

void CloseListMenu() {
    shell::ScreenMode = BrowserMode;
    ui::PopScreen();
    if (ReportKind != ReportChoice::Done) ui::ShowError("VLM001  Procedure cancelled!");
}

}  // namespace reports
