// The chosen records stored as tree records through the store's StorePerson
// and StoreCouple, which cut what does not fit; every cut, and every line
// the tree does not carry, is reported.
#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>
#include <tuple>

#include "store/family.h"

#include "importer.h"

namespace gedcom {

// Text of a field in code page 437. Every word with a letter the code page
// lacks is reported as it was and as it is written; a field of which no
// letter or digit is left is reported as lost.
std::string Importer::Text(const std::string& utf8, int line, const std::string& who, const char* what) {
    int changed = 0;
    std::string text = Utf8ToCp437(utf8, nullptr, &changed);
    // Only a note keeps its line breaks, to be wrapped into its lines.
    if (std::string_view(what) != "note") std::replace(text.begin(), text.end(), '\n', ' ');
    if (changed == 0) return text;
    bool lost = std::none_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    if (lost) {
        Remember(line, std::string(what) + " lost",
                 who + ": " + what + " \"" + Clipped(utf8, 60) + "\" lost: code page 437 has none of its letters");
        return text;
    }
    std::string list;
    for (const auto& [before, after] : ChangedWords(utf8)) {
        list += (list.empty() ? "" : ", ") + ("\"" + Clipped(before, 40) + "\"") +
                (after.empty() ? " left out" : " as \"" + after + "\"");
    }
    Remember(line, "letters changed", who + ": " + what + ": " + list);
    return text;
}

namespace {

// An event line too long for its field loses whole parts of its place first.
std::string FitEvent(const std::string& text) {
    if (text.size() <= store::DateLength) return text;
    std::size_t comma = text.rfind(',', store::DateLength);
    if (comma == std::string::npos || comma == 0) return text.substr(0, store::DateLength);
    std::string kept = text.substr(0, comma);
    kept.erase(kept.find_last_not_of(", ") + 1);  // places may hold empty parts: "Sandringham,,Norfolk"
    return kept;
}

std::string LinkText(RecordNumber r) { return r > 0 ? std::to_string(r) : std::string(); }

// Reports each field the store had to cut, against the text it was given.
void ReportCuts(std::vector<Remark>& remarks, int line, const std::string& who,
                const std::vector<std::tuple<const char*, std::string, std::string>>& fields) {
    for (const auto& [what, given, kept] : fields) {
        if (given == kept) continue;
        std::string text = who + ": " + what + " cut to " + std::to_string(kept.size()) + " characters";
        if (!kept.empty()) text += ": \"" + Cp437ToUtf8(kept) + "\"";
        remarks.push_back({line, "cut", text, {}});
    }
}

// A name cut to its field never keeps a blank at the cut.
std::string FitName(const std::string& name) {
    if (name.size() <= store::NameLength) return name;
    std::string kept = name.substr(0, store::NameLength);
    kept.erase(kept.find_last_not_of(' ') + 1);
    return kept;
}

}  // namespace

// The notes wrapped into the Comments lines, then each fact on lines of its
// own while there is room; a fact that finds none is reported.
std::vector<std::string> Importer::CommentLines(const std::string& note,
                                                const std::vector<std::pair<int, std::string>>& facts, int line,
                                                const std::string& who) {
    const std::size_t room = store::Person{}.Comments.size();
    auto lines = WrapLines(Text(note, line, who, "note"), store::NoteLength);
    if (lines.size() == 1 && lines[0].empty()) lines.clear();
    if (lines.size() > room) {
        std::size_t lost = 0;
        for (std::size_t i = room; i < lines.size(); ++i) lost += lines[i].size();
        Remember(line, "note cut", who + ": note cut to three lines of 48 characters, " + std::to_string(lost) +
                                       " characters left out");
        lines.resize(room);
    }
    for (const auto& [at, fact] : facts) {
        auto more = WrapLines(Text(fact, at, who, "note"), store::NoteLength);
        if (lines.size() + more.size() > room) {
            Remember(at, "no room in the comments", who + ": " + fact + ": no room left in the comments");
            continue;
        }
        lines.insert(lines.end(), more.begin(), more.end());
    }
    return lines;
}

// Every line of a record the tree does not carry, by its tag (and the tag
// of the line it belongs to); bookkeeping lines go unmentioned.
void Importer::ReportUnused(const Node& record, const std::string& who) {
    std::vector<std::pair<int, std::string>> todo;  // node, its parent's tag
    for (int i : record.children) todo.push_back({i, ""});
    while (!todo.empty()) {
        auto [i, parent] = todo.back();
        todo.pop_back();
        const Node& n = At(i);
        if (used_[static_cast<std::size_t>(i)]) {
            for (auto c = n.children.rbegin(); c != n.children.rend(); ++c) todo.push_back({*c, n.tag});
            continue;
        }
        if (n.tag == "CHAN" || n.tag == "RIN" || n.tag == "UID" || n.tag == "_UID" || n.tag == "CREA") continue;
        std::string line = std::to_string(n.level) + " " + n.tag + (n.value.empty() ? "" : " " + n.value);
        Remember(n.line, (parent.empty() ? "" : parent + " ") + n.tag + " not carried over",
                 who + ": " + Clipped(line, 40) + " not carried over");
    }
}

void Importer::ReportOtherRecords() {
    for (int r : doc_.records) {
        const Node& n = At(r);
        if (n.tag == "HEAD" || n.tag == "TRLR" || n.tag == "SUBM" || n.tag == "SUBN" || n.tag == "INDI" ||
            n.tag == "FAM" || used_[static_cast<std::size_t>(r)])
            continue;
        Remember(n.line, n.tag + " record not carried over",
                 (n.xref.empty() ? "" : "@" + n.xref + "@ ") + n.tag + " record not carried over");
    }
}

void Importer::StorePersonRecord(int index) {
    const PersonIn& p = people_[static_cast<std::size_t>(index)];
    std::string who = PersonLabel(index);
    store::Person full;
    full.LastName = Text(p.last, p.line, who, "last name");
    full.MiddleName = Text(p.middle, p.line, who, "middle name");
    full.FirstName = Text(p.first, p.line, who, "first name");
    full.MaidenName = Text(p.maiden, p.line, who, "maiden name");
    full.Sex = p.sex;
    full.Birth = Text(p.birth, p.line, who, "birth");
    full.Death = Text(p.death, p.line, who, "death");
    auto lines = CommentLines(p.note, p.facts, p.line, who);
    std::copy(lines.begin(), lines.end(), full.Comments.begin());
    store::PersonBuffer = full;
    for (auto* name : {&store::PersonBuffer.LastName, &store::PersonBuffer.MiddleName, &store::PersonBuffer.FirstName,
                       &store::PersonBuffer.MaidenName})
        *name = FitName(*name);
    store::PersonBuffer.Birth = FitEvent(full.Birth);
    store::PersonBuffer.Death = FitEvent(full.Death);
    // Father: the husband of the first family the person is a child of.
    for (int f : p.famc) {
        const FamilyIn& fam = families_[static_cast<std::size_t>(f)];
        if (fam.slot == 0) continue;
        if (fam.husband >= 0) store::PersonBuffer.Father = LinkText(people_[static_cast<std::size_t>(fam.husband)].slot);
        break;
    }
    std::size_t n = 0;
    for (int f : p.fams)
        if (RecordNumber slot = families_[static_cast<std::size_t>(f)].slot) store::PersonBuffer.Spouses[n++] = LinkText(slot);
    store::StorePerson(p.slot);
    Keep(false, index);
    const store::Person& kept = store::PersonBuffer;
    ReportCuts(remarks, p.line, who,
               {{"last name", full.LastName, kept.LastName},
                {"middle name", full.MiddleName, kept.MiddleName},
                {"first name", full.FirstName, kept.FirstName},
                {"maiden name", full.MaidenName, kept.MaidenName},
                {"birth", full.Birth, kept.Birth},
                {"death", full.Death, kept.Death},
                {"note line 1", full.Comments[0], kept.Comments[0]},
                {"note line 2", full.Comments[1], kept.Comments[1]},
                {"note line 3", full.Comments[2], kept.Comments[2]}});
    ReportUnused(At(p.node), who);
}

void Importer::StoreFamilyRecord(int index) {
    const FamilyIn& f = families_[static_cast<std::size_t>(index)];
    std::string who = FamilyLabel(index);
    store::Couple full;
    full.Marriage = Text(f.marriage, f.line, who, "marriage");
    full.Divorce = Text(f.divorce, f.line, who, "divorce");
    auto lines = CommentLines(f.note, f.facts, f.line, who);
    std::copy(lines.begin(), lines.end(), full.Notes.begin());
    store::CoupleBuffer = full;
    store::CoupleBuffer.Marriage = FitEvent(full.Marriage);
    store::CoupleBuffer.Divorce = FitEvent(full.Divorce);
    auto slotOf = [&](int p) { return p >= 0 ? people_[static_cast<std::size_t>(p)].slot : 0; };
    store::CoupleBuffer.Husband = LinkText(slotOf(f.husband));
    store::CoupleBuffer.Wife = LinkText(slotOf(f.wife));
    std::size_t n = 0;
    for (int k : f.children)
        if (RecordNumber slot = slotOf(k)) store::CoupleBuffer.Children[n++] = LinkText(slot);
    store::StoreCouple(f.slot);
    Keep(true, index);
    const store::Couple& kept = store::CoupleBuffer;
    ReportCuts(remarks, f.line, who,
               {{"marriage", full.Marriage, kept.Marriage},
                {"divorce", full.Divorce, kept.Divorce},
                {"note line 1", full.Notes[0], kept.Notes[0]},
                {"note line 2", full.Notes[1], kept.Notes[1]},
                {"note line 3", full.Notes[2], kept.Notes[2]}});
    ReportUnused(At(f.node), who);
}

RecordNumber Importer::Store() {
    SettleLinks();
    for (RecordNumber r = 1; r <= store::RecordCapacity; ++r) store::WriteSlot(r, std::string());
    store::ForgetFileLines();
    kept_.clear();
    RecordNumber last = 0;
    for (auto [family, index] : order_) {
        if (family)
            StoreFamilyRecord(index);
        else
            StorePersonRecord(index);
        last = std::max(last, family ? families_[static_cast<std::size_t>(index)].slot
                                     : people_[static_cast<std::size_t>(index)].slot);
    }
    // Numbers a kept numbering skips are free slots, as a deletion leaves them.
    for (RecordNumber r = 1; r < last; ++r)
        if (store::Slot(r).empty()) store::WriteSlot(r, std::string(1, store::FreeRecord));
    ReportOtherRecords();
    return last;
}

std::string Importer::Description() const {
    const Node& head = At(doc_.records.front());
    if (const Node* note = FirstChild(doc_, head, "NOTE")) {
        std::string first = Trimmed(note->value.substr(0, note->value.find('\n')));
        if (!first.empty()) return first;
    }
    if (const Node* file = FirstChild(doc_, head, "FILE")) {
        std::string name = Trimmed(file->value);
        name = name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
        name = name.substr(0, name.rfind('.'));
        if (!name.empty()) return name;
    }
    return {};
}

}  // namespace gedcom
