#include "browser/finding.h"

#include <algorithm>

#include "browser/browser.h"
#include "store/records.h"
#include "store/text.h"
#include "ui/editor.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace browser {

namespace {

using store::CoupleBuffer;
using store::PersonBuffer;
using store::RecordNumber;

// The one-line window both keys open over the browser.
void OpenWindow() {
    ui::PushScreen();
    ui::BoxStyle = 'B';
    ui::DrawBox(12, 12, 3, 56, ui::HighlightAttr);
}

void AskInWindow(const std::string& label, int questionCol, const std::string& question) {
    ui::WriteAt(13, 14, label, ui::StandardAttr);
    ui::WriteAt(13, questionCol, question, ui::TitleAttr);
    ui::AskYesNo(13, 65, ui::WindowAttr, ui::StandardAttr);
}

// A person record's text begins with its kind and the last name, so the key
// "1" + name matches people only, by the beginning of the last name.
bool Matches(RecordNumber r, const std::string& key) {
    const std::string& text = store::Slot(r);
    return text.size() >= key.size() && store::UpperText(text.substr(0, key.size())) == key;
}

}  // namespace

void FindPerson() {
    OpenWindow();
    ui::WriteAt(13, 14, "Enter last name of person to find:", ui::TitleAttr);
    ui::EditLine(13, 50, "", 17, 16, ui::WindowAttr, ui::StandardAttr);
    RecordNumber found = 0;
    if (!ui::Cancelled) {
        const std::string key = "1" + store::UpperText(ui::EditResult);
        // The filled part of the table ends at the first empty slot.
        for (RecordNumber r = 1; r <= store::RecordCapacity && !store::Slot(r).empty(); ++r) {
            if (!Matches(r, key)) continue;
            AskInWindow(std::string(store::PersonLabel(r).View()), 45, " Correct one (Y/N)? ");
            if (ui::Cancelled) break;
            if (ui::LastKey == 'Y') {
                found = r;
                break;
            }
        }
    }
    ui::PopScreen();
    if (found > 0)
        ShowTopPerson(found);
    else if (ui::Cancelled)
        ui::ShowError(ui::CancelledMessage);
    else
        ui::ShowError("VLM644  Name not found!");
}

void DeleteChild() {
    if (CursorPointer < 1) return ui::Chirp();
    RecordNumber child = store::TextToInt(CoupleBuffer.Children[static_cast<std::size_t>(CursorPointer - 1)]);
    // A damaged file's child link can name a marriage: that is no child to delete.
    if (store::SlotKind(child) != store::PersonRecord) return ui::Chirp();
    store::LoadPerson(child);
    // A married child is still named by its marriages.
    if (!PersonBuffer.Spouses[0].empty()) {
        ui::ShowError("VLM640  You can only delete an unmarried child!");
    } else {
        OpenWindow();
        AskInWindow(std::string(store::PersonLabel(child).View()), 46, "Delete this (Y/N)?");
        if (!ui::Cancelled && ui::LastKey == 'Y') {
            store::WriteSlot(child, "0");
            auto& children = CoupleBuffer.Children;
            std::move(children.begin() + CursorPointer, children.end(), children.begin() + (CursorPointer - 1));
            children.back().clear();
            store::StoreCouple(CurrentCouple);
            --CursorPointer;
            ui::PopScreen();
            if (CursorPointer == 0)
                ShowTopPerson(TopPerson);
            else
                ShowChildCursor();
        } else {
            ui::PopScreen();
            ui::ShowError(ui::CancelledMessage);
        }
    }
    store::LoadPerson(TopPerson);
}

}  // namespace browser
