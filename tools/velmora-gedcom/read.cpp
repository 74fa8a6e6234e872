// Reading a GEDCOM file's people and families: names, sex, the events of
// the tree's lines, notes and facts, and the links between records.
#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>
#include <sstream>
#include <tuple>

#include "importer.h"

namespace gedcom {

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
std::string Importer::EventLineOf(const Node& owner, std::span<const FactTag> tags, const std::string& who,
                                  int& chosen) {
    std::string bare;
    chosen = -1;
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
        if (text != tag.bare) {
            chosen = IndexOf(*event);
            return text;
        }
        if (bare.empty()) bare = text, chosen = IndexOf(*event);
    }
    return bare;
}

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
            p.birth = EventLineOf(n, BirthTags, who, p.birthNode);
            p.death = EventLineOf(n, DeathTags, who, p.deathNode);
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
            f.marriage = EventLineOf(n, MarriageTags, who, f.marriageNode);
            f.divorce = EventLineOf(n, DivorceTags, who, f.divorceNode);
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

}  // namespace gedcom
