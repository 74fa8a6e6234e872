/*
 * Draws and edits the forms for one person and for the marriage on display. EditRecord runs the
 * whole exchange: it loads the person, shows the person form, goes on to the couple form when the
 * cursor is on the top person or a spouse, and stores what was entered. Fields are edited straight
 * in PersonBuffer and CoupleBuffer, so these must be loaded before a form is drawn. RecordSize
 * follows the length of the record in the form, and ui::Cancelled carries both the user's cancel
 * and an exceeded size back to the callers.
 */
#include "browser/forms.h"

#include <vector>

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

constexpr int MaxRecordSize = 255;

// One editable field of a form.
struct FormField {
    int row, col, width, max;
    // Points into PersonBuffer or CoupleBuffer, so an accepted line changes the buffer at once,
    // well before the record is stored.
    std::string* text;
};

// The status-line texts of the forms stand in the window colour on black.
std::uint8_t StatusTextAttr() { return ui::WindowColor; }

// Takes inclusive corners: rows 3 to 23 make a box 21 rows high.
void Box(char style, int top, int left, int bottom, int right, std::uint8_t attr) {
    ui::BoxStyle = style;
    ui::DrawBox(top, left, bottom - top + 1, right - left + 1, attr);
}

void ShowRecordSize() {
    // Column 46 falls on the blanks inside "[record size:    ]", which EditPersonForm writes from
    // column 32; the couple box ends at row 20, so the couple form uses the same place.
    ui::WriteAt(22, 46, store::RightAligned(RecordSize, 3), ui::TitleAttr);
}

// First and last name of a person as stored.
std::string StoredFirstAndLast(int person) {
    // Position 1 holds the record kind, so the last name starts at 2; each field's next gives the
    // start of the following one.
    store::Field last = store::NextField(person, 2);
    store::Field middle = store::NextField(person, last.next);
    store::Field first = store::NextField(person, middle.next);
    return store::Cut(first.text, 16) + " " + store::Cut(last.text, 16);
}

void ShowModeTitle(Form mode) {
    struct Title {
        int col;
        const char* text;
    };
    // Indexed by the value of Form, so the order here must follow that enum.
    static constexpr Title Titles[] = {
        {32, "[ADD FIRST PERSON]"}, {35, "[ADD SPOUSE]"}, {34, "[ADD CHILDREN]"}, {38, "[EDIT]"}, {35, "[ADD FATHER]"}};
    const Title& title = Titles[static_cast<std::size_t>(mode)];
    ui::WriteAt(4, title.col, title.text, ui::HighlightAttr);
    if (mode == Form::Spouse) {
        // The buffer holds the new spouse, not the top person: a male spouse means that the top
        // person is the wife.
        if (PersonBuffer.Sex == "M")
            ui::WriteAt(25, 4, "WIFE: " + store::PersonName(TopPerson), StatusTextAttr());
        else
            ui::WriteAt(25, 1, "HUSBAND: " + store::PersonName(TopPerson), StatusTextAttr());
    } else if (mode == Form::Child) {
        std::string parents = StoredFirstAndLast(store::TextToInt(CoupleBuffer.Husband)) + " & " +
                              StoredFirstAndLast(store::TextToInt(CoupleBuffer.Wife));
        ui::WriteAt(25, 1, store::Cut(parents, 50), StatusTextAttr());
    } else if (mode == Form::Father) {
        ui::WriteAt(25, 3, "CHILD: " + store::PersonName(TopPerson), StatusTextAttr());
    }
}

// Edits the fields from the first on until the form is left or cancelled.
// The person form asks the sex before its seventh field while it is "?",
// goes back to the first field on PgUp and is left only by PgDn; the
// couple form is left by PgUp or PgDn.
void EditFields(const std::vector<FormField>& fields, bool personForm) {
    const int count = static_cast<int>(fields.size());
    int n = 1;
    for (;;) {
        // Field 7 is the first comment line; asking here, at the top of the loop, catches both a
        // step down from field 6 and the jump made by PgDn.
        if (personForm && n == 7 && PersonBuffer.Sex == "?") {
            ui::AskChoice(14, 70, "MF", ui::HighlightAttr, ui::StandardAttr);
            if (ui::Cancelled) return;
            PersonBuffer.Sex = std::string(1, static_cast<char>(ui::LastKey));
        }
        const FormField& f = fields[static_cast<std::size_t>(n - 1)];
        ui::EditFormLine(f.row, f.col, *f.text, f.width, f.max, ui::HighlightAttr, ui::StandardAttr);
        // Counted before the text is replaced, while the old length is still known: 5 characters
        // changed to 8 add 3. When that passes the limit, the check below leaves the field with
        // its old text.
        AddToRecordSize(static_cast<int>(ui::EditResult.size()) - static_cast<int>(f.text->size()));
        if (ui::Cancelled) return;
        *f.text = ui::EditResult;
        switch (ui::EditExitCode) {
            case ui::EditExit::PgUp:
                if (!personForm) return;
                n = 1;
                break;
            case ui::EditExit::PgDn:
                if (!personForm) return;
                if (PersonBuffer.Sex != "?") return;
                // The sex is still open, so the form stays; the next turn of the loop asks for it.
                n = 7;
                break;
            case ui::EditExit::Up: n = n == 1 ? count : n - 1; break;
            default: n = n == count ? 1 : n + 1; break;
        }
    }
}

