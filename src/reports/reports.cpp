#include "reports/reports.h"

#include <algorithm>
#include <vector>

#include "browser/browser.h"
#include "reports/listmenu.h"
#include "reports/output.h"
#include "store/family.h"
#include "store/text.h"
#include "ui/editor.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace reports {

namespace {

using store::CoupleBuffer;
using store::PersonBuffer;
using store::RecordNumber;

const std::string SectionEnd = "[END]     ";

// The people ListDescendants is inside of, root first. A damaged tree can
// make a person his or her own descendant; the walk stops there instead of
// recursing for ever.
std::vector<RecordNumber> DescentPath;

std::string Blanks(int count) { return store::FillString(' ', count); }

std::string Number(int n) { return store::IntToText(static_cast<std::int16_t>(n)); }

int Length(const std::string& text) { return static_cast<int>(text.size()); }

RecordNumber LinkNumber(const std::string& link) { return store::TextToInt(link); }

// The name of a linked person. A link that is no record number names
// nobody (PersonName of 0 would be the person in the buffer).
std::string LinkName(const std::string& link) {
    RecordNumber r = LinkNumber(link);
    return r > 0 ? store::PersonName(r) : std::string();
}

// "<link>" and blanks up to width + 2 characters.
std::string LinkColumn(const std::string& link, int width) {
    return "<" + link + ">" + Blanks(width - Length(link));
}

bool IsMale() { return PersonBuffer.Sex == "M"; }

const std::string& SpouseLink() { return IsMale() ? CoupleBuffer.Wife : CoupleBuffer.Husband; }

std::string SexPart() {
    if (IsMale()) return Blanks(26) + "Male";
    if (PersonBuffer.MaidenName.empty()) return Blanks(24) + "Female";
    return " (" + PersonBuffer.MaidenName + ")" + Blanks(6) + "Female";
}

void ReportIfSet(const std::string& indent, const std::string& label, const std::string& value) {
    if (!value.empty()) ReportLine(indent + label + value);
}

// The lines of marriage j (from 1) of the person in the PersonBuffer.
void MarriageLines(int j, const std::string& coupleLink) {
    store::LoadCouple(LinkNumber(coupleLink));
    const std::string& spouse = SpouseLink();
    ReportLine(LinkColumn(spouse, 14) + "Spouse" + Number(j) + ": " + LinkName(spouse));
    ReportIfSet(Blanks(22), "Marriage: ", CoupleBuffer.Marriage);
    ReportIfSet(Blanks(22), "Divorce: ", CoupleBuffer.Divorce);
    for (const auto& note : CoupleBuffer.Notes) ReportIfSet(Blanks(22), "", note);
    for (int k = 1; k <= store::MaxChildren; ++k) {
        const std::string& child = CoupleBuffer.Children[static_cast<std::size_t>(k - 1)];
        if (!child.empty()) ReportLine(LinkColumn(child, 20) + "Child" + Number(k) + ": " + LinkName(child));
    }
}

void PersonBlock(RecordNumber r) {
    store::LoadPerson(r);
    std::string name = store::PersonName(0);
    std::string number = Number(r);
    ReportLine("[" + number + "]" + Blanks(8 - Length(number)) + name + SexPart());
    ReportIfSet(Blanks(16), "Birth: ", PersonBuffer.Birth);
    ReportIfSet(Blanks(16), "Death: ", PersonBuffer.Death);
    for (const auto& comment : PersonBuffer.Comments) ReportIfSet(Blanks(16), "", comment);
    if (!PersonBuffer.Father.empty())
        ReportLine(LinkColumn(PersonBuffer.Father, 14) + "Father: " + LinkName(PersonBuffer.Father));
    for (int j = 1; j <= store::MaxSpouses; ++j) {
        const std::string& couple = PersonBuffer.Spouses[static_cast<std::size_t>(j - 1)];
        if (!couple.empty()) MarriageLines(j, couple);
    }
    ReportLine(SectionEnd + name);
}

// The generation number and blanks, 2 * generation characters in all.
std::string Prefix() {
    std::string number = Number(Generation);
    return number + Blanks(2 * Generation - Length(number));
}

void AskToPrint() {
    ui::BoxStyle = 'B';
    ui::DrawBox(15, 12, 3, 56, ui::HighlightAttr);
    std::string what = ReportKind == ReportChoice::AllRecords ? "List all people in family tree."
                                                              : store::PersonName(browser::PersonAtCursor());
    ui::WriteAt(16, 14, what, ui::StandardAttr);
    ui::WriteAt(16, 46, "OK to print (Y/N)?", ui::TitleAttr);
    ui::AskYesNo(16, 65, ui::WindowAttr, ui::StandardAttr);
    if (ui::LastKey == 'Y') ui::WriteAt(16, 46, "    Printing ...    ", ui::WindowAttr);
}

}  // namespace

