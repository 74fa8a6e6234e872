#include "browser/relatives.h"

#include <algorithm>

#include "browser/browser.h"
#include "browser/forms.h"
#include "store/records.h"
#include "store/text.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace browser {

namespace {

using store::CoupleBuffer;
using store::PersonBuffer;
using store::RecordNumber;

// A link adds up to four characters to the record that receives it, so a
// record this long could no longer hold one within 255 characters.
constexpr std::size_t FullRecordLength = 252;

// Shows the message and answers true when record r cannot take a new link.
bool RecordFull(RecordNumber r) {
    if (store::Slot(r).size() < FullRecordLength) return false;
    ui::ShowError("VLM657  Exceeded 255 character record size!");
    return true;
}

std::string LinkText(RecordNumber r) { return store::IntToText(static_cast<std::int16_t>(r)); }

// Moves entry n of a list (the one just appended) to place p, the entries
// p..n-1 one place on in their order. Places count from 1.
template <typename List>
void MoveLastTo(List& list, int n, int p) {
    std::rotate(list.begin() + (p - 1), list.begin() + (n - 1), list.begin() + n);
}

}  // namespace

bool AddSpouse() {
    RecordNumber couple = FindFreeRecord();
    if (couple == 0) return false;
    if (RecordFull(TopPerson)) return false;
    int k = store::SpouseCount() + 1;
    if (k > store::MaxSpouses) {
        ui::ShowError("VLM655  Already at maximum number of spouses!");
        return false;
    }
    store::WriteSlot(couple, "2");  // held, so the next search passes it by
    RecordNumber spouse = FindFreeRecord();
    if (spouse == 0) {
        store::WriteSlot(couple, "0");
        return false;
    }
    bool topIsHusband = PersonBuffer.Sex == "M";
    store::WriteSlot(spouse, store::NewSpouseTemplate(topIsHusband, couple));
    store::WriteSlot(couple, topIsHusband ? store::NewCoupleRecord(TopPerson, spouse)
                                          : store::NewCoupleRecord(spouse, TopPerson));
    CurrentCouple = static_cast<std::int16_t>(couple);
    CursorPointer = 0;
    EditRecord(spouse, Form::Spouse);
    if (ui::Cancelled) {
        // The spouse's slot still holds a free record; the couple's is freed here.
        store::WriteSlot(couple, "0");
        ShowTopPerson(TopPerson);
        return false;
    }
    PersonBuffer.Spouses[static_cast<std::size_t>(k - 1)] = LinkText(couple);
    store::StorePerson(TopPerson);
    MoveRight(k);
    return true;
}

bool AddChild() {
    if (CurrentCouple == 0) {
        ui::ShowError("VLM636  You must first add a spouse!");
        return false;
    }
    RecordNumber child = FindFreeRecord();
    if (child == 0) return false;
    if (RecordFull(CurrentCouple)) return false;
    int k = store::ChildCount() + 1;
    if (k > store::MaxChildren) {
        ui::ShowError("VLM656  Already at maximum number of children!");
        return false;
    }
    if (CursorPointer <= 0) DrawLabel(CursorLabelCell(), PersonAtCursor(), ui::HighlightAttr);
    CursorPointer = static_cast<std::int16_t>(k);
    store::WriteSlot(child, store::NewChildTemplate(store::TextToInt(CoupleBuffer.Husband)));
    EditRecord(child, Form::Child);
    if (ui::Cancelled) {
        ShowTopPerson(TopPerson);
        return false;
    }
    CoupleBuffer.Children[static_cast<std::size_t>(k - 1)] = LinkText(child);
    store::StoreCouple(CurrentCouple);
    ShowChildCursor();
    return true;
}

void AddParents() {
    // Father, couple and mother need three slots; the first two found are
    // held by a mark while the next is looked for, then given back, so the
    // father takes the lowest, the couple the next and the mother the third.
    RecordNumber father = FindFreeRecord();
    if (father > 0) store::WriteSlot(father, "x");
    RecordNumber second = FindFreeRecord();
    if (second > 0) store::WriteSlot(second, "x");
    RecordNumber third = FindFreeRecord();
    for (RecordNumber held : {father, second})
        if (held > 0) store::WriteSlot(held, "0");
    if (third == 0) return;
    if (!PersonBuffer.Father.empty()) return ui::ShowError("VLM646  Parents already exist!");
    if (RecordFull(TopPerson)) return;

    store::WriteSlot(father, store::NewFatherTemplate());
    CurrentCouple = 0;  // no couple form for the father
    EditRecord(father, Form::Father);
    if (ui::Cancelled) return ShowTopPerson(TopPerson);
    PersonBuffer.Father = LinkText(father);
    store::StorePerson(TopPerson);
    RecordNumber child = TopPerson;

    ShowTopPerson(father);
    if (!AddSpouse()) {
        // Without a mother the father is dropped again.
        store::WriteSlot(father, "0");
        ShowTopPerson(child);
        PersonBuffer.Father.clear();
        store::StorePerson(child);
        return;
    }
    CoupleBuffer.Children[0] = LinkText(child);
    store::StoreCouple(CurrentCouple);
    ShowTopPerson(TopPerson);
}

void InsertRelative() {
    int place = CursorPointer;
    if (place == 0) return ui::Chirp();
    if (place > 0) {
        if (!AddChild()) return;
        MoveLastTo(CoupleBuffer.Children, store::ChildCount(), place);
        store::StoreCouple(CurrentCouple);
        CursorPointer = static_cast<std::int16_t>(place);
        ShowChildCursor();
    } else {
        if (!AddSpouse()) return;
        // The screen already shows the new marriage with the cursor on the spouse.
        MoveLastTo(PersonBuffer.Spouses, store::SpouseCount(), -place);
        store::StorePerson(TopPerson);
        CursorPointer = static_cast<std::int16_t>(place);
    }
}

}  // namespace browser
