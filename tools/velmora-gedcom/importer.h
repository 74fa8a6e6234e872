// The import's working state: the people and families read from a GEDCOM
// file, checked, chosen and stored as tree records. Each step has a file of
// its own: reading (read.cpp), repairs of links and ancestry (repair.cpp),
// choosing the records (choose.cpp) and storing them (store.cpp).
#pragma once

#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gedcom.h"
#include "store/records.h"

namespace gedcom {

using store::RecordNumber;

struct PersonIn {
    std::string xref;
    int line = 0, node = 0;
    std::string first, middle, last, maiden;  // UTF-8
    std::string sex = "?";
    std::string birth, death, note;
    std::vector<std::pair<int, std::string>> facts;  // for free Comments lines: line, text
    std::vector<int> famc, fams;  // families, in the file's order
    int birthNode = -1, deathNode = -1;  // the events of the Birth and Death lines
    RecordNumber slot = 0;
};

struct FamilyIn {
    std::string xref;
    int line = 0, node = 0;
    int husband = -1, wife = -1;
    std::vector<int> children;
    std::string marriage, divorce, note;
    std::vector<std::pair<int, std::string>> facts;
    int marriageNode = -1, divorceNode = -1;
    RecordNumber slot = 0;
};

// Facts that fill a record's free Comments lines after its notes, in this
// order, each as "Label: value, date, place".
inline constexpr std::pair<std::string_view, std::string_view> PersonFacts[] = {
    {"OCCU", "Occupation"}, {"TITL", "Title"}, {"EDUC", "Education"}, {"RELI", "Religion"}, {"RESI", "Residence"}};
inline constexpr std::pair<std::string_view, std::string_view> FamilyFacts[] = {{"ENGA", "Engaged"}, {"MARB", "Banns"}};

// What the companion file keeps of one record stored: its slot, the record
// of the file, the fields as stored (UTF-8) and, by group, the structures
// of the file each group of fields was made from.
struct KeptRecord {
    RecordNumber slot = 0;
    int node = 0;
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::pair<std::string, std::vector<int>>> groups;
    // The text of a field before it was cut or its letters changed, where
    // the field holds less.
    std::vector<std::pair<std::string, std::string>> uncut;
};

std::string Trimmed(const std::string& s);
// Blanks run together and trimmed.
std::string Collapsed(const std::string& s);

class Importer {
public:
    Importer(const Document& doc, std::string label) : remarks(doc.remarks), doc_(doc), label_(std::move(label)) {}

    void Read();
    // A loop of parent links is broken where it closes.
    void BreakAncestryLoops();
    int RecordCount() const { return static_cast<int>(people_.size() + families_.size()); }
    int PeopleCount() const { return static_cast<int>(people_.size()); }
    int FindRoot(const std::string& wanted, std::string& error) const;
    // Chooses what goes into the tree and numbers the slots.
    void Choose(int root, int capacity);
    // Fills the RecordTable; returns the number of slots used.
    RecordNumber Store();
    std::string Description() const;
    // The companion file of the tree stored (companion.cpp).
    std::string CompanionText() const;

    // A link beyond what a record holds is left out on both sides.
    void SettleLinks();
    // The records of the file that no tree record carries.
    void ReportOtherRecords();

    std::vector<Remark> remarks;
    int takenPeople = 0, takenFamilies = 0;

private:
    const Node& At(int i) const { return doc_.nodes[static_cast<std::size_t>(i)]; }
    int IndexOf(const Node& n) const { return static_cast<int>(&n - doc_.nodes.data()); }
    void Use(const Node& n) { used_[static_cast<std::size_t>(IndexOf(n))] = 1; }
    void Remember(int line, std::string kind, std::string text) {
        remarks.push_back({line, std::move(kind), std::move(text), {}});
    }
    std::string NoteText(const Node& owner, const std::string& who);
    std::string EventOf(const Node& event, const FactTag& tag, const std::string& who);
    // chosen: the node of the event the line was made from, or -1.
    std::string EventLineOf(const Node& owner, std::span<const FactTag> tags, const std::string& who, int& chosen);
    std::vector<std::pair<int, std::string>> Facts(const Node& owner, bool person);
    void ReadSex(const Node& indi, PersonIn& p, const std::string& who);
    void ReadNames(const Node& indi, PersonIn& p);
    void ReportUnused(const Node& record, const std::string& who);
    std::vector<std::string> CommentLines(const std::string& note, const std::vector<std::pair<int, std::string>>& facts,
                                          int line, const std::string& who);
    bool Link(const Node& pointer, char kind, int& index, const std::string& who);
    void Fault(int line, const char* kind, std::string text, std::string repair) {
        remarks.push_back({line, kind, std::move(text), std::move(repair), true});
    }
    std::string PersonLabel(int p) const;
    std::string FamilyLabel(int f) const;
    bool KeepNumbers() const;
    void Take(bool family, int index);
    // The record just stored from the buffer, for the companion file.
    void Keep(bool family, int index);
    void StorePersonRecord(int p);
    void StoreFamilyRecord(int f);
    std::string Text(const std::string& utf8, int line, const std::string& who, const char* what);

    const Document& doc_;
    std::string label_;
    std::vector<PersonIn> people_;
    std::vector<FamilyIn> families_;
    std::unordered_map<std::string, std::pair<char, int>> ids_;  // xref: 'I', 'F' or 'N' and index
    std::vector<int> notes_;                                     // NOTE and SNOTE records
    std::vector<std::pair<bool, int>> order_;                    // what the slots hold, in slot order
    std::vector<char> used_ = std::vector<char>(doc_.nodes.size());  // lines carried into the tree
    bool chosen_all_ = true;
    std::vector<KeptRecord> kept_;
};

}  // namespace gedcom