void RunReport() {
    // Screen output needs no answer, and a stale Esc must not cancel the
    // first window.
    ui::LastKey = 'Y';
    ui::IsExtendedKey = false;
    if (ReportToPrinter) AskToPrint();
    std::string fault;
    if (ui::LastKey == 'Y') {
        StartReportOutput();
        if (ReportKind == ReportChoice::Descendants)
            DescendantsReport();
        else
            PersonReport();
        if (!PrinterAborted) {
            ReportKind = ReportChoice::Done;
            if (ReportCancelled) {
                ReportCancelled = false;
                ReportLine(SectionEnd + "Listing cancelled!");
            }
            if (ReportToPrinter) PrintText("\f");
        }
        fault = EndReportOutput();
        browser::ReloadBuffers();
    }
    CloseListMenu();
    if (!fault.empty()) ui::ShowError(fault);
}

void PersonReport() {
    bool all = ReportKind == ReportChoice::AllRecords;
    RecordNumber r = all ? 1 : browser::PersonAtCursor();
    do {
        if (store::SlotKind(r) == store::PersonRecord) PersonBlock(r);
        ++r;
    } while (all && r <= store::RecordCapacity && !store::Slot(r).empty() && !ReportCancelled);
    if (all && !ReportCancelled) {
        int tree = store::CurrentTree;
        ReportLine(SectionEnd + (tree >= 1 && tree <= store::MaxTrees ? store::FamilyIndex[tree] : ""));
    }
}

void DescendantsReport() {
    Generation = 1;
    DescentPath.clear();
    RecordNumber root = browser::PersonAtCursor();
    // Nobody under the cursor: nothing to list (as for the person report).
    if (store::SlotKind(root) != store::PersonRecord) return;
    ListDescendants(root);
    if (!ReportCancelled) ReportLine("[END]  Descendents of " + store::PersonName(root));
}

void ListDescendants(RecordNumber p) {
    if (ReportCancelled) return;
    // A damaged child link (to a marriage, a free slot or past the data)
    // names nobody to list.
    if (store::SlotKind(p) != store::PersonRecord) return;
    if (std::find(DescentPath.begin(), DescentPath.end(), p) != DescentPath.end()) return;
    store::LoadPerson(p);
    ReportLine(Prefix() + " " + store::PersonName(0));
    if (PersonBuffer.Spouses[0].empty()) return;
    DescentPath.push_back(p);
    for (const std::string& link : PersonBuffer.Spouses) {
        if (link.empty()) continue;
        // The link is read before the recursion below reloads this person.
        RecordNumber couple = LinkNumber(link);
        store::LoadCouple(couple);
        ReportLine(Prefix() + "*" + LinkName(SpouseLink()));
        if (CoupleBuffer.Children[0].empty()) continue;
        ++Generation;
        for (int k = 0; k < store::MaxChildren; ++k) {
            std::string child = CoupleBuffer.Children[static_cast<std::size_t>(k)];
            if (child.empty()) continue;
            ListDescendants(LinkNumber(child));
            store::LoadCouple(couple);  // the recursion used the buffer
        }
        --Generation;
        store::LoadPerson(p);  // the recursion used the buffer
    }
    DescentPath.pop_back();
}

}  // namespace reports
