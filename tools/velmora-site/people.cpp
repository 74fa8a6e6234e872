// Reading the record table into the site's people and marriages.
#include "people.h"

#include <cctype>

#include "platform/platform.h"
#include "ui/text.h"

namespace site {

namespace {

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

// Links read as the program reads them; anything but a number is no link.
RecordNumber Link(const std::string& text) { return ui::TextToInt(text); }

Person ReadPerson(RecordNumber r) {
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
    p.father = Link(b.Father);
    for (const std::string& s : b.Spouses) {
        if (s.empty()) break;
        if (RecordNumber c = Link(s)) p.marriages.push_back(c);
    }
    p.birthYear = YearOf(p.birth);
    return p;
}

Couple ReadCouple(RecordNumber r) {
    store::LoadCouple(r);
    const store::Couple& b = store::CoupleBuffer;
    Couple c;
    c.record = r;
    c.husband = Link(b.Husband);
    c.wife = Link(b.Wife);
    c.marriage = Utf8(Trimmed(b.Marriage));
    c.divorce = Utf8(Trimmed(b.Divorce));
    c.notes = Lines(b.Notes);
    for (const std::string& s : b.Children) {
        if (s.empty()) break;
        if (RecordNumber child = Link(s)) c.children.push_back(child);
    }
    return c;
}

// Links to slots that hold no record of the right kind are dropped, so every
// page links only to pages that exist.
void DropBrokenLinks(Tree& tree) {
    for (Couple& c : tree.couples) {
        if (!tree.PersonAt(c.husband)) c.husband = 0;
        if (!tree.PersonAt(c.wife)) c.wife = 0;
        std::erase_if(c.children, [&](RecordNumber r) { return !tree.PersonAt(r); });
    }
    for (Person& p : tree.people) {
        if (!tree.PersonAt(p.father)) p.father = 0;
        std::erase_if(p.marriages, [&](RecordNumber r) { return !tree.CoupleAt(r); });
    }
}

// Both parents come from the couple whose children list holds the person;
// the father link alone gives the father of a person no couple lists.
void FindParents(Tree& tree) {
    for (const Couple& c : tree.couples) {
        for (RecordNumber child : c.children) {
            Person& p = tree.people[static_cast<std::size_t>(child)];
            if (p.parents) continue;
            p.parents = c.record;
            if (c.husband) p.father = c.husband;
            p.mother = c.wife;
        }
    }
}

}  // namespace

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

int YearOf(const std::string& date) {
    for (std::size_t i = 0; i < date.size();) {
        if (!std::isdigit(static_cast<unsigned char>(date[i]))) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < date.size() && std::isdigit(static_cast<unsigned char>(date[end]))) ++end;
        if (end - i == 4) return std::stoi(date.substr(i, 4));
        i = end;
    }
    return 0;
}

RecordNumber PartnerOf(const Couple& couple, RecordNumber person) {
    return couple.husband == person ? couple.wife : couple.husband;
}

bool IsLiving(const Tree& tree, const Person& person, int year) {
    if (!person.death.empty()) return false;
    auto recent = [&](RecordNumber r) {
        const Person* p = tree.PersonAt(r);
        return p && p->birthYear && p->birthYear >= year - 100;
    };
    if (person.birthYear) return recent(person.record);
    for (RecordNumber m : person.marriages) {
        const Couple* c = tree.CoupleAt(m);
        if (recent(PartnerOf(*c, person.record))) return true;
        for (RecordNumber child : c->children)
            if (recent(child)) return true;
    }
    return false;
}

Tree ReadTree(const std::string& description, int year) {
    Tree tree;
    tree.description = Utf8(Trimmed(description));
    auto slots = static_cast<std::size_t>(store::RecordCapacity) + 1;
    tree.people.resize(slots);
    tree.couples.resize(slots);
    for (RecordNumber r = 1; r <= store::RecordCapacity; ++r) {
        char kind = store::SlotKind(r);
        if (kind == '\0') break;
        if (kind == store::PersonRecord)
            tree.people[static_cast<std::size_t>(r)] = ReadPerson(r);
        else if (kind == store::CoupleRecord)
            tree.couples[static_cast<std::size_t>(r)] = ReadCouple(r);
    }
    DropBrokenLinks(tree);
    FindParents(tree);
    for (Person& p : tree.people)
        if (p.record) p.living = IsLiving(tree, p, year);
    return tree;
}

}  // namespace site
