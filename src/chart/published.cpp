// Reading the record table into the published view: every person and
// marriage read whole, the living rule judged on what was read, then the
// details it forbids taken out.
#include "chart/published.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <unordered_map>

#include "chart/dates.h"
#include "platform/system.h"
#include "store/text.h"

namespace published {

namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Calls number(start, end) for each run of digits in text, in order, until
// it returns true.
template <typename Number>
void ForEachNumber(const std::string& text, Number number) {
    for (std::size_t i = 0; i < text.size();) {
        if (!IsDigit(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && IsDigit(text[end])) ++end;
        if (number(i, end)) return;
        i = end;
    }
}

// The first word of a line, in capitals: "ABT" of "abt 1850", "C" of "c. 1850".
std::string FirstWord(const std::string& line) {
    std::size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '(')) ++start;
    std::size_t end = start;
    while (end < line.size() && IsLetter(line[end])) ++end;
    return store::UpperText(line.substr(start, end - start));
}

// Whether text at `at` says B.C. (after blanks): "B.C.", "BC", "BCE".
bool SaysBeforeChrist(const std::string& text, std::size_t at) {
    while (at < text.size() && text[at] == ' ') ++at;
    std::string rest = store::UpperText(text.substr(at, 4));
    return rest.starts_with("B.C") || (rest.starts_with("BC") && (rest.size() == 2 || !IsLetter(rest[2]) || rest[2] == 'E'));
}

std::string Utf8(const std::string& cp437) { return platform::Cp437ToUtf8(cp437); }

