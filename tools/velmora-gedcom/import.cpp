// A GEDCOM file into a new tree: people and families read from the file,
// checked (links, ancestry), chosen around a root person when the file holds
// more than a tree can, and stored through the store's StorePerson and
// StoreCouple, which cut what does not fit; every cut is reported.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <iterator>
#include <queue>
#include <sstream>
#include <string>
#include <unordered_map>

#include "gedcom.h"
#include "platform/system.h"
#include "store/family.h"
#include "store/records.h"
#include "store/text.h"

namespace gedcom {

namespace {

using store::RecordNumber;

struct PersonIn {
    std::string xref;
    int line = 0, node = 0;
    std::string first, middle, last, maiden;  // UTF-8
    std::string sex = "?";
    std::string birth, death, note;
    std::vector<std::pair<int, std::string>> facts;  // for free Comments lines: line, text
    std::vector<int> famc, fams;  // families, in the file's order
    RecordNumber slot = 0;
};

struct FamilyIn {
    std::string xref;
    int line = 0, node = 0;
    int husband = -1, wife = -1;
    std::vector<int> children;
    std::string marriage, divorce, note;
    std::vector<std::pair<int, std::string>> facts;
    RecordNumber slot = 0;
};

std::string Trimmed(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    std::size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Blanks run together and trimmed.
std::string Collapsed(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == ' ' || c == '\t') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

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
    std::string EventLineOf(const Node& owner, std::span<const FactTag> tags, const std::string& who);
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
};

std::string Importer::NoteText(const Node& owner, const std::string& who) {
    std::string text;
    for (int i : owner.children) {
        const Node& n = At(i);
        if (n.tag != "NOTE" && n.tag != "SNOTE") continue;
        std::string part = n.value;
        if (std::string id = PointerOf(n); !id.empty()) {
            auto it = ids_.find(id);
            if (it == ids_.end() || it->second.first != 'N') {
                Fault(n.line, "missing record", who + ": " + n.tag + " @" + id + "@: the file holds no such note",
                      "left out");
                Use(n);
                continue;
            }
            const Node& record = At(notes_[static_cast<std::size_t>(it->second.second)]);
            Use(record);
            part = record.value;
        }
        Use(n);
        if (part.empty()) continue;
        text += (text.empty() ? "" : "\n") + part;
    }
    return text;
}

// The text of one event for a tree line: its date, its place, and the
// words of an interpreted date. What does not fit the line goes in this
// order, each reported: the words of the date, the place by its last parts,
// then the end of the date itself.
std::string Importer::EventOf(const Node& event, const FactTag& tag, const std::string& who) {
    Use(event);
    const Node* date = FirstChild(doc_, event, "DATE");
    const Node* place = FirstChild(doc_, event, "PLAC");
    const Node* phrase = date ? FirstChild(doc_, *date, "PHRASE") : nullptr;
    for (const Node* n : {date, place, phrase})
        if (n) Use(*n);
    std::string dateValue = date ? Trimmed(date->value) : "", placeValue = place ? Trimmed(place->value) : "";
    std::string words = phrase ? Collapsed(phrase->value) : "";
    // A part of which code page 437 has no letter at all is lost.
    for (auto [part, name, node] : {std::tuple{&placeValue, "place", place}, std::tuple{&dateValue, "date", date}}) {
        int changed = 0;
        std::string written = Utf8ToCp437(*part, nullptr, &changed);
        if (changed == 0 || std::any_of(written.begin(), written.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            continue;
        Remember(node->line, std::string(name) + " lost", who + ": " + event.tag + ": " + name + " \"" + Clipped(*part, 60) +
                                                        "\" lost: code page 437 has none of its letters");
        part->clear();
    }
    auto line = [&] { return EventLineText(tag, EventText(dateValue, words, placeValue)); };
    auto fits = [](const std::string& text) { return Utf8ToCp437(text).size() <= store::DateLength; };
    std::string text = line();
    if (fits(text)) return text;
    const std::string what = who + ": " + event.tag + ": ";
    const std::string room = "; the line holds " + std::to_string(store::DateLength) + " characters";
    if (std::string bare = WithoutWords(dateValue); bare != dateValue || !words.empty()) {
        Remember(date->line, "date words left out",
                 what + "the words of \"" + Clipped(dateValue + (words.empty() ? "" : " " + words), 40) +
                     "\" left out; they do not fit beside the date");
        dateValue = bare;
        words.clear();
        text = line();
        if (fits(text)) return text;
    }
    if (!placeValue.empty()) {
        const std::string whole = placeValue;
        while (!fits(text) && !placeValue.empty()) {
            std::size_t comma = placeValue.rfind(',');
            placeValue.resize(comma == std::string::npos ? 0 : comma);
            placeValue.erase(placeValue.find_last_not_of(", ") + 1);  // "Sandringham,,Norfolk"
            if (placeValue.find_first_not_of(", ") == std::string::npos) placeValue.clear();
            text = line();
        }
        Remember(place->line, "place cut",
                 what + "place \"" + whole + "\" " +
                     (placeValue.empty() ? "left out" : "cut to \"" + placeValue + "\"") + room);
        if (fits(text)) return text;
    }
    // A date too long alone: a phrase loses its end inside its parentheses.
    const std::string whole = dateValue;
    while (!fits(text) && !dateValue.empty()) {
        bool phrased = dateValue.size() >= 2 && dateValue.front() == '(' && dateValue.back() == ')';
        std::string inner = phrased ? dateValue.substr(1, dateValue.size() - 2) : dateValue;
        while (!inner.empty() && (static_cast<unsigned char>(inner.back()) & 0xC0) == 0x80) inner.pop_back();
        if (!inner.empty()) inner.pop_back();  // the whole of the last character
        inner = Trimmed(inner);
        dateValue = phrased && !inner.empty() ? "(" + inner + ")" : inner;
        text = line();
    }
    Remember(date ? date->line : event.line, "date cut", what + "date \"" + whole + "\" cut to \"" + dateValue + "\"" + room);
    return text;
}

// A tree line from the first of tags the record holds with something to
// say; the events it leaves aside stay unused, and are reported so. An
// event with neither date nor place ("deceased") gives way to a later one
// that has either, as a burial with its date stands in for a death known
// only to have happened. N says the event did not happen: it is left out.
std::string Importer::EventLineOf(const Node& owner, std::span<const FactTag> tags, const std::string& who) {
    std::string bare;
    for (const auto& tag : tags) {
        const Node* event = FirstChild(doc_, owner, tag.tag);
        if (!event) continue;
        std::string value = Upper(Trimmed(event->value));
        if (value == "N" || value == "NO") {
            Use(*event);
            Remember(event->line, std::string(tag.tag) + " N left out",
                     who + ": 1 " + event->tag + " " + Trimmed(event->value) +
                         " left out: the file says this did not happen");
            continue;
        }
        if (!value.empty() && value != "Y" && value != "YES")
            Remember(event->line, std::string(tag.tag) + " text not carried over",
                     who + ": " + event->tag + " \"" + Clipped(Trimmed(event->value), 40) +
                         "\" not carried over: the tree keeps an event's date and place only");
        std::string text = EventOf(*event, tag, who);
        if (text.empty()) continue;
        if (text != tag.bare) return text;
        if (bare.empty()) bare = text;
    }
    return bare;
}

// Facts that fill a record's free Comments lines after its notes, in this
// order, each as "Label: value, date, place".
constexpr std::pair<std::string_view, std::string_view> PersonFacts[] = {
    {"OCCU", "Occupation"}, {"TITL", "Title"}, {"EDUC", "Education"}, {"RELI", "Religion"}, {"RESI", "Residence"}};
constexpr std::pair<std::string_view, std::string_view> FamilyFacts[] = {{"ENGA", "Engaged"}, {"MARB", "Banns"}};

std::vector<std::pair<int, std::string>> Importer::Facts(const Node& owner, bool person) {
    std::vector<std::pair<int, std::string>> facts;
    using Fact = std::pair<std::string_view, std::string_view>;
    for (auto [tag, label] : person ? std::span<const Fact>(PersonFacts) : std::span<const Fact>(FamilyFacts))
        for (const Node* n : ChildrenOf(doc_, owner, tag)) {
            std::string text;
            auto add = [&](const std::string& part) {
                if (!part.empty()) text.append(text.empty() ? "" : ", ").append(part);
            };
            add(Collapsed(n->value));
            if (const Node* date = FirstChild(doc_, *n, "DATE")) add(NormalDate(date->value).value_or(Trimmed(date->value)));
            if (const Node* place = FirstChild(doc_, *n, "PLAC")) add(Trimmed(place->value));
            if (text.empty()) continue;
            facts.push_back({n->line, std::string(label) + ": " + text});
            Use(*n);
            for (const char* part : {"DATE", "PLAC"})
                if (const Node* c = FirstChild(doc_, *n, part)) Use(*c);
        }
    return facts;
}

// The first letter decides, in either case, whatever follows it.
void Importer::ReadSex(const Node& indi, PersonIn& p, const std::string& who) {
    const Node* sex = FirstChild(doc_, indi, "SEX");
    if (!sex) return;
    Use(*sex);
    std::string value = Trimmed(sex->value);
    char c = value.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
    p.sex = c == 'M' || c == 'F' ? std::string(1, c) : "?";
    if (c != 'M' && c != 'F' && c != 'U')
        Remember(sex->line, "sex unknown", who + ": SEX \"" + Clipped(value, 20) + "\" read as unknown");
}

void Importer::ReadNames(const Node& indi, PersonIn& p) {
    const Node *main = nullptr, *maiden = nullptr, *married = nullptr;
    for (const Node* n : ChildrenOf(doc_, indi, "NAME")) {
        const Node* typeNode = FirstChild(doc_, *n, "TYPE");
        std::string type = typeNode ? Upper(Trimmed(typeNode->value)) : "";
        if ((type == "MAIDEN" || type == "BIRTH") && !maiden) maiden = n;
        else if (type == "MARRIED" && !married) married = n;
        else if (type != "MAIDEN" && type != "BIRTH" && type != "MARRIED" && !main) main = n;
    }
    auto part = [&](const Node& n, const char* tag) {
        const Node* c = FirstChild(doc_, n, tag);
        return c ? c->value : std::string();
    };
    auto startsWith = [](const std::string& text, const std::string& word) {
        return Upper(text + " ").starts_with(Upper(word + " "));
    };
    // Blanks for slashes and commas, upper case: how two parts of a name are
    // compared.
    auto flat = [](std::string text) {
        std::replace_if(text.begin(), text.end(), [](char c) { return c == '/' || c == ','; }, ' ');
        return Upper(Collapsed(text));
    };
    // The parts of a NAME value as GEDCOM readers take them: the given part
    // before the first slash, the surname up to the second, and the rest
    // after it, where a further slash reads as a blank ("Gerald R/Jr/Ford/":
    // Gerald R, Jr, Ford). A name without slashes is cut by its SURN at its
    // end, else by its GIVN at its start ("John Smith" with SURN Smith).
    struct Parts {
        std::string given, surname, after;
    };
    auto parts = [&](const Node& n) {
        Parts l;
        const std::string& v = n.value;
        std::size_t a = v.find('/');
        if (a == std::string::npos) {
            auto wordsOf = [](const std::string& text) {
                std::vector<std::string> words;
                std::istringstream in(text);
                for (std::string w; in >> w;) words.push_back(w);
                return words;
            };
            auto join = [](auto from, auto to) {
                std::string text;
                for (auto w = from; w != to; ++w) text += (text.empty() ? "" : " ") + *w;
                return text;
            };
            std::vector<std::string> words = wordsOf(v), upper = wordsOf(Upper(v));
            std::vector<std::string> surn = wordsOf(flat(part(n, "SURN"))), givn = wordsOf(flat(part(n, "GIVN")));
            std::size_t cut = 0;  // the words of the given name
            if (!surn.empty() && surn.size() < words.size() && std::equal(surn.rbegin(), surn.rend(), upper.rbegin()))
                cut = words.size() - surn.size();
            else if (!givn.empty() && givn.size() < words.size() && std::equal(givn.begin(), givn.end(), upper.begin()))
                cut = givn.size();
            l.given = cut ? join(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(cut)) : Collapsed(v);
            if (cut) l.surname = join(words.begin() + static_cast<std::ptrdiff_t>(cut), words.end());
            return l;
        }
        std::size_t b = v.find('/', a + 1);
        l.given = Collapsed(v.substr(0, a));
        l.surname = Trimmed(v.substr(a + 1, b == std::string::npos ? b : b - a - 1));
        std::string after = b == std::string::npos ? "" : v.substr(b + 1);
        std::replace(after.begin(), after.end(), '/', ' ');
        l.after = Collapsed(after);
        return l;
    };
    // The surname with its particle and suffix; SURN where it says the same
    // (with a slash of its own where the NAME has a blank), says more, or
    // the name has none. Text after the surname that GIVN holds is the given
    // name written last ("/Ramalingam/ Vejayarani" with GIVN Vejayarani).
    auto surname = [&](const Node& n) {
        Parts l = parts(n);
        std::string slashes = l.surname, after = l.after;
        std::string surn = part(n, "SURN"), prefix = Collapsed(part(n, "SPFX")), suffix = Collapsed(part(n, "NSFX"));
        if (!after.empty() && !part(n, "GIVN").empty() && (" " + flat(part(n, "GIVN")) + " ").find(" " + flat(after) + " ") != std::string::npos)
            after.clear();
        bool whole = !surn.empty() && (Collapsed(surn).size() > Collapsed(slashes).size() ||
                                       (!after.empty() && flat(surn) == flat(slashes + " " + after)));
        std::string s = whole || (!surn.empty() && flat(surn) == flat(slashes)) ? surn : slashes;
        if (!prefix.empty() && !startsWith(s, prefix)) s = prefix + " " + s;
        if (whole || after.empty()) after = suffix;
        return after.empty() ? s : Collapsed(s).empty() ? after : s + " " + after;
    };
    // The given part of the name; GIVN, which may mark the cut between
    // first and middle name with a comma, when it says no less.
    auto given = [&](const Node& n) {
        const Node* f = FirstChild(doc_, n, "_FIRST");
        const Node* m = FirstChild(doc_, n, "_MIDDLE");
        if (f || m) {
            p.first = f ? f->value : "";
            p.middle = m ? m->value : "";
            return;
        }
        std::string named = parts(n).given;
        std::string givn = part(n, "GIVN"), spaced = givn;
        std::replace(spaced.begin(), spaced.end(), ',', ' ');
        std::string text = !givn.empty() && Collapsed(spaced).size() >= named.size() ? givn : named;
        if (std::string prefix = Collapsed(part(n, "NPFX")); !prefix.empty() && !startsWith(Collapsed(text), prefix))
            text = prefix + " " + text;
        SplitGiven(text, p.first, p.middle);
    };
    const Node* names = main ? main : married ? married : maiden;
    if (!names) return;
    for (const Node* n : {main, maiden, married}) {
        if (!n) continue;
        Use(*n);
        for (const char* tag : {"TYPE", "GIVN", "SURN", "SPFX", "NPFX", "NSFX", "_FIRST", "_MIDDLE"})
            if (const Node* c = FirstChild(doc_, *n, tag)) Use(*c);
    }
    given(*names);
    p.last = surname(married ? *married : *names);
    if (maiden && maiden != names)
        p.maiden = surname(*maiden);
    else if (married && main)
        p.maiden = surname(*main);
    if (p.maiden == p.last) p.maiden.clear();
}

// A link to a record of the file; one that points nowhere is left out.
bool Importer::Link(const Node& pointer, char kind, int& index, const std::string& who) {
    std::string id = PointerOf(pointer);
    auto it = ids_.find(id);
    const char* what = kind == 'I' ? "person (INDI)" : "family (FAM)";
    std::string fault = id.empty() || it == ids_.end() ? ": the file holds no such " + std::string(what) + " record"
                        : it->second.first != kind      ? ": that record is no " + std::string(what)
                                                        : "";
    if (fault.empty()) {
        index = it->second.second;
        return true;
    }
    Fault(pointer.line, "missing record", pointer.tag + " " + Clipped(pointer.value, 40) + fault,
          "the link of " + who + " left out");
    return false;
}

void Importer::Read() {
    // Every record first, so that links can point forward.
    for (int r : doc_.records) {
        const Node& n = At(r);
        char kind = n.tag == "INDI" ? 'I' : n.tag == "FAM" ? 'F' : n.tag == "NOTE" || n.tag == "SNOTE" ? 'N' : 0;
        if (!kind) continue;  // sources, repositories, media, submitters... are not kept
        int index = kind == 'I' ? static_cast<int>(people_.size())
                    : kind == 'F' ? static_cast<int>(families_.size())
                                  : static_cast<int>(notes_.size());
        if (!n.xref.empty() && !ids_.emplace(n.xref, std::pair{kind, index}).second)
            Fault(n.line, "second record", "@" + n.xref + "@ names a second record",
                  "links to it go to the first");
        if (kind == 'I') people_.emplace_back().xref = n.xref, people_.back().line = n.line, people_.back().node = r;
        if (kind == 'F') families_.emplace_back().xref = n.xref, families_.back().line = n.line, families_.back().node = r;
        if (kind == 'N') notes_.push_back(r);
    }
    std::size_t person = 0, family = 0;
    for (int r : doc_.records) {
        const Node& n = At(r);
        if (n.tag == "INDI") {
            PersonIn& p = people_[person++];
            ReadNames(n, p);
            std::string who = PersonLabel(static_cast<int>(person - 1));
            ReadSex(n, p, who);
            p.birth = EventLineOf(n, BirthTags, who);
            p.death = EventLineOf(n, DeathTags, who);
            p.note = NoteText(n, who);
            p.facts = Facts(n, true);
            for (const char* tag : {"FAMC", "FAMS"})
                for (const Node* l : ChildrenOf(doc_, n, tag)) {
                    int f = 0;
                    Use(*l);
                    // A tree knows only birth parents: another pedigree is reported.
                    if (const Node* pedi = FirstChild(doc_, *l, "PEDI"); pedi && Upper(Trimmed(pedi->value)) == "BIRTH")
                        Use(*pedi);
                    if (!Link(*l, 'F', f, who)) continue;
                    auto& list = tag[3] == 'C' ? p.famc : p.fams;
                    if (std::find(list.begin(), list.end(), f) == list.end()) list.push_back(f);
                }
        } else if (n.tag == "FAM") {
            FamilyIn& f = families_[family++];
            for (int i : n.children) {
                const Node& l = At(i);
                if (l.tag != "HUSB" && l.tag != "WIFE" && l.tag != "CHIL") continue;
                Use(l);
                int p = 0;
                if (!Link(l, 'I', p, FamilyLabel(static_cast<int>(family - 1)))) continue;
                int& partner = l.tag == "HUSB" ? f.husband : f.wife;
                if (l.tag == "CHIL") {
                    if (std::find(f.children.begin(), f.children.end(), p) == f.children.end()) f.children.push_back(p);
                } else if (partner < 0) {
                    partner = p;
                } else if (partner != p) {
                    Remember(l.line, "second partner", FamilyLabel(static_cast<int>(family - 1)) + ": a second " +
                                                           l.tag + " " + l.value + " left out");
                }
            }
            std::string who = FamilyLabel(static_cast<int>(family - 1));
            f.marriage = EventLineOf(n, MarriageTags, who);
            f.divorce = EventLineOf(n, DivorceTags, who);
            f.note = NoteText(n, who);
            f.facts = Facts(n, false);
        }
    }
    // Both sides of every link: a family's partners and children know it,
    // and a person's families know the person.
    for (int f = 0; f < static_cast<int>(families_.size()); ++f) {
        FamilyIn& fam = families_[static_cast<std::size_t>(f)];
        for (int p : {fam.husband, fam.wife}) {
            if (p < 0) continue;
            auto& list = people_[static_cast<std::size_t>(p)].fams;
            if (std::find(list.begin(), list.end(), f) == list.end()) list.push_back(f);
        }
        for (int k : fam.children) {
            auto& list = people_[static_cast<std::size_t>(k)].famc;
            if (std::find(list.begin(), list.end(), f) == list.end()) list.push_back(f);
        }
    }
    for (int p = 0; p < static_cast<int>(people_.size()); ++p) {
        PersonIn& person = people_[static_cast<std::size_t>(p)];
        for (int f : person.famc) {
            auto& kids = families_[static_cast<std::size_t>(f)].children;
            if (std::find(kids.begin(), kids.end(), p) == kids.end()) kids.push_back(p);
        }
        std::erase_if(person.fams, [&](int f) {
            FamilyIn& fam = families_[static_cast<std::size_t>(f)];
            if (fam.husband == p || fam.wife == p) return false;
            // A family that names no partner in the person's place takes him.
            int& side = person.sex != "F" && fam.husband < 0 ? fam.husband : fam.wife;
            if (side < 0) {
                side = p;
                return false;
            }
            Remember(person.line, "family full", PersonLabel(p) + ": FAMS @" + fam.xref +
                                                      "@ left out: that family has both partners already");
            return true;
        });
    }
}

// Walks up through the parents of every person, in the file's order; a
// person met again on the path being walked is his or her own ancestor, and
// the child link that closed the loop goes.
void Importer::BreakAncestryLoops() {
    enum : char { New, OnPath, Done };
    std::vector<char> state(people_.size(), New);
    using Parent = std::pair<int, int>;  // family, parent
    auto parents = [&](int p) {
        std::vector<Parent> up;
        const auto& famc = people_[static_cast<std::size_t>(p)].famc;
        for (auto f = famc.rbegin(); f != famc.rend(); ++f)  // taken from the back
            for (int q : {families_[static_cast<std::size_t>(*f)].wife, families_[static_cast<std::size_t>(*f)].husband})
                if (q >= 0) up.push_back({*f, q});
        return up;
    };
    for (int start = 0; start < static_cast<int>(people_.size()); ++start) {
        if (state[static_cast<std::size_t>(start)] != New) continue;
        std::vector<std::pair<int, std::vector<Parent>>> path;
        path.push_back({start, parents(start)});
        state[static_cast<std::size_t>(start)] = OnPath;
        while (!path.empty()) {
            auto& [p, up] = path.back();
            if (up.empty()) {
                state[static_cast<std::size_t>(p)] = Done;
                path.pop_back();
                continue;
            }
            auto [f, q] = up.back();
            up.pop_back();
            auto& famc = people_[static_cast<std::size_t>(p)].famc;
            if (std::find(famc.begin(), famc.end(), f) == famc.end()) continue;  // a link already broken
            if (state[static_cast<std::size_t>(q)] == OnPath) {
                Fault(people_[static_cast<std::size_t>(q)].line, "ancestry loop",
                      PersonLabel(q) + " is his or her own ancestor",
                      "the link of " + PersonLabel(p) + " as a child of " + FamilyLabel(f) + " left out");
                std::erase(famc, f);
                std::erase(families_[static_cast<std::size_t>(f)].children, p);
                continue;
            }
            if (state[static_cast<std::size_t>(q)] == New) {
                state[static_cast<std::size_t>(q)] = OnPath;
                path.push_back({q, parents(q)});
            }
        }
    }
}

std::string Importer::PersonLabel(int p) const {
    const PersonIn& person = people_[static_cast<std::size_t>(p)];
    std::string name = Collapsed(person.first + " " + person.middle + " " + person.last);
    std::string id = person.xref.empty() ? "INDI" : "@" + person.xref + "@";
    return name.empty() ? id : id + " " + name;
}

std::string Importer::FamilyLabel(int f) const {
    const FamilyIn& fam = families_[static_cast<std::size_t>(f)];
    std::string id = fam.xref.empty() ? "FAM" : "@" + fam.xref + "@";
    std::string names;
    for (int p : {fam.husband, fam.wife}) {
        if (p < 0) continue;
        const PersonIn& person = people_[static_cast<std::size_t>(p)];
        std::string name = Collapsed(person.first + " " + person.last);
        if (!name.empty()) names += (names.empty() ? "" : " and ") + name;
    }
    return names.empty() ? id : id + " (" + names + ")";
}

int Importer::FindRoot(const std::string& wanted, std::string& error) const {
    std::string id = wanted;
    if (id.size() >= 2 && id.front() == '@' && id.back() == '@') id = id.substr(1, id.size() - 2);
    if (auto it = ids_.find(id); it != ids_.end() && it->second.first == 'I') return it->second.second;
    std::string name = Upper(Collapsed(wanted));
    std::vector<int> found;
    for (int p = 0; p < static_cast<int>(people_.size()); ++p) {
        const PersonIn& person = people_[static_cast<std::size_t>(p)];
        if (Upper(Collapsed(person.first + " " + person.middle + " " + person.last)) == name ||
            Upper(Collapsed(person.first + " " + person.last)) == name)
            found.push_back(p);
    }
    if (found.size() == 1) return found.front();
    if (found.empty()) {
        error = "--root " + wanted + ": the file holds no person with that xref or name";
        return -1;
    }
    error = "--root " + wanted + ": " + std::to_string(found.size()) + " people have that name; name one by xref:";
    for (std::size_t i = 0; i < found.size() && i < 10; ++i) error.append(" ").append(PersonLabel(found[i])).append(";");
    error.pop_back();
    return -1;
}

void Importer::Take(bool family, int index) {
    order_.push_back({family, index});
    (family ? takenFamilies : takenPeople)++;
}

// Nearest relatives first: a queue by distance from the root, where a family
// is taken whole with both partners or not at all.
void Importer::Choose(int root, int capacity) {
    const int total = RecordCount();
    std::vector<char> personTaken(people_.size()), familyTaken(families_.size()), familyQueued(families_.size());
    std::vector<int> distance(people_.size(), 0);
    if (root >= 0) {
        struct Item {
            int distance, sequence;
            bool family;
            int index;
            bool operator>(const Item& o) const { return std::tie(distance, sequence) > std::tie(o.distance, o.sequence); }
        };
        std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
        int sequence = 0, room = capacity;
        auto takePerson = [&](int p, int d) {
            personTaken[static_cast<std::size_t>(p)] = 1;
            distance[static_cast<std::size_t>(p)] = d;
            Take(false, p);
            --room;
            const PersonIn& person = people_[static_cast<std::size_t>(p)];
            for (const auto* list : {&person.famc, &person.fams})
                for (int f : *list)
                    if (!familyQueued[static_cast<std::size_t>(f)]) {
                        familyQueued[static_cast<std::size_t>(f)] = 1;
                        queue.push({d + 1, sequence++, true, f});
                    }
        };
        // When the root's relatives are all in and there is room left, the
        // next person of the file not yet taken starts another round.
        std::size_t start = 0;
        auto nextStart = [&] {
            while (start < people_.size() && personTaken[start]) ++start;
            return start < people_.size() ? static_cast<int>(start) : -1;
        };
        for (int seed = root; seed >= 0 && room > 0; seed = room > 0 ? nextStart() : -1) {
        takePerson(seed, 0);
        while (!queue.empty() && room > 0) {
            Item item = queue.top();
            queue.pop();
            if (!item.family) {
                if (!personTaken[static_cast<std::size_t>(item.index)]) takePerson(item.index, item.distance);
                continue;
            }
            const FamilyIn& fam = families_[static_cast<std::size_t>(item.index)];
            int need = 1;
            for (int p : {fam.husband, fam.wife})
                if (p >= 0 && !personTaken[static_cast<std::size_t>(p)]) ++need;
            if (need > room) continue;  // the couple stays out whole
            familyTaken[static_cast<std::size_t>(item.index)] = 1;
            Take(true, item.index);
            --room;
            int nearest = item.distance;
            for (int p : {fam.husband, fam.wife}) {
                if (p < 0) continue;
                if (!personTaken[static_cast<std::size_t>(p)]) takePerson(p, item.distance);
                nearest = std::min(nearest, distance[static_cast<std::size_t>(p)]);
            }
            for (int k : fam.children)
                if (!personTaken[static_cast<std::size_t>(k)]) queue.push({nearest + 1, sequence++, false, k});
        }
        }
    }
    // A file that fits whole is taken whole; the rest in the file's order.
    if (total <= capacity) {
        std::size_t person = 0, family = 0;
        for (int r : doc_.records) {
            const std::string& tag = At(r).tag;
            if (tag == "INDI" && !personTaken[person]) {
                personTaken[person] = 1;
                Take(false, static_cast<int>(person));
            }
            if (tag == "FAM" && !familyTaken[family]) {
                familyTaken[family] = 1;
                Take(true, static_cast<int>(family));
            }
            person += tag == "INDI";
            family += tag == "FAM";
        }
    }
    chosen_all_ = takenPeople + takenFamilies == total;
    for (std::size_t p = 0; p < people_.size(); ++p)
        if (!personTaken[p])
            Remember(people_[p].line, "tree full", PersonLabel(static_cast<int>(p)) + ": left out, the tree is full");
    for (std::size_t f = 0; f < families_.size(); ++f)
        if (!familyTaken[f])
            Remember(families_[f].line, "tree full", FamilyLabel(static_cast<int>(f)) + ": left out, the tree is full");
    // Slot numbers: a file this program wrote keeps its record numbers, so
    // that a tree comes back exactly as it was; others go in the order taken.
    bool keep = root < 0 && chosen_all_ && KeepNumbers();
    RecordNumber next = 1;
    for (auto [family, index] : order_) {
        const std::string& xref = family ? families_[static_cast<std::size_t>(index)].xref
                                         : people_[static_cast<std::size_t>(index)].xref;
        RecordNumber slot = keep ? std::stoi(xref.substr(1)) : next++;
        (family ? families_[static_cast<std::size_t>(index)].slot : people_[static_cast<std::size_t>(index)].slot) = slot;
    }
}

bool Importer::KeepNumbers() const {
    const Node& head = At(doc_.records.front());
    const Node* source = FirstChild(doc_, head, "SOUR");
    if (!source || Trimmed(source->value) != "VELMORA") return false;
    std::vector<char> used(static_cast<std::size_t>(store::RecordCapacity) + 1);
    auto fits = [&](const std::string& xref, char kind) {
        if (xref.size() < 2 || xref.size() > 5 || xref[0] != kind) return false;
        if (!std::all_of(xref.begin() + 1, xref.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            return false;
        int n = std::stoi(xref.substr(1));
        if (n < 1 || n > store::RecordCapacity || used[static_cast<std::size_t>(n)]) return false;
        used[static_cast<std::size_t>(n)] = 1;
        return true;
    };
    return std::all_of(people_.begin(), people_.end(), [&](const PersonIn& p) { return fits(p.xref, 'I'); }) &&
           std::all_of(families_.begin(), families_.end(), [&](const FamilyIn& f) { return fits(f.xref, 'F'); });
}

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

void Importer::SettleLinks() {
    for (std::size_t f = 0; f < families_.size(); ++f) {
        FamilyIn& fam = families_[f];
        if (fam.slot == 0) continue;
        std::size_t kept = 0;
        std::erase_if(fam.children, [&](int k) {
            PersonIn& child = people_[static_cast<std::size_t>(k)];
            if (child.slot == 0 || kept++ < store::MaxChildren) return false;
            Remember(fam.line, "children full", FamilyLabel(static_cast<int>(f)) + ": child " + PersonLabel(k) +
                                                    " left out on both sides: a marriage holds 32 children");
            std::erase(child.famc, static_cast<int>(f));
            return true;
        });
    }
    for (std::size_t p = 0; p < people_.size(); ++p) {
        PersonIn& person = people_[p];
        if (person.slot == 0) continue;
        std::size_t kept = 0;
        std::erase_if(person.fams, [&](int f) {
            FamilyIn& fam = families_[static_cast<std::size_t>(f)];
            if (fam.slot == 0 || kept++ < store::MaxSpouses) return false;
            Remember(person.line, "marriages full", PersonLabel(static_cast<int>(p)) + ": marriage @" + fam.xref +
                                                        "@ left out on both sides: a person holds 16 marriages");
            (fam.husband == static_cast<int>(p) ? fam.husband : fam.wife) = -1;
            return true;
        });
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

// The most of a GEDCOM file that is read: far more than the records a tree
// takes, and far less than would exhaust the memory.
constexpr std::size_t MaxInputBytes = std::size_t{256} << 20;

// Standard input, up to one byte past MaxInputBytes.
std::string ReadStandardInput() {
    std::string bytes;
    char block[65536];
    while (bytes.size() <= MaxInputBytes) {
        std::cin.read(block, sizeof block);
        if (std::cin.gcount() <= 0) break;
        bytes.append(block, static_cast<std::size_t>(std::cin.gcount()));
    }
    return bytes;
}

// The fault nearest the start of the file, if there is one.
const Remark* FirstFault(const std::vector<Remark>& remarks) {
    const Remark* first = nullptr;
    for (const auto& r : remarks)
        if (r.fault && (!first || r.line < first->line)) first = &r;
    return first;
}

std::string Counted(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

std::string BaseName(const std::string& path) {
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

int ImportFile(const std::string& path, const ImportOptions& options, std::ostream& out, std::ostream& err) {
    const std::string label = path == "-" ? "<stdin>" : path;
    auto fail = [&](int line, const std::string& message) {
        err << label << ":" << line << ": " << message << "\n";
        return ExitBadInput;
    };
    auto stamp = path == "-" ? std::nullopt : platform::Host->StampOf(path);
    bool tooLarge = stamp && stamp->size > static_cast<std::int64_t>(MaxInputBytes);
    std::optional<std::string> bytes;
    if (path == "-")
        bytes = ReadStandardInput();
    else if (!tooLarge)
        bytes = platform::Host->ReadFile(path);
    if (!bytes && !tooLarge) {
        err << "velmora-gedcom: cannot read " << path << "\n";
        return ExitBadInput;
    }
    if (tooLarge || bytes->size() > MaxInputBytes) {
        err << "velmora-gedcom: " << label << " is larger than " << (MaxInputBytes >> 20)
            << " MiB, more than a tree can take; nothing imported\n";
        return ExitBadInput;
    }
    std::string charset;
    std::string text = DecodeFile(*bytes, charset);
    Document doc;
    if (auto error = ParseText(text, doc)) return fail(error->line, error->message);
    Importer importer(doc, label);
    importer.Read();
    importer.BreakAncestryLoops();
    if (importer.PeopleCount() == 0) return fail(doc.lineCount, "the file holds no people (INDI records)");
    if (options.strict)
        if (const Remark* fault = FirstFault(importer.remarks)) return fail(fault->line, fault->text);

    int root = -1;
    if (!options.root.empty()) {
        std::string error;
        root = importer.FindRoot(options.root, error);
        if (root < 0) {
            err << "velmora-gedcom: " << error << "\n";
            return ExitBadUsage;
        }
    }
    int capacity = store::RecordCapacity;
    if (importer.RecordCount() > capacity && root < 0) {
        err << label << ": " << importer.RecordCount() << " records (people and families) do not fit in a tree of "
            << capacity << "; nothing imported. Name the person to centre the tree on with --root "
            << "(an xref such as @I1@ or a name): the nearest relatives are taken until the tree is full.\n";
        return ExitBadUsage;
    }

    // A line of family.vlm holds no control character: a line break would
    // shift every later line onto the wrong tree.
    auto clean = [&importer](const std::string& utf8) {
        std::string trimmed = Trimmed(utf8);
        if (auto changed = ChangedWords(trimmed); !changed.empty())
            importer.remarks.push_back({0, "letters changed", "description \"" + trimmed + "\" written as \"" +
                                                                  Cp437ToUtf8(Utf8ToCp437(trimmed)) + "\"", {}});
        std::string text = Utf8ToCp437(trimmed), kept = store::WithoutControls(text);
        if (kept != text)
            importer.remarks.push_back({0, "control characters", "description: control characters left out", {}});
        return Trimmed(kept);
    };
    std::string description = clean(options.description.empty() ? importer.Description() : options.description);
    if (description.empty() && path != "-") description = clean(BaseName(path));
    if (description.empty()) description = "GEDCOM import";
    if (description.size() > store::DescriptionLength) {
        description = store::Cut(description, store::DescriptionLength);
        importer.remarks.push_back({0, "cut", "description cut to 60 characters: \"" + Cp437ToUtf8(description) + "\"", {}});
    }

    store::ReadFamilyIndex();
    importer.Choose(root, capacity);
    importer.Store();
    // Committed as the program creates a tree: the file, then its line of
    // family.vlm, under the index lock, at a number that is free on disk
    // and held by no other program.
    store::NewTree added = store::AddTree(description, store::TreeBytes());
    switch (added.failure) {
        case store::ChangeFailure::None: break;
        case store::ChangeFailure::Full:
            err << "velmora-gedcom: no free tree number: family.vlm holds 90 trees already\n";
            return ExitBadInput;
        case store::ChangeFailure::TreeWrite:
            err << "velmora-gedcom: cannot write a tree file in " << store::LinuxFolder(store::DataDirectory)
                << "; no tree created\n";
            return ExitBadInput;
        case store::ChangeFailure::IndexWrite:
            err << "velmora-gedcom: cannot write " << store::FamilyFileName << "; no tree created\n";
            return ExitBadInput;
        case store::ChangeFailure::IndexBusy:
            err << "velmora-gedcom: " << store::FamilyFileName << " is locked by another program (waited "
                << store::IndexWaitSeconds << " seconds); no tree created\n";
            return ExitBadInput;
        case store::ChangeFailure::IndexLock:
            err << "velmora-gedcom: cannot open the lock file .family.vlm.lock in "
                << store::LinuxFolder(store::DataDirectory) << "; no tree created\n";
            return ExitBadInput;
    }
    store::TreeNumber tree = added.number;

    const auto& remarks = importer.remarks;
    PrintRemarks(remarks, label, options.verbose, err);
    out << "Tree " << tree << " \"" << Cp437ToUtf8(description) << "\": " << Counted(importer.takenPeople, "person", "people")
        << " and " << Counted(importer.takenFamilies, "marriage", "marriages") << " from " << label << " (" << charset << ")";
    int leftOut = importer.RecordCount() - importer.takenPeople - importer.takenFamilies;
    if (leftOut > 0) out << "; " << Counted(leftOut, "record", "records") << " left out";
    if (!remarks.empty()) out << "; " << Counted(static_cast<int>(remarks.size()), "remark", "remarks") << " on standard error";
    out << ".\n";
    return ExitDone;
}

}  // namespace gedcom
