// A tree as GEDCOM 5.5.1: the records of the RecordTable, decoded through
// the store's own LoadPerson and LoadCouple, written in slot order as INDI
// @I<slot>@ and FAM @F<slot>@ records.
#include <algorithm>
#include <map>
#include <string>

#include "gedcom.h"
#include "platform/system.h"
#include "store/records.h"
#include "store/text.h"
#include "version.h"

namespace gedcom {

namespace {

using store::RecordNumber;

// What the links of the table say, checked, before anything is written.
struct Links {
    std::map<RecordNumber, std::vector<RecordNumber>> spouses;   // person: couples, in order
    std::map<RecordNumber, std::vector<RecordNumber>> parents;   // person: the couples listing him as a child
    std::map<RecordNumber, RecordNumber> husband, wife;          // couple: partners
    std::map<RecordNumber, std::vector<RecordNumber>> children;  // couple: children, in order
};

// Built by appending: GCC 12 warns falsely on "literal" + std::string.
std::string Id(char kind, RecordNumber r) { return std::string(1, kind).append(std::to_string(r)); }
std::string PersonId(RecordNumber r) { return Id('I', r); }
std::string CoupleId(RecordNumber r) { return Id('F', r); }
std::string Pointer(const std::string& id) { return std::string("@").append(id).append("@"); }

RecordNumber LinkOf(const std::string& text) { return std::max<RecordNumber>(store::TextToInt(text), 0); }

bool IsKind(RecordNumber r, char kind) { return r > 0 && store::SlotKind(r) == kind; }

std::string Utf8(const std::string& cp437) { return Cp437ToUtf8(cp437); }

std::string Who(RecordNumber r) {
    std::string name = Utf8(store::PersonName(r));
    return "record " + std::to_string(r) + (name.empty() ? std::string() : " (" + name + ")");
}

// Reads every link once; a link to a slot that holds no record of the right
// kind, and a link that the other side does not return, are left out.
Links ReadLinks(std::vector<std::string>& warnings) {
    Links links;
    for (RecordNumber c = 1; c <= store::RecordCapacity; ++c) {
        if (store::SlotKind(c) != store::CoupleRecord) continue;
        store::LoadCouple(c);
        RecordNumber h = LinkOf(store::CoupleBuffer.Husband), w = LinkOf(store::CoupleBuffer.Wife);
        for (auto [partner, role, side] : {std::tuple{h, "husband", &links.husband}, std::tuple{w, "wife", &links.wife}}) {
            if (partner == 0) continue;
            if (IsKind(partner, store::PersonRecord))
                (*side)[c] = partner;
            else
                warnings.push_back("marriage record " + std::to_string(c) + ": its " + role + ", record " +
                                   std::to_string(partner) + ", is no person; left out");
        }
        for (const auto& k : store::CoupleBuffer.Children) {
            RecordNumber child = LinkOf(k);
            if (child == 0) continue;
            if (!IsKind(child, store::PersonRecord)) {
                warnings.push_back("marriage record " + std::to_string(c) + ": its child, record " +
                                   std::to_string(child) + ", is no person; left out");
                continue;
            }
            auto& list = links.children[c];
            if (std::find(list.begin(), list.end(), child) != list.end()) continue;
            list.push_back(child);
            links.parents[child].push_back(c);
        }
    }
    for (RecordNumber p = 1; p <= store::RecordCapacity; ++p) {
        if (store::SlotKind(p) != store::PersonRecord) continue;
        store::LoadPerson(p);
        auto& list = links.spouses[p];
        for (const auto& s : store::PersonBuffer.Spouses) {
            RecordNumber c = LinkOf(s);
            if (c == 0) continue;
            bool partner = links.husband.count(c) && links.husband[c] == p;
            partner = partner || (links.wife.count(c) && links.wife[c] == p);
            if (!IsKind(c, store::CoupleRecord) || !partner)
                warnings.push_back(Who(p) + ": marriage record " + std::to_string(c) +
                                   " does not name this person as a partner; left out");
            else if (std::find(list.begin(), list.end(), c) == list.end())
                list.push_back(c);
        }
        // The import takes the father from the first family the person is a
        // child of, so that family goes first: the one whose husband is the
        // father (none when no father is recorded).
        RecordNumber father = LinkOf(store::PersonBuffer.Father);
        auto& parents = links.parents[p];
        auto husbandOf = [&](RecordNumber c) { return links.husband.count(c) ? links.husband[c] : 0; };
        auto own = std::find_if(parents.begin(), parents.end(), [&](RecordNumber c) { return husbandOf(c) == father; });
        if (own != parents.end())
            std::rotate(parents.begin(), own, own + 1);
        else if (parents.empty() && father != 0)
            warnings.push_back(Who(p) + ": the father, record " + std::to_string(father) +
                               ", is the husband of no marriage that lists this person as a child; left out");
        else if (!parents.empty())
            warnings.push_back(Who(p) + ": the husband of marriage record " + std::to_string(parents.front()) +
                               ", which lists this person as a child, is not the recorded father");
    }
    // A partner whose own list lacks the marriage still gets it, at the end.
    for (auto* side : {&links.husband, &links.wife})
        for (auto [c, p] : *side) {
            auto& list = links.spouses[p];
            if (std::find(list.begin(), list.end(), c) != list.end()) continue;
            warnings.push_back(Who(p) + ": partner in marriage record " + std::to_string(c) +
                               ", which the person's own list lacks; added");
            list.push_back(c);
        }
    return links;
}

// An event line as the event it stands for: a date and a place, a place
// alone, or the bare event, with the "Y" that GEDCOM 5.5.1 allows on a few
// tags only (5.5.1 has none on DIV: a bare DIV line is the divorce).
// Returns the tag written; empty for no event.
std::string_view PutEvent(std::string& out, std::span<const FactTag> tags, const std::string& text) {
    if (text.empty()) return {};
    EventLine line = ReadEventLine(Utf8(text), tags);
    if (line.text.empty()) {
        bool y = line.tag == "BIRT" || line.tag == "CHR" || line.tag == "DEAT" || line.tag == "MARR";
        PutLine(out, 1, line.tag, y ? "Y" : "");
        return line.tag;
    }
    EventValue e = SplitEvent(line.text);
    PutLine(out, 1, line.tag);
    if (!e.date.empty()) PutLine(out, 2, "DATE", DateEscaped(e.date));
    if (!e.place.empty()) PutText(out, 2, "PLAC", e.place);
    return line.tag;
}

// The pieces of the companion for record r: a group of structures written
// as the file had them, while the fields made from it are unchanged.
class Pieces {
public:
    Pieces(std::string& out, const Companion* companion, RecordNumber r)
        : out_(out), c_(companion && companion->Holds(r) ? companion : nullptr), r_(r) {}

