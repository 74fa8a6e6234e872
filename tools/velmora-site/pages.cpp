/*
 * Builds the HTML of the pages as strings and stores each in the files map under its file name.
 * AddPages drives it: it groups people by surname once, for the first page and the surname pages,
 * then makes one Places that the person pages, the family pages and the indexes share. Each page
 * function joins sections into a body and hands that to Page with a title. Several section helpers
 * return an empty string when they have nothing to tell, so that a heading never stands over an
 * empty section.
 */
#include "pages.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "ancestors.h"
#include "html.h"
#include "indexes.h"
#include "links.h"

namespace site {

namespace {

// The break is put before a line once out holds something, so blank lines at the start leave no
// trace: "", "a", "b" gives "a<br>" and "b".
std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += (out.empty() ? "" : "<br>\n") + Escape(line);
    return out;
}

void AddFact(std::string& list, const char* term, const std::string& value) {
    // Only the value is escaped; the term goes in as it is and must be a literal that is already
    // valid HTML.
    if (!value.empty()) list += "<dt>" + std::string(term) + "</dt><dd>" + Escape(value) + "</dd>\n";
}

std::string DefinitionList(const std::string& items) {
    return items.empty() ? "" : "<dl class=\"facts\">\n" + items + "</dl>\n";
}

// ---- Surnames ----

struct Surname {
    std::string shown;  // the first spelling met
    std::vector<RecordNumber> people;
};

// Surname key to the people under it: by last name, and by maiden name
// where that differs. Hidden people are under none.
std::map<std::string, Surname> Surnames(const Tree& tree) {
    // The map's order is the order of the surname list on the first page: by the bytes of the
    // lowered name, with the empty key for people without a last name ahead of the rest.
    std::map<std::string, Surname> names;
    for (const Person& p : tree.people) {
        // Record number 0 marks an entry to pass over; the other loops over tree.people and
        // tree.couples here test for it too.
        if (!p.record || !Listed(p)) continue;
        for (const std::string* name : {&p.last, &p.maiden}) {
            // Comparing addresses tells which of the two names this turn is about. "Berg" with
            // maiden name "BERG" is entered once, "Berg" with "Lund" under both. A blank last name
            // is not skipped, so that the person is still found under "(no surname)".
            if (name == &p.maiden && (p.maiden.empty() || Lower(p.maiden) == Lower(p.last))) continue;
            Surname& s = names[Lower(*name)];
            // An empty people list means the key is new, so this must come before the push_back.
            if (s.people.empty()) s.shown = name->empty() ? "(no surname)" : *name;
            s.people.push_back(p.record);
        }
    }
    return names;
}

// ---- Person page ----

std::string Facts(const Person& p) {
    std::string facts;
    AddFact(facts, "Sex", p.sex == 'M' ? "Male" : p.sex == 'F' ? "Female" : "");
    AddFact(facts, "Maiden name", p.maiden);
    return DefinitionList(facts);
}

std::string Parents(const Tree& tree, const Person& p) {
    std::string body = "<h2>Parents</h2>\n";
    if (!p.father && !p.mother) return body + "<p>No parents are recorded.</p>\n";
    body += "<ul>\n";
    if (p.father) body += "<li>Father: " + PersonRef(tree, p.father) + "</li>\n";
    if (p.mother) body += "<li>Mother: " + PersonRef(tree, p.mother) + "</li>\n";
    body += "</ul>\n";
    const Couple* parents = tree.CoupleAt(p.parents);
    // The link is made only when the page exists, since AddPages writes no family page where
    // HasFamilyPage is false.
    if (parents && HasFamilyPage(tree, *parents)) body += "<p>" + Link(FamilyFile(p.parents), "The parents\u2019 family") + "</p>\n";
    return body;
}

// Brothers and sisters: the other children of the parents' marriage, then
// those of a parent's other marriages (half brothers and sisters).
std::string Siblings(const Tree& tree, const Person& p) {
    std::vector<RecordNumber> full, half;
    if (const Couple* parents = tree.CoupleAt(p.parents))
        for (RecordNumber child : parents->children)
            if (child != p.record) full.push_back(child);
    // Walks the marriages of each parent. The marriage p comes from is skipped, as its children
    // are already in full, and the search in half keeps a child once when father and mother share
    // a second marriage record. Numbers in marriages must name couples of the tree, because
    // CoupleAt's result is used without a test.
    for (RecordNumber parent : {p.father, p.mother}) {
        const Person* q = tree.PersonAt(parent);
        if (!q) continue;
        for (RecordNumber m : q->marriages) {
            if (m == p.parents) continue;
            for (RecordNumber child : tree.CoupleAt(m)->children)
                if (child != p.record && std::find(half.begin(), half.end(), child) == half.end()) half.push_back(child);
        }
    }
    if (full.empty() && half.empty()) return {};
    std::string body = "<h2>Brothers and sisters</h2>\n";
    if (!full.empty()) body += PersonList(tree, full);
    if (!half.empty()) body += "<h3>Half brothers and sisters</h3>\n" + PersonList(tree, half);
    return body;
}

std::string Marriage(const Tree& tree, const Places& places, const Person& p, const Couple& c, int number) {
    std::string body = "<section>\n<h3>Marriage " + std::to_string(number);
    RecordNumber partner = PartnerOf(c, p.record);
    body += partner ? " with " + PersonRef(tree, partner) : " (partner unknown)";
    body += "</h3>\n" + EventList(places, c.events);
    if (!c.notes.empty()) body += "<p>" + Lines(c.notes) + "</p>\n";
    if (c.children.empty()) body += "<p>No children are recorded.</p>\n";
    else body += "<h4>Children</h4>\n" + PersonList(tree, c.children, "ol");
    // No HasFamilyPage test is needed: p has a page, and a couple has one as soon as a partner
    // does.
    return body + "<p>" + Link(FamilyFile(c.record), "The family") + "</p>\n</section>\n";
}

// The sources the person's events and marriages cite, each once.
std::string Sources(const Tree& tree, const Person& p) {
    // Holds indexes into tree.sources, not record numbers; SourceLink and the title lookup both
    // take them so.
    std::vector<std::size_t> cited;
    auto take = [&](const std::vector<Event>& events) {
        for (const Event& e : events)
            for (std::size_t s : e.sources)
                if (std::find(cited.begin(), cited.end(), s) == cited.end()) cited.push_back(s);
    };
    take(p.events);
    for (RecordNumber m : p.marriages) take(tree.CoupleAt(m)->events);
    if (cited.empty()) return {};
    // Sorting follows the order of tree.sources instead of the order of citing: events citing 4,
    // 1, 4 leave 1 and 4, linked to the anchors source-2 and source-5.
    std::sort(cited.begin(), cited.end());
    std::string body = "<h2>Sources</h2>\n<ul>\n";
    for (std::size_t s : cited) body += "<li>" + Link(SourceLink(s), tree.sources[s].title) + "</li>\n";
    return body + "</ul>\n";
}

std::string PersonPage(const Tree& tree, const Places& places, const Person& p) {
    std::string name = ShownName(p);
    std::string body = "<h1>" + Escape(name) + "</h1>\n" + Facts(p);
    if (!p.events.empty()) body += "<h2>Events</h2>\n" + EventList(places, p.events);
    if (!p.comments.empty()) body += "<h2>Comments</h2>\n<p>" + Lines(p.comments) + "</p>\n";
    body += Parents(tree, p) + Siblings(tree, p);
    std::string chart = AncestorsChart(tree, p);
    if (!chart.empty()) body += "<h2>Ancestors</h2>\n" + chart;
    body += "<h2>Marriages</h2>\n";
    if (p.marriages.empty()) body += "<p>No marriages are recorded.</p>\n";
    int number = 0;
    // The number is raised before use, so the first marriage is 1; it is the place in this
    // person's own list, and the partner's page may number the same marriage differently.
    for (RecordNumber m : p.marriages) body += Marriage(tree, places, p, *tree.CoupleAt(m), ++number);
    return Page(name, tree, body + Sources(tree, p));
}

// ---- Family page ----

std::string PartnerName(const Tree& tree, RecordNumber r) {
    const Person* p = tree.PersonAt(r);
    return p ? ShownName(*p) : "Unknown";
}

std::string FamilyPage(const Tree& tree, const Places& places, const Couple& c) {
    // The title stays plain text, because it is escaped for the heading here and also passed to
    // Page as it is.
    std::string title = PartnerName(tree, c.husband) + " and " + PartnerName(tree, c.wife);
    std::string body = "<h1>" + Escape(title) + "</h1>\n<ul>\n";
    for (RecordNumber r : {c.husband, c.wife})
        body += "<li>" + (r ? PersonRef(tree, r) : std::string("Unknown")) + "</li>\n";
    body += "</ul>\n" + EventList(places, c.events);
    if (!c.notes.empty()) body += "<p>" + Lines(c.notes) + "</p>\n";
    body += "<h2>Children</h2>\n";
    body += c.children.empty() ? "<p>No children are recorded.</p>\n" : PersonList(tree, c.children, "ol");
    return Page(title, tree, body);
}

// ---- First page ----

// People with no parents recorded who have children, the earliest born
// first (those without a birth year last).
std::vector<RecordNumber> OldestAncestors(const Tree& tree) {
    constexpr std::size_t MaxOldest = 12;
    std::vector<RecordNumber> found;
    for (const Person& p : tree.people) {
        if (!p.record || p.father || p.mother || !Listed(p)) continue;
        // One child in one marriage is enough; a person with marriages but no children in them is
        // left out.
        bool parent = std::any_of(p.marriages.begin(), p.marriages.end(),
                                  [&](RecordNumber m) { return !tree.CoupleAt(m)->children.empty(); });
        if (parent) found.push_back(p.record);
    }
    auto key = [&](RecordNumber r) {
        const Person& p = *tree.PersonAt(r);
        // An unknown year counts as 1 << 30, later than a real year, which puts these people last.
        // The lowered name and then the record number settle ties, so the order is the same on
        // every run although std::sort is not stable.
        int year = p.birthYear ? p.birthYear : 1 << 30;
        return std::make_tuple(year, Lower(ShownName(p)), r);
    };
    std::sort(found.begin(), found.end(), [&](RecordNumber a, RecordNumber b) { return key(a) < key(b); });
    // Cut only after sorting, so the earliest twelve stay. The size test matters: resize on a
    // shorter list would pad it with record number 0.
    if (found.size() > MaxOldest) found.resize(MaxOldest);
    return found;
}

std::string Counts(const Tree& tree, std::size_t surnames) {
    int people = 0, couples = 0;
    for (const Person& p : tree.people)
        if (p.record && Listed(p)) ++people;
    // Only marriages shown in full are counted, so the figure can be lower than the number of
    // family pages.
    for (const Couple& c : tree.couples)
        if (c.record && c.shown == Shown::All) ++couples;
    auto count = [](int n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string text = "<p>" + count(people, "person", "people") + ", " + count(couples, "marriage", "marriages") +
                       ", " + count(static_cast<int>(surnames), "surname", "surnames") + ".";
    if (tree.living == Living::Hide) text += " People who may be living are shown as \u201cLiving\u201d.";
    if (tree.living == Living::Names) text += " Of people who may be living only the names are shown.";
    return text + "</p>\n";
}

std::string IndexPage(const Tree& tree, const std::map<std::string, Surname>& surnames) {
    std::string title = Title(tree);
    std::string body = "<h1>" + Escape(title) + "</h1>\n" + Counts(tree, surnames.size());
    body += "<h2>Indexes</h2>\n<ul>\n<li>" + Link(PeopleFile, "Everyone") + ", by name, or " +
            Link(PeopleByBirthFile, "by year of birth") + "</li>\n<li>" + Link(PlacesFile, "Places") +
            ", with who was born, married, died or was buried there</li>\n";
    if (!tree.sources.empty()) body += "<li>" + Link(SourcesFile, "Sources") + "</li>\n";
    body += "</ul>\n";
    body += "<h2>Surnames</h2>\n";
    if (surnames.empty()) body += "<p>No people are shown.</p>\n";
    else {
        body += "<ul class=\"surnames\">\n";
        // The key, not the shown spelling, names the file, as in AddPages. Someone entered under
        // both last and maiden name counts in both, so these counts can add up to more than the
        // number of people.
        for (const auto& [key, s] : surnames)
            body += "<li>" + Link(SurnameFile(key), s.shown) + " <span class=\"count\">" +
                    std::to_string(s.people.size()) + "</span></li>\n";
        body += "</ul>\n";
    }
    std::vector<RecordNumber> oldest = OldestAncestors(tree);
    if (!oldest.empty()) body += "<h2>Oldest ancestors</h2>\n" + PersonList(tree, oldest);
    return Page(title, tree, body);
}

std::string SurnamePage(const Tree& tree, const Surname& surname) {
    // Sorts a copy, since the map is const here and its lists are in tree order.
    std::vector<RecordNumber> people = surname.people;
    SortByName(tree, people);
    std::string count = std::to_string(people.size()) + (people.size() == 1 ? " person" : " people");
    std::string body = "<h1>" + Escape(surname.shown) + "</h1>\n<p>" + count + ".</p>\n";
    return Page(surname.shown, tree, body + PersonList(tree, people));
}

}  // namespace

// Distinct lowered surnames get distinct names, because an underscore in the surname is itself
// written as _5f. "O'Neil" gives surname-o_27neil.html. The result must keep to the pattern in
// publish.cpp, or a later run would not know the file as its own.
std::string SurnameFile(const std::string& surname) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string name = "surname-";
    // The lone underscore stands for the empty surname; no other surname gives it, as there an
    // underscore is followed by two digits.
    if (surname.empty()) name += '_';
    for (char c : Lower(surname)) {
        // std::isalnum is undefined for negative values, which a plain char above 0x7f may have.
        auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) && byte < 0x80) name += c;
        else name += {'_', Hex[byte >> 4], Hex[byte & 15]};
    }
    return name + ".html";
}

void AddPages(const Tree& tree, Files& files) {
    std::map<std::string, Surname> surnames = Surnames(tree);
    files["index.html"] = IndexPage(tree, surnames);
    for (const auto& [key, s] : surnames) files[SurnameFile(key)] = SurnamePage(tree, s);
    // Built once for all pages: its anchors depend on positions in one list, so links and the
    // places index must come from the same object.
    Places places(tree);
    for (const Person& p : tree.people)
        if (p.record && Listed(p)) files[PersonFile(p.record)] = PersonPage(tree, places, p);
    for (const Couple& c : tree.couples)
        if (c.record && HasFamilyPage(tree, c)) files[FamilyFile(c.record)] = FamilyPage(tree, places, c);
    AddIndexes(tree, places, files);
}

}  // namespace site
