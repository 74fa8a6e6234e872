#include "pages.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "ancestors.h"
#include "html.h"

namespace site {

namespace {

std::string Title(const Tree& tree) { return tree.description.empty() ? "Family tree" : tree.description; }

std::string Lower(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A person where another's page names them: a link with the lifespan, or
// "Living" alone for a hidden person.
std::string PersonRef(const Tree& tree, RecordNumber r) {
    const Person* p = tree.PersonAt(r);
    if (!p) return "Unknown";
    if (!Listed(*p)) return "Living";
    std::string ref = Link(PersonFile(r), ShownName(*p));
    std::string span = Lifespan(*p);
    if (!span.empty()) ref += " <span class=\"years\">" + span + "</span>";
    return ref;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += (out.empty() ? "" : "<br>\n") + Escape(line);
    return out;
}

void AddFact(std::string& list, const char* term, const std::string& value) {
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
    std::map<std::string, Surname> names;
    for (const Person& p : tree.people) {
        if (!p.record || !Listed(p)) continue;
        for (const std::string* name : {&p.last, &p.maiden}) {
            if (name == &p.maiden && (p.maiden.empty() || Lower(p.maiden) == Lower(p.last))) continue;
            Surname& s = names[Lower(*name)];
            if (s.people.empty()) s.shown = name->empty() ? "(no surname)" : *name;
            s.people.push_back(p.record);
        }
    }
    return names;
}

void SortByName(const Tree& tree, std::vector<RecordNumber>& people) {
    auto key = [&](RecordNumber r) {
        const Person& p = *tree.PersonAt(r);
        return std::make_tuple(Lower(ShownName(p)), p.birthYear, r);
    };
    std::sort(people.begin(), people.end(), [&](RecordNumber a, RecordNumber b) { return key(a) < key(b); });
}

std::string PersonList(const Tree& tree, const std::vector<RecordNumber>& people, const char* tag = "ul") {
    std::string list = std::string("<") + tag + ">\n";
    for (RecordNumber r : people) list += "<li>" + PersonRef(tree, r) + "</li>\n";
    return list + "</" + tag + ">\n";
}

// ---- Person page ----

std::string Facts(const Person& p) {
    std::string facts;
    AddFact(facts, "Sex", p.sex == 'M' ? "Male" : p.sex == 'F' ? "Female" : "");
    AddFact(facts, "Born", p.birth);
    AddFact(facts, "Died", p.death);
    AddFact(facts, "Maiden name", p.maiden);
    return DefinitionList(facts);
}

std::string Parents(const Tree& tree, const Person& p) {
    std::string body = "<h2>Parents</h2>\n";
    if (!p.father && !p.mother) return body + "<p>No parents are recorded.</p>\n";
    body += "<ul>\n";
    if (p.father) body += "<li>Father: " + PersonRef(tree, p.father) + "</li>\n";
    if (p.mother) body += "<li>Mother: " + PersonRef(tree, p.mother) + "</li>\n";
    return body + "</ul>\n";
}

std::string Marriage(const Tree& tree, const Person& p, const Couple& c, int number) {
    std::string body = "<section>\n<h3>Marriage " + std::to_string(number);
    RecordNumber partner = PartnerOf(c, p.record);
    body += partner ? " with " + PersonRef(tree, partner) : " (partner unknown)";
    body += "</h3>\n";
    std::string facts;
    AddFact(facts, "Married", c.marriage);
    AddFact(facts, "Divorced", c.divorce);
    body += DefinitionList(facts);
    if (!c.notes.empty()) body += "<p>" + Lines(c.notes) + "</p>\n";
    if (c.children.empty()) return body + "<p>No children are recorded.</p>\n</section>\n";
    body += "<h4>Children</h4>\n" + PersonList(tree, c.children, "ol");
    return body + "</section>\n";
}

std::string PersonPage(const Tree& tree, const Person& p) {
    std::string name = ShownName(p);
    std::string body = "<h1>" + Escape(name) + "</h1>\n" + Facts(p);
    if (!p.comments.empty()) body += "<h2>Comments</h2>\n<p>" + Lines(p.comments) + "</p>\n";
    body += Parents(tree, p);
    std::string chart = AncestorsChart(tree, p);
    if (!chart.empty()) body += "<h2>Ancestors</h2>\n" + chart;
    body += "<h2>Marriages</h2>\n";
    if (p.marriages.empty()) body += "<p>No marriages are recorded.</p>\n";
    int number = 0;
    for (RecordNumber m : p.marriages) body += Marriage(tree, p, *tree.CoupleAt(m), ++number);
    return Page(name, Title(tree), body);
}

// ---- First page ----

// People with no parents recorded who have children, the earliest born
// first (those without a birth year last).
std::vector<RecordNumber> OldestAncestors(const Tree& tree) {
    constexpr std::size_t MaxOldest = 12;
    std::vector<RecordNumber> found;
    for (const Person& p : tree.people) {
        if (!p.record || p.father || p.mother || !Listed(p)) continue;
        bool parent = std::any_of(p.marriages.begin(), p.marriages.end(),
                                  [&](RecordNumber m) { return !tree.CoupleAt(m)->children.empty(); });
        if (parent) found.push_back(p.record);
    }
    auto key = [&](RecordNumber r) {
        const Person& p = *tree.PersonAt(r);
        int year = p.birthYear ? p.birthYear : 1 << 30;
        return std::make_tuple(year, Lower(ShownName(p)), r);
    };
    std::sort(found.begin(), found.end(), [&](RecordNumber a, RecordNumber b) { return key(a) < key(b); });
    if (found.size() > MaxOldest) found.resize(MaxOldest);
    return found;
}

std::string Counts(const Tree& tree, std::size_t surnames) {
    int people = 0, couples = 0;
    for (const Person& p : tree.people)
        if (p.record && Listed(p)) ++people;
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
    body += "<h2>Surnames</h2>\n";
    if (surnames.empty()) body += "<p>No people are shown.</p>\n";
    else {
        body += "<ul class=\"surnames\">\n";
        for (const auto& [key, s] : surnames)
            body += "<li>" + Link(SurnameFile(key), s.shown) + " <span class=\"count\">" +
                    std::to_string(s.people.size()) + "</span></li>\n";
        body += "</ul>\n";
    }
    std::vector<RecordNumber> oldest = OldestAncestors(tree);
    if (!oldest.empty()) body += "<h2>Oldest ancestors</h2>\n" + PersonList(tree, oldest);
    return Page(title, title, body);
}

std::string SurnamePage(const Tree& tree, const Surname& surname) {
    std::vector<RecordNumber> people = surname.people;
    SortByName(tree, people);
    std::string count = std::to_string(people.size()) + (people.size() == 1 ? " person" : " people");
    std::string body = "<h1>" + Escape(surname.shown) + "</h1>\n<p>" + count + ".</p>\n";
    return Page(surname.shown, Title(tree), body + PersonList(tree, people));
}

}  // namespace

std::string PersonFile(RecordNumber record) { return "person-" + std::to_string(record) + ".html"; }

std::string SurnameFile(const std::string& surname) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string name = "surname-";
    if (surname.empty()) name += '_';
    for (char c : Lower(surname)) {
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
    for (const Person& p : tree.people)
        if (p.record && Listed(p)) files[PersonFile(p.record)] = PersonPage(tree, p);
}

}  // namespace site