std::string CoupleName(const std::string& link, int record) {
    // The partner who is the record in the form is looked up as person 0, not by number; during an
    // edit that slot still holds the old text, as EditRecord stores the person last.
    int person = store::TextToInt(link);
    return store::PersonName(person == record ? 0 : person);
}

}  // namespace

void DrawPersonForm() {
    Box('N', 3, 3, 23, 4, ui::InverseAttr);
    Box('N', 3, 77, 23, 78, ui::InverseAttr);
    Box('B', 3, 5, 23, 76, ui::TitleAttr);
    Box('B', 5, 9, 21, 72, ui::WindowAttr);
    struct Line {
        int row, col;
        const char* label;
        int valueCol;
        const std::string* value;
    };
    const Line lines[] = {
        {6, 12, "First Name:", 24, &PersonBuffer.FirstName},
        {6, 42, "Middle Name:", 55, &PersonBuffer.MiddleName},
        {8, 13, "Last Name:", 24, &PersonBuffer.LastName},
        {8, 42, "Maiden Name:", 55, &PersonBuffer.MaidenName},
        {10, 14, "Date and Place of Birth:", 39, &PersonBuffer.Birth},
        {12, 11, "Date of Death/Burial Place:", 39, &PersonBuffer.Death},
        {14, 23, "COMMENTS", 0, nullptr},
        {16, 20, "1:", 23, &PersonBuffer.Comments[0]},
        {18, 20, "2:", 23, &PersonBuffer.Comments[1]},
        {20, 20, "3:", 23, &PersonBuffer.Comments[2]},
    };
    for (const Line& line : lines) {
        ui::WriteAt(line.row, line.col, line.label, ui::TitleAttr);
        if (line.value) ui::WriteAt(line.row, line.valueCol, *line.value, ui::StandardAttr);
    }
    if (PersonBuffer.Sex == "?")
        ui::WriteAt(14, 61, "Sex M/F:", ui::TitleAttr);
    else if (PersonBuffer.Sex == "M")
        ui::WriteAt(14, 66, "Male", ui::StandardAttr);
    else
        ui::WriteAt(14, 64, "Female", ui::StandardAttr);
}

void EditPersonForm(Form mode, int startingSize) {
    FormMode = mode;
    ShowModeTitle(mode);
    RecordSize = 0;
    ui::WriteAt(22, 9, "PgUp", ui::InverseAttr);
    ui::WriteAt(22, 32, "[record size:    ]", ui::TitleAttr);
    ui::WriteAt(22, 69, "PgDn", ui::InverseAttr);
    // Adding to zero shows the size and tests it too, so a record already longer than 255 cancels
    // before any field is edited.
    AddToRecordSize(startingSize);
    if (ui::Cancelled) return;
    // The first comment line must stay seventh, because EditFields asks for the sex by that
    // position.
    EditFields({{6, 24, 17, 16, &PersonBuffer.FirstName},
                {6, 55, 17, 16, &PersonBuffer.MiddleName},
                {8, 24, 17, 16, &PersonBuffer.LastName},
                {8, 55, 17, 16, &PersonBuffer.MaidenName},
                {10, 39, 33, 32, &PersonBuffer.Birth},
                {12, 39, 33, 32, &PersonBuffer.Death},
                {16, 23, 49, 48, &PersonBuffer.Comments[0]},
                {18, 23, 49, 48, &PersonBuffer.Comments[1]},
                {20, 23, 49, 48, &PersonBuffer.Comments[2]}},
               true);
    if (!ui::Cancelled) ui::WriteAt(25, 1, store::FillString(' ', 55), StatusTextAttr());
}

