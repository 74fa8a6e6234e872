/*
 * Builds the index pages as HTML strings and puts them into the site's files under their names.
 * Everyone is listed twice: each sort yields record numbers with a heading per person, and one
 * shared routine turns them into sections and links to the other order. Places arrive already
 * grouped, and their events are sorted by year here. Section and source ids are made by the same
 * functions that other pages use for their links, so the two cannot drift apart. Nothing is kept
 * between calls.
 */
#include "indexes.h"

#include <algorithm>
#include <tuple>

#include "html.h"

namespace site {

namespace {

// A list of links to the parts of a page, headed by what they are.
std::string Contents(const char* label, const std::vector<std::pair<std::string, std::string>>& parts) {
    // The label goes into the attribute as it is, so it must be plain text without quotes; Link
    // escapes anchors and texts.
    std::string list = std::string("<nav aria-label=\"") + label + "\">\n<ul class=\"contents\">\n";
    for (const auto& [anchor, text] : parts) list += "<li>" + Link("#" + anchor, text) + "</li>\n";
    return list + "</ul>\n</nav>\n";
}

// ---- Places ----

// "Anna Schmidt: Birth, 1885" or, for a marriage, both partners and a link
// to the family.
std::string PlaceEntry(const Tree& tree, const Places::Entry& entry) {
    // Escaped here because the person's line joins it in raw. The couple's line passes the kind to
    // Link instead, which escapes it itself.
    std::string what = Escape(entry.event->kind);
    std::string date = EventDate(*entry.event);
    if (!date.empty()) what += ", " + Escape(date);
    // An entry belongs either to a person or to a couple, and the number that does not apply is 0.
    if (entry.person) return "<li>" + PersonRef(tree, entry.person) + ": " + what + "</li>\n";
    const Couple& c = *tree.CoupleAt(entry.couple);
    return "<li>" + PersonRef(tree, c.husband) + " and " + PersonRef(tree, c.wife) + ": " +
           Link(FamilyFile(c.record), entry.event->kind) + (date.empty() ? "" : ", " + Escape(date)) + "</li>\n";
}

// Each place's events by year (those without one last), then as the view holds them.
std::vector<Places::Entry> ByYear(std::vector<Places::Entry> entries) {
    // An event without a year has year 0 and would sort first, so it gets 1 << 30, beyond real
    // years. Couples carry person 0 and so come before people within a year: (1885, 0, 2) sorts
    // before (1885, 3, 0).
    auto key = [](const Places::Entry& e) {
        int year = published::YearOf(e.event->date);
        return std::make_tuple(year ? year : 1 << 30, e.person, e.couple);
    };
    // Stable, because two events of one person in the same year have equal keys and should stay in
    // the order they are recorded.
    std::stable_sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    return entries;
}

std::string PlacesPage(const Tree& tree, const Places& places) {
    const auto& all = places.All();
    std::string body = "<h1>Places</h1>\n";
    // Without places there would be an empty contents list, so the page ends with a sentence
    // instead. It is still written, since the navigation links to it on every page.
    if (all.empty()) return Page("Places", tree, body + "<p>No places are recorded.</p>\n");
    body += "<p>" + std::to_string(all.size()) + (all.size() == 1 ? " place" : " places") +
            ", each with the people born, married, died or buried there.</p>\n";
    std::vector<std::pair<std::string, std::string>> parts;
    for (std::size_t n = 0; n < all.size(); ++n) parts.emplace_back(Places::Anchor(n), all[n].name);
    body += Contents("Places", parts);
    for (std::size_t n = 0; n < all.size(); ++n) {
        // The id must come from Places::Anchor with the same n as in the contents; Places::Link
        // uses that function too for links from event lists.
        body += "<section id=\"" + Places::Anchor(n) + "\">\n<h2>" + Escape(all[n].name) + "</h2>\n<ul>\n";
        for (const Places::Entry& entry : ByYear(all[n].entries)) body += PlaceEntry(tree, entry);
        body += "</ul>\n</section>\n";
    }
    return Page("Places", tree, body);
}

// ---- Everyone ----

std::vector<RecordNumber> Everyone(const Tree& tree) {
    // Skips empty records and people who are not listed. Both orders start from this list, so the
    // two pages show the same people, and the numbers can be looked up later without a null check.
    std::vector<RecordNumber> people;
    for (const Person& p : tree.people)
        if (p.record && Listed(p)) people.push_back(p.record);
    return people;
}

// "Müller, Karl Friedrich": the surname first, as an index reads.
std::string IndexName(const Person& p) {
    // The blank goes in only when both names are there, so a lone first or middle name gets no
    // stray space.
    std::string given = p.first + (p.first.empty() || p.middle.empty() ? "" : " ") + p.middle;
    if (p.last.empty()) return ShownName(p);
    return given.empty() ? p.last : p.last + ", " + given;
}

// The first letter of an index name, one UTF-8 character, in capitals when ASCII.
std::string Initial(const std::string& name) {
    // Takes the first byte and the continuation bytes after it, so "Özil" gives the two bytes of
    // "Ö" and not half a character. An empty name gives an empty initial.
    std::size_t length = 1;
    while (length < name.size() && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) ++length;
    std::string initial = name.substr(0, length);
    if (initial.size() == 1) initial[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(initial[0])));
    return initial;
}

// Year 0 means unknown. 1885 gives 1885 / 100 * 100 = 1800. Integer division rounds towards zero,
// so negative years take their own branch to round down: -50 gives -(149 / 100 * 100) = -100.
std::string Century(int year) {
    if (!year) return "Year of birth unknown";
    int start = year >= 0 ? year / 100 * 100 : -((-year + 99) / 100 * 100);
    return "Born in the " + std::to_string(start) + "s";
}

// One order of everyone, in parts under headings (initials or centuries).
struct Order {
    const char* title;
    const char* file;
    std::vector<RecordNumber> people;
    std::vector<std::string> headings;  // of each person, in order
};

// Fills the contents and the list in one pass, then puts the contents first. Equal headings must
// stand next to each other in order, which the sort of each order provides.
std::string EveryonePage(const Tree& tree, const Order& order, const Order& other) {
    std::string body = "<h1>Everyone</h1>\n<p>" + std::to_string(order.people.size()) +
                       (order.people.size() == 1 ? " person, " : " people, ") + order.title + " (or " +
                       Link(other.file, other.title) + ").</p>\n";
    std::vector<std::pair<std::string, std::string>> parts;
    std::string list;
    for (std::size_t i = 0; i < order.people.size(); ++i) {
        // A changed heading closes the open section and starts the next. Headings M, M, S give
        // part-1 for M and part-2 for S; the first has nothing to close, and the last is closed
        // after the loop.
        if (i == 0 || order.headings[i] != order.headings[i - 1]) {
            parts.emplace_back("part-" + std::to_string(parts.size() + 1), order.headings[i]);
            list += std::string(i ? "</ul>\n</section>\n" : "") + "<section id=\"" + parts.back().first + "\">\n<h2>" +
                    Escape(order.headings[i]) + "</h2>\n<ul>\n";
        }
        const Person& p = *tree.PersonAt(order.people[i]);
        std::string span = Lifespan(p);
        list += "<li>" + Link(PersonFile(p.record), IndexName(p)) +
                (span.empty() ? "" : " <span class=\"years\">" + Escape(span) + "</span>") + "</li>\n";
    }
    // Must return before the closing tags below, as no section was opened.
    if (order.people.empty()) return Page("Everyone", tree, body + "<p>No people are shown.</p>\n");
    return Page("Everyone", tree, body + Contents("Parts", parts) + list + "</ul>\n</section>\n");
}

Order ByName(const Tree& tree) {
    Order order{"sorted by name", PeopleFile, Everyone(tree), {}};
    // Lower case keeps "de Boer" and "De Boer" together. The record number comes last to make
    // every key different, so the order is the same on each run although std::sort is not stable.
    auto key = [&](RecordNumber r) {
        const Person& p = *tree.PersonAt(r);
        return std::make_tuple(Lower(IndexName(p)), p.birthYear, r);
    };
    std::sort(order.people.begin(), order.people.end(), [&](RecordNumber a, RecordNumber b) { return key(a) < key(b); });
    // Filled only after sorting, because headings[i] has to belong to people[i].
    for (RecordNumber r : order.people) order.headings.push_back(Initial(IndexName(*tree.PersonAt(r))));
    return order;
}

Order ByBirth(const Tree& tree) {
    Order order{"sorted by year of birth", PeopleByBirthFile, Everyone(tree), {}};
    auto key = [&](RecordNumber r) {
        const Person& p = *tree.PersonAt(r);
        // The leading 0 or 1 sends unknown years to the end; by the year alone, 0 would stand
        // before 1800.
        return std::make_tuple(p.birthYear ? 0 : 1, p.birthYear, Lower(IndexName(p)), r);
    };
    std::sort(order.people.begin(), order.people.end(), [&](RecordNumber a, RecordNumber b) { return key(a) < key(b); });
    for (RecordNumber r : order.people) order.headings.push_back(Century(tree.PersonAt(r)->birthYear));
    return order;
}

// ---- Sources ----

std::string SourcesPage(const Tree& tree) {
    std::string body = "<h1>Sources</h1>\n<ol class=\"sources\">\n";
    for (std::size_t s = 0; s < tree.sources.size(); ++s) {
        const published::Source& source = tree.sources[s];
        // Cut out of the link that events use, so the id always matches it: the first source gives
        // "source-1".
        std::string anchor = SourceLink(s).substr(SourceLink(s).find('#') + 1);
        body += "<li id=\"" + anchor + "\"><strong>" + Escape(source.title) + "</strong>";
        if (!source.text.empty()) body += "<br>\n" + Escape(source.text);
        body += "</li>\n";
    }
    return Page("Sources", tree, body + "</ol>\n");
}

}  // namespace

void AddIndexes(const Tree& tree, const Places& places, Files& files) {
    files[PlacesFile] = PlacesPage(tree, places);
    // Both orders are made before either page, as each page names and links the other.
    Order byName = ByName(tree), byBirth = ByBirth(tree);
    files[PeopleFile] = EveryonePage(tree, byName, byBirth);
    files[PeopleByBirthFile] = EveryonePage(tree, byBirth, byName);
    // The navigation links to this page under the same condition, so the two must change together.
    if (!tree.sources.empty()) files[SourcesFile] = SourcesPage(tree);
}

}  // namespace site