// The text without the blanks at its ends.
std::string Trimmed(const std::string& text) {
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return {};
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

std::vector<std::string> Lines(const std::array<std::string, 3>& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (!Trimmed(line).empty()) kept.push_back(Utf8(Trimmed(line)));
    return kept;
}

std::string Number(RecordNumber r) { return std::to_string(r); }

// ---- Reading ----

// The raw links of a person before they are checked.
struct Links {
    RecordNumber father = 0;
    std::vector<RecordNumber> marriages;
};

Person ReadPerson(RecordNumber r, Links& links) {
    store::LoadPerson(r);
    const store::Person& b = store::PersonBuffer;
    Person p;
    p.record = r;
    p.first = Utf8(Trimmed(b.FirstName));
    p.middle = Utf8(Trimmed(b.MiddleName));
    p.last = Utf8(Trimmed(b.LastName));
    p.maiden = Utf8(Trimmed(b.MaidenName));
    p.sex = b.Sex == "M" || b.Sex == "F" ? b.Sex[0] : '?';
    p.birth = Utf8(Trimmed(b.Birth));
    p.death = Utf8(Trimmed(b.Death));
    p.comments = Lines(b.Comments);
    links.father = store::LinkNumber(b.Father);
    for (const std::string& s : b.Spouses) {
        if (s.empty()) break;
        if (RecordNumber c = store::LinkNumber(s)) links.marriages.push_back(c);
    }
    p.birthYear = YearOf(p.birth);
    return p;
}

Couple ReadCouple(RecordNumber r) {
    store::LoadCouple(r);
    const store::Couple& b = store::CoupleBuffer;
    Couple c;
    c.record = r;
    c.husband = store::LinkNumber(b.Husband);
    c.wife = store::LinkNumber(b.Wife);
    c.marriage = Utf8(Trimmed(b.Marriage));
    c.divorce = Utf8(Trimmed(b.Divorce));
    c.notes = Lines(b.Notes);
    for (const std::string& s : b.Children) {
        if (s.empty()) break;
        if (RecordNumber child = store::LinkNumber(s)) c.children.push_back(child);
    }
    return c;
}

// Links to slots that hold no record of the right kind are dropped and told,
// so that every page and box links only to what exists.
void CheckLinks(Tree& tree, std::vector<Links>& links) {
    for (Couple& c : tree.couples) {
        if (!c.record) continue;
        for (RecordNumber* partner : {&c.husband, &c.wife}) {
            if (*partner && !tree.PersonAt(*partner)) {
                c.problems.push_back("record " + Number(c.record) + ": the spouse link points at record " +
                                     Number(*partner) + ", which holds no person; left out");
                *partner = 0;
            }
        }
        std::erase_if(c.children, [&](RecordNumber child) {
            if (tree.PersonAt(child)) return false;
            c.problems.push_back("record " + Number(c.record) + ": the child link points at record " + Number(child) +
                                 ", which holds no person; left out");
            return true;
        });
    }
    for (Person& p : tree.people) {
        if (!p.record) continue;
        Links& l = links[static_cast<std::size_t>(p.record)];
        if (l.father && !tree.PersonAt(l.father)) {
            p.problems.push_back("record " + Number(p.record) + ": the father link points at record " +
                                 Number(l.father) + ", which holds no person; left out");
            l.father = 0;
        }
        for (RecordNumber m : l.marriages) {
            if (tree.CoupleAt(m)) p.marriages.push_back(m);
            else
                p.problems.push_back("record " + Number(p.record) + ": the marriage link points at record " +
                                     Number(m) + ", which holds no marriage; left out");
        }
    }
}

// The parents' couple is the one that lists the person as a child (the one
// whose husband is the father link when several do); the father is the
// father link, else that couple's husband, and the mother its wife.
void FindParents(Tree& tree, const std::vector<Links>& links) {
    std::unordered_map<RecordNumber, std::vector<RecordNumber>> listing;
    for (const Couple& c : tree.couples)
        for (RecordNumber child : c.children) listing[child].push_back(c.record);
    for (Person& p : tree.people) {
        if (!p.record) continue;
        RecordNumber fatherLink = links[static_cast<std::size_t>(p.record)].father;
        if (auto it = listing.find(p.record); it != listing.end()) {
            p.parents = it->second.front();
            for (RecordNumber c : it->second)
                if (fatherLink && tree.CoupleAt(c)->husband == fatherLink) p.parents = c;
        }
        const Couple* parents = tree.CoupleAt(p.parents);
        p.father = fatherLink ? fatherLink : parents ? parents->husband : 0;
        p.mother = parents ? parents->wife : 0;
    }
}

// ---- The living rule ----

// The latest year a relative's birth can be in: their birth line's, else
// their death line's (nobody is born after they die).
std::optional<int> BornBy(const Person& p) {
    if (std::optional<int> year = LatestBirthYear(p.birth)) return year;
    return LatestBirthYear(p.death);
}

// Each person's children: those of their marriages, and those whose father
// or mother they are without a marriage that lists the child.
using Children = std::vector<std::vector<RecordNumber>>;

Children ChildrenOf(const Tree& tree) {
    Children children(tree.people.size());
    for (const Person& p : tree.people)
        for (RecordNumber parent : {p.father, p.mother})
            if (p.record && parent) children[static_cast<std::size_t>(parent)].push_back(p.record);
    for (const Couple& c : tree.couples)
        for (RecordNumber parent : {c.husband, c.wife})
            if (parent) {
                auto& list = children[static_cast<std::size_t>(parent)];
                list.insert(list.end(), c.children.begin(), c.children.end());
            }
    return children;
}

// The lowest bound the relatives of p put on p's birth; none without one.
std::optional<int> BoundFromRelatives(const Tree& tree, const Children& children, const Person& p) {
    std::optional<int> bound;
    auto take = [&](RecordNumber r, int margin) {
        const Person* relative = tree.PersonAt(r);
        if (!relative || r == p.record) return;
        if (std::optional<int> year = BornBy(*relative)) bound = std::min(bound.value_or(*year + margin), *year + margin);
    };
    take(p.father, ParentYears);
    take(p.mother, ParentYears);
    if (const Couple* parents = tree.CoupleAt(p.parents))
        for (RecordNumber sibling : parents->children) take(sibling, SiblingYears);
    for (RecordNumber m : p.marriages) take(PartnerOf(*tree.CoupleAt(m), p.record), SpouseYears);
    for (RecordNumber child : children[static_cast<std::size_t>(p.record)]) take(child, -ChildYears);
    return bound;
}

bool PossiblyLiving(const Tree& tree, const Children& children, const Person& p, int year) {
    if (!p.death.empty()) return false;
    std::optional<int> born = LatestBirthYear(p.birth);
    if (!born) born = BoundFromRelatives(tree, children, p);
    return !born || *born >= year - LivingYears;
}

// ---- Events ----

// The event a line stands for: its own kind, or the kind of the event whose
// mark it carries ("bur. 1950" is a burial).
struct LineKind {
    std::string_view mark, kind;
};
constexpr LineKind BirthKinds[] = {{"", "Birth"}, {"chr.", "Christening"}, {"bapt.", "Baptism"}};
constexpr LineKind DeathKinds[] = {{"", "Death"}, {"bur.", "Burial"}, {"crem.", "Cremation"}};
constexpr LineKind MarriageKinds[] = {{"", "Marriage"}};
constexpr LineKind DivorceKinds[] = {{"", "Divorce"}};

// The words an import writes for an event known to have happened with no
// date or place: the event itself says them.
bool BareWords(const std::string& date) { return date == "deceased" || date == "married" || date == "divorced"; }

void AddLineEvent(std::vector<Event>& events, const std::string& line, std::span<const LineKind> kinds) {
    if (line.empty()) return;
    dates::Parts parts = dates::Split(line);
    Event event{std::string(kinds[0].kind), parts.date, parts.place, {}, {}};
    for (const LineKind& k : kinds)
        if (k.mark == parts.mark) event.kind = k.kind;
    if (BareWords(event.date)) event.date.clear();
    events.push_back(std::move(event));
}

// The events of the tree's own lines. Events from elsewhere go after these,
// before Redact, which takes them out with the other details.
void AddLineEvents(Tree& tree) {
    for (Person& p : tree.people) {
        AddLineEvent(p.events, p.birth, BirthKinds);
        AddLineEvent(p.events, p.death, DeathKinds);
    }
    for (Couple& c : tree.couples) {
        AddLineEvent(c.events, c.marriage, MarriageKinds);
        AddLineEvent(c.events, c.divorce, DivorceKinds);
    }
}

// ---- What is published ----

void TakeOutDetails(Person& p) {
    p.sex = '?';
    p.birth.clear();
    p.death.clear();
    p.comments.clear();
    p.events.clear();
    p.birthYear = 0;
}

// A hidden person keeps their place in their relatives' families, as
// "Living", and nothing else: no names, no parents, no marriages.
void Hide(Person& p) {
    TakeOutDetails(p);
    p.first = "Living";
    p.middle.clear();
    p.last.clear();
    p.maiden.clear();
    p.father = p.mother = p.parents = 0;
    p.marriages.clear();
    p.problems.clear();
}

// Only the sources that a published event cites stay, renumbered in their
// order: a source cited for a hidden person alone says something of them.
void KeepCitedSources(Tree& tree) {
    std::vector<Event*> events;
    for (Person& p : tree.people)
        for (Event& e : p.events) events.push_back(&e);
    for (Couple& c : tree.couples)
        for (Event& e : c.events) events.push_back(&e);
    std::vector<std::size_t> number(tree.sources.size(), 0);  // new index + 1
    for (Event* e : events)
        for (std::size_t s : e->sources)
            if (s < number.size()) number[s] = 1;
    std::vector<Source> kept;
    for (std::size_t s = 0; s < number.size(); ++s)
        if (number[s]) {
            kept.push_back(std::move(tree.sources[s]));
            number[s] = kept.size();
        }
    for (Event* e : events) {
        std::vector<std::size_t> cited;
        for (std::size_t s : e->sources)
            if (s < number.size()) cited.push_back(number[s] - 1);
        e->sources = std::move(cited);
    }
    tree.sources = std::move(kept);
}

void Redact(Tree& tree, Living living, int year) {
    Children children = ChildrenOf(tree);
    std::vector<bool> possiblyLiving(tree.people.size(), false);
    for (const Person& p : tree.people)
        if (p.record) possiblyLiving[static_cast<std::size_t>(p.record)] = PossiblyLiving(tree, children, p, year);
    for (Person& p : tree.people) {
        if (!p.record) continue;
        p.possiblyLiving = possiblyLiving[static_cast<std::size_t>(p.record)];
        if (!p.possiblyLiving || living == Living::Full) continue;
        p.shown = living == Living::Names ? Shown::Name : Shown::Hidden;
        if (p.shown == Shown::Hidden) Hide(p);
        else TakeOutDetails(p);
    }
    for (Couple& c : tree.couples) {
        for (RecordNumber r : {c.husband, c.wife})
            if (const Person* p = tree.PersonAt(r)) c.shown = std::min(c.shown, p->shown);
        if (c.shown == Shown::All) continue;
        c.marriage.clear();
        c.divorce.clear();
        c.notes.clear();
        c.events.clear();
        if (c.shown == Shown::Hidden) c.problems.clear();
    }
    KeepCitedSources(tree);
}

}  // namespace