// Keeps the running size: 250 plus 5 is accepted, one more cancels the edit. Callers must test
// ui::Cancelled afterwards.
void AddToRecordSize(int change) {
    RecordSize = static_cast<std::int16_t>(RecordSize + change);
    ShowRecordSize();
    if (RecordSize > MaxRecordSize) {
        ui::ShowError("VLM657  Exceeded 255 character record size!");
        ui::WaitKey();
        ui::Cancelled = true;
    }
}

void DrawCoupleForm(int record) {
    // Reads the slot again, so changes in CoupleBuffer that were not stored are lost here.
    // CurrentCouple must be above 0.
    store::LoadCouple(CurrentCouple);
    Box('B', 6, 11, 20, 70, ui::HighlightAttr);
    ui::WriteAt(7, 21, "Husband:", ui::TitleAttr);
    ui::WriteAt(7, 30, CoupleName(CoupleBuffer.Husband, record), ui::StandardAttr);
    ui::WriteAt(9, 24, "Wife:", ui::TitleAttr);
    ui::WriteAt(9, 30, CoupleName(CoupleBuffer.Wife, record), ui::StandardAttr);
    ui::WriteAt(11, 14, "Marriage Date & Place:", ui::TitleAttr);
    ui::WriteAt(11, 37, CoupleBuffer.Marriage, ui::StandardAttr);
    ui::WriteAt(13, 13, "Divorce Date and Notes:", ui::TitleAttr);
    ui::WriteAt(13, 37, CoupleBuffer.Divorce, ui::StandardAttr);
    ui::WriteAt(15, 14, "Notes:", ui::TitleAttr);
    for (int i = 0; i < 3; ++i) ui::WriteAt(15 + 2 * i, 21, CoupleBuffer.Notes[static_cast<std::size_t>(i)], ui::StandardAttr);
}

void EditCoupleForm() {
    RecordSize = 0;
    // RecordSize now counts the couple; EditRecord has put the person's size aside before.
    AddToRecordSize(static_cast<int>(store::Slot(CurrentCouple).size()));
    if (ui::Cancelled) return;
    EditFields({{11, 37, 33, 32, &CoupleBuffer.Marriage},
                {13, 37, 33, 32, &CoupleBuffer.Divorce},
                {15, 21, 49, 48, &CoupleBuffer.Notes[0]},
                {17, 21, 49, 48, &CoupleBuffer.Notes[1]},
                {19, 21, 49, 48, &CoupleBuffer.Notes[2]}},
               false);
}

void EditRecord(int record, Form mode) {
    store::LoadPerson(record);
    ui::PushScreen();
    int personSize = static_cast<int>(store::Slot(record).size());
    do {
        DrawPersonForm();
        EditPersonForm(mode, personSize);
        // The slot keeps the old text until the end, so a return by PgUp must start from this size
        // and not from the slot's.
        personSize = RecordSize;
        // With the cursor on a child, the couple on display is the child's parents, not a marriage
        // of the person in the form.
        if (!ui::Cancelled && CursorPointer < 1 && CurrentCouple > 0) {
            DrawCoupleForm(record);
            EditCoupleForm();
            if (ui::Cancelled)
                store::LoadCouple(CurrentCouple);
            else
                store::StoreCouple(CurrentCouple);
        }
    } while (!ui::Cancelled && ui::EditExitCode == ui::EditExit::PgUp);
    // The browser screen must be back before the label is drawn on it.
    ui::PopScreen();
    if (ui::Cancelled) {
        ui::ShowError(ui::CancelledMessage);
    } else {
        store::StorePerson(record);
        DrawLabel(CursorLabelCell(), record, ui::InverseAttr);
    }
    // The record may have been a spouse or child, while the browser's moves read the top person's
    // links and sex from PersonBuffer. After a cancel this also drops the unsaved changes.
    store::LoadPerson(TopPerson);
}

// Shows the same forms as EditRecord, under the same cursor rule, but waits for a key at each and
// stores nothing.
void ZoomRecord(int record) {
    store::LoadPerson(record);
    ui::PushScreen();
    DrawPersonForm();
    ui::WaitKey();
    if (CursorPointer < 1 && CurrentCouple > 0) {
        DrawCoupleForm(record);
        ui::WaitKey();
    }
    ui::PopScreen();
    store::LoadPerson(TopPerson);
}

}  // namespace browser
