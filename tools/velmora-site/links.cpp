/*
 * Holds what pages must agree on to link to each other: file names, anchors, and how people,
 * places and events are written as HTML. Places is built once from the view, and its numbering
 * then serves both the places page and the event lists that link into it. People who are not
 * listed are kept out of the place index and appear in references without a name or link.
 */
#include "links.h"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "html.h"

namespace site {

std::string PersonFile(RecordNumber record) { return "person-" + std::to_string(record) + ".html"; }
std::string FamilyFile(RecordNumber record) { return "family-" + std::to_string(record) + ".html"; }
// Takes the position counted from 0 and writes it counted from 1, so source 2 becomes "#source-3",
// matching the [3] shown in event lists.
std::string SourceLink(std::size_t source) {
    return std::string(SourcesFile) + "#source-" + std::to_string(source + 1);
}

// One listed partner is enough; a partner without a person record is passed over.
bool HasFamilyPage(const Tree& tree, const Couple& couple) {
    for (RecordNumber r : {couple.husband, couple.wife})
        if (const Person* p = tree.PersonAt(r); p && Listed(*p)) return true;
    return false;
}

std::string Title(const Tree& tree) { return tree.description.empty() ? "Family tree" : tree.description; }

// Works byte by byte, so it does not fold letters of several bytes as characters. The cast is
// needed because std::tolower is undefined for negative values.
std::string Lower(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Returns finished HTML, so callers must not escape it again. Both early returns come before any
// name or date is read.
std::string PersonRef(const Tree& tree, RecordNumber r) {
    const Person* p = tree.PersonAt(r);
    if (!p) return "Unknown";
    if (!Listed(*p)) return "Living";
    std::string ref = Link(PersonFile(r), ShownName(*p));
    std::string span = Lifespan(*p);
    if (!span.empty()) ref += " <span class=\"years\">" + Escape(span) + "</span>";
    return ref;
}

std::string PersonList(const Tree& tree, const std::vector<RecordNumber>& people, const char* tag) {
    std::string list = std::string("<") + tag + ">\n";
    for (RecordNumber r : people) list += "<li>" + PersonRef(tree, r) + "</li>\n";
    return list + "</" + tag + ">\n";
}

// Every number must belong to a person in the tree, since the lookup is not checked here. The
// record number settles ties.
void SortByName(const Tree& tree, std::vector<RecordNumber>& people) {
    auto key = [&](RecordNumber r) {
        const Person& p = *tree.PersonAt(r);
        return std::make_tuple(Lower(ShownName(p)), p.birthYear, r);
    };
    std::sort(people.begin(), people.end(), [&](RecordNumber a, RecordNumber b) { return key(a) < key(b); });
}

// Entries point at the tree's own events, so the tree must outlive this object and its event lists
// must not change.
Places::Places(const Tree& tree) {
    std::map<std::string, Place> byName;
    auto add = [&](const std::vector<Event>& events, RecordNumber person, RecordNumber couple) {
        for (const Event& e : events) {
            if (e.place.empty()) continue;
            // Spellings that differ only in case share one place, shown in the spelling met first;
            // people are read before couples.
            Place& place = byName[Lower(e.place)];
            if (place.name.empty()) place.name = e.place;
            place.entries.push_back({person, couple, &e});
        }
    };
    for (const Person& p : tree.people)
        if (p.record && Listed(p)) add(p.events, p.record, 0);
    for (const Couple& c : tree.couples)
        if (c.record && HasFamilyPage(tree, c)) add(c.events, 0, c.record);
    // The map runs in order of the lowered names, so places are numbered alphabetically. The size
    // before the push is the new place's position.
    for (auto& [key, place] : byName) {
        index_[key] = places_.size();
        places_.push_back(std::move(place));
    }
}

std::string Places::Anchor(std::size_t n) { return "place-" + std::to_string(n + 1); }

// Gives "" for a place that is not indexed, which EventList then writes as plain text.
std::string Places::Link(const std::string& place) const {
    auto found = index_.find(Lower(place));
    return found == index_.end() ? "" : std::string(PlacesFile) + "#" + Anchor(found->second);
}

// Joins only the parts that exist, as in "1885, Berlin. Details", with "recorded" when there are
// none. No events give "", so no empty list reaches the page.
std::string EventList(const Places& places, const std::vector<Event>& events) {
    std::string list;
    for (const Event& e : events) {
        std::string what = Escape(EventDate(e));
        if (!e.place.empty()) {
            std::string link = places.Link(e.place);
            what += (what.empty() ? "" : ", ") + (link.empty() ? Escape(e.place) : site::Link(link, e.place));
        }
        if (!e.details.empty()) what += (what.empty() ? "" : ". ") + Escape(e.details);
        for (std::size_t s : e.sources)
            what += " <sup>" + site::Link(SourceLink(s), "[" + std::to_string(s + 1) + "]") + "</sup>";
        list += "<dt>" + Escape(e.kind) + "</dt><dd>" + (what.empty() ? "recorded" : what) + "</dd>\n";
    }
    return list.empty() ? "" : "<dl class=\"facts\">\n" + list + "</dl>\n";
}

}  // namespace site