std::optional<Living> LivingNamed(const std::string& text) {
    if (text == "hide") return Living::Hide;
    if (text == "names") return Living::Names;
    if (text == "full") return Living::Full;
    return std::nullopt;
}

std::optional<int> LatestBirthYear(const std::string& line) {
    std::string first = FirstWord(line);
    if (first == "AFT" || first == "AFTER") return std::nullopt;
    std::optional<int> latest;
    ForEachNumber(line, [&](std::size_t start, std::size_t end) {
        std::size_t digits = end - start;
        int year = digits <= 4 ? std::stoi(line.substr(start, digits)) : 0;
        std::optional<int> found;
        if (digits <= 4 && SaysBeforeChrist(line, end)) found = -year;
        else if (digits == 4) found = year + (end < line.size() && line[end] == 's' ? 9 : 0);
        if (found) latest = std::max(latest.value_or(*found), *found);
        return false;
    });
    static const char* const About[] = {"ABT", "ABOUT", "CAL", "EST", "CIRCA", "CA", "C"};
    if (latest && std::find(std::begin(About), std::end(About), first) != std::end(About)) *latest += AboutYears;
    return latest;
}

int YearOf(const std::string& date) {
    int year = 0;
    ForEachNumber(date, [&](std::size_t start, std::size_t end) {
        if (end - start != 4) return false;
        year = std::stoi(date.substr(start, 4));
        return true;
    });
    return year;
}