    // Writes the group when its fields are unchanged; false: the tree's
    // own lines are to be written.
    bool Put(std::string_view group) const {
        if (!c_ || !c_->Unchanged(r_, group)) return false;
        for (const Node* n : c_->Group(r_, group)) c_->Put(out_, *n, 1);
        return true;
    }
    // An event the user changed keeps what the file said of it besides its
    // date and place (sources, notes, an address) while it is the same kind
    // of event.
    void EventDetails(std::string_view group, std::string_view tag) const {
        if (!c_ || tag.empty()) return;
        for (const Node* n : c_->Group(r_, group))
            if (n->tag == tag)
                for (int k : n->children) {
                    const Node& d = c_->Lines().nodes[static_cast<std::size_t>(k)];
                    if (d.tag != "DATE" && d.tag != "PLAC") c_->Put(out_, d, 2);
                }
    }
    // A link written, and the details the file gave it (a PEDI).
    void Link(std::string_view tag, const std::string& id) const {
        PutLine(out_, 1, tag, Pointer(id));
        if (!c_) return;
        for (const Node* n : c_->Group(r_, "LINKS"))
            if (n->tag == tag && c_->Target(PointerOf(*n)) == id)
                for (int k : n->children) c_->Put(out_, c_->Lines().nodes[static_cast<std::size_t>(k)], 2);
    }
    void Rest() const {
        if (c_)
            for (const Node* n : c_->Group(r_, "FREE")) c_->Put(out_, *n, 1);
    }

private:
    std::string& out_;
    const Companion* c_;
    RecordNumber r_;
};

// The three note lines as one text, without the empty lines at its end.
void PutNote(std::string& out, const std::array<std::string, 3>& lines) {
    std::size_t used = lines.size();
    while (used > 0 && lines[used - 1].empty()) --used;
    if (used == 0) return;
    std::string text;
    for (std::size_t i = 0; i < used; ++i) {
        if (i) text += '\n';
        text += Utf8(lines[i]);
    }
    PutText(out, 1, "NOTE", text);
}

void PutName(std::string& out, const std::string& first, const std::string& middle, const std::string& last,
             const char* type) {
    std::string given = first.empty() ? middle : middle.empty() ? first : first + " " + middle;
    // NAME holds two slashes, around the surname; a slash within a name is
    // a blank there, and GIVN, SURN or _FIRST keep it.
    auto unslashed = [](std::string text) {
        std::replace(text.begin(), text.end(), '/', ' ');
        return Utf8(text);
    };
    PutText(out, 1, "NAME", unslashed(given) + (given.empty() ? "/" : " /") + unslashed(last) + "/");
    if (type) PutLine(out, 2, "TYPE", type);
    if (!type) {
        std::string givn = GivenValue(first, middle);
        if (!givn.empty()) PutText(out, 2, "GIVN", Utf8(givn));
        // A first name with a comma cannot be told apart in GIVN.
        if (givn.empty() && !given.empty()) {
            PutText(out, 2, "_FIRST", Utf8(first));
            PutText(out, 2, "_MIDDLE", Utf8(middle));
        }
    }
    if (!last.empty()) PutText(out, 2, "SURN", Utf8(last));
}

void PutPerson(std::string& out, RecordNumber r, const Links& links, std::vector<std::string>& warnings,
               const Companion* companion) {
    store::LoadPerson(r);
    const store::Person& p = store::PersonBuffer;
    Pieces pieces(out, companion, r);
    PutLine(out, 0, "INDI", {}, PersonId(r));
    if (!pieces.Put("NAME")) {
        if (!(p.FirstName.empty() && p.MiddleName.empty() && p.LastName.empty()))
            PutName(out, p.FirstName, p.MiddleName, p.LastName, nullptr);
        if (!p.MaidenName.empty()) PutName(out, p.FirstName, p.MiddleName, p.MaidenName, "maiden");
    }
    if (pieces.Put("SEX")) {
    } else if (p.Sex == "M" || p.Sex == "F") {
        PutLine(out, 1, "SEX", p.Sex);
    } else if (!p.Sex.empty()) {
        if (p.Sex != "?") warnings.push_back(Who(r) + ": sex \"" + Utf8(p.Sex) + "\" written as unknown (U)");
        PutLine(out, 1, "SEX", "U");
    }
    if (!pieces.Put("BIRTH")) pieces.EventDetails("BIRTH", PutEvent(out, BirthTags, p.Birth));
    if (!pieces.Put("DEATH")) pieces.EventDetails("DEATH", PutEvent(out, DeathTags, p.Death));
    if (!pieces.Put("COMMENTS")) PutNote(out, p.Comments);
    if (auto it = links.parents.find(r); it != links.parents.end())
        for (RecordNumber c : it->second) pieces.Link("FAMC", CoupleId(c));
    if (auto it = links.spouses.find(r); it != links.spouses.end())
        for (RecordNumber c : it->second) pieces.Link("FAMS", CoupleId(c));
    pieces.Rest();
}

void PutCouple(std::string& out, RecordNumber r, const Links& links, const Companion* companion) {
    store::LoadCouple(r);
    const store::Couple& c = store::CoupleBuffer;
    Pieces pieces(out, companion, r);
    PutLine(out, 0, "FAM", {}, CoupleId(r));
    if (auto it = links.husband.find(r); it != links.husband.end()) pieces.Link("HUSB", PersonId(it->second));
    if (auto it = links.wife.find(r); it != links.wife.end()) pieces.Link("WIFE", PersonId(it->second));
    if (auto it = links.children.find(r); it != links.children.end())
        for (RecordNumber k : it->second) pieces.Link("CHIL", PersonId(k));
    if (!pieces.Put("MARRIAGE")) pieces.EventDetails("MARRIAGE", PutEvent(out, MarriageTags, c.Marriage));
    if (!pieces.Put("DIVORCE")) pieces.EventDetails("DIVORCE", PutEvent(out, DivorceTags, c.Divorce));
    if (!pieces.Put("NOTES")) PutNote(out, c.Notes);
    pieces.Rest();
}

std::string HeaderDate() {
    static constexpr const char* Names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    platform::DateTime now = platform::Host->Now();
    return std::to_string(now.day) + " " + Names[(now.month + 11) % 12] + " " + std::to_string(now.year);
}

}  // namespace

std::string ExportTable(const std::string& description, std::vector<std::string>& warnings,
                        const Companion* companion) {
    Links links = ReadLinks(warnings);
    std::string out;
    out.reserve(static_cast<std::size_t>(store::RecordCapacity) * 160);
    PutLine(out, 0, "HEAD");
    PutLine(out, 1, "SOUR", "VELMORA");
    PutLine(out, 2, "VERS", VELMORA_VERSION);
    PutLine(out, 2, "NAME", "VELMORA");
    PutLine(out, 1, "DATE", HeaderDate());
    // The file's own submitter, where the companion keeps one.
    std::string submitter = companion ? companion->Target(companion->Submitter()) : std::string();
    PutLine(out, 1, "SUBM", Pointer(submitter.empty() ? "U1" : submitter));
    PutLine(out, 1, "GEDC");
    PutLine(out, 2, "VERS", "5.5.1");
    PutLine(out, 2, "FORM", "LINEAGE-LINKED");
    PutLine(out, 1, "CHAR", "UTF-8");
    if (!description.empty()) PutText(out, 1, "NOTE", Utf8(description));
    if (submitter.empty()) {
        PutLine(out, 0, "SUBM", {}, "U1");
        PutLine(out, 1, "NAME", "Unknown");
    }
    for (RecordNumber r = 1; r <= store::RecordCapacity; ++r) {
        char kind = store::SlotKind(r);
        if (kind == store::PersonRecord)
            PutPerson(out, r, links, warnings, companion);
        else if (kind == store::CoupleRecord)
            PutCouple(out, r, links, companion);
        else if (kind != '\0' && kind != store::FreeRecord)
            warnings.push_back("record " + std::to_string(r) + " is neither a person nor a marriage; left out");
    }
    if (companion)
        for (const Node* record : companion->TopRecords()) companion->Put(out, *record, 0);
    PutLine(out, 0, "TRLR");
    return out;
}

}  // namespace gedcom