std::string Person::Name() const {
    std::string name;
    for (const std::string* part : {&first, &middle, &last}) {
        if (part->empty()) continue;
        if (!name.empty()) name += ' ';
        name += *part;
    }
    return name;
}

const Person* Tree::PersonAt(RecordNumber r) const {
    if (r <= 0 || static_cast<std::size_t>(r) >= people.size()) return nullptr;
    const Person& p = people[static_cast<std::size_t>(r)];
    return p.record ? &p : nullptr;
}

const Couple* Tree::CoupleAt(RecordNumber r) const {
    if (r <= 0 || static_cast<std::size_t>(r) >= couples.size()) return nullptr;
    const Couple& c = couples[static_cast<std::size_t>(r)];
    return c.record ? &c : nullptr;
}

RecordNumber PartnerOf(const Couple& couple, RecordNumber person) {
    return couple.husband == person ? couple.wife : couple.husband;
}

Tree Publish(const std::string& description, Living living, int year) {
    Tree tree;
    tree.description = Utf8(Trimmed(description));
    tree.living = living;
    auto slots = static_cast<std::size_t>(store::RecordCapacity) + 1;
    tree.people.resize(slots);
    tree.couples.resize(slots);
    std::vector<Links> links(slots);
    for (RecordNumber r = 1; r <= store::RecordCapacity; ++r) {
        char kind = store::SlotKind(r);
        if (kind == '\0') break;
        if (kind == store::PersonRecord)
            tree.people[static_cast<std::size_t>(r)] = ReadPerson(r, links[static_cast<std::size_t>(r)]);
        else if (kind == store::CoupleRecord)
            tree.couples[static_cast<std::size_t>(r)] = ReadCouple(r);
    }
    CheckLinks(tree, links);
    FindParents(tree, links);
    AddLineEvents(tree);
    Redact(tree, living, year);
    return tree;
}

}  // namespace published
