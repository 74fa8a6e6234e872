// What the pages of a site share: the names of their files, a person named
// with a link, and the places of the events with the anchor of each in the
// places index.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "people.h"

namespace site {

inline constexpr const char* PlacesFile = "places.html";
inline constexpr const char* PeopleFile = "people.html";
inline constexpr const char* PeopleByBirthFile = "people-by-birth.html";
inline constexpr const char* SourcesFile = "sources.html";

std::string PersonFile(RecordNumber record);
std::string FamilyFile(RecordNumber record);
// "sources.html#source-3" for the source at index 2 of the view.
std::string SourceLink(std::size_t source);

// A couple has a page when a partner has one; the page shows no more than
// that partner's page tells of the marriage.
bool HasFamilyPage(const Tree& tree, const Couple& couple);

// The tree's description, or "Family tree".
std::string Title(const Tree& tree);

// ASCII letters in lower case: names and places compare without regard to case.
std::string Lower(const std::string& text);

// A person where another page names them: a link with the lifespan, or
// "Living" alone for a hidden person.
std::string PersonRef(const Tree& tree, RecordNumber record);
std::string PersonList(const Tree& tree, const std::vector<RecordNumber>& people, const char* tag = "ul");
// By shown name, then year of birth.
void SortByName(const Tree& tree, std::vector<RecordNumber>& people);

// Every place an event of the view names, in the order of their names, each
// with the people and marriages whose events were there. Places compare
// without regard to ASCII case; the first spelling met is shown.
class Places {
public:
    struct Entry {
        RecordNumber person = 0, couple = 0;  // one of the two
        const Event* event = nullptr;
    };
    struct Place {
        std::string name;
        std::vector<Entry> entries;
    };

    explicit Places(const Tree& tree);
    const std::vector<Place>& All() const { return places_; }
    // "places.html#place-4": the place's part of the places index.
    std::string Link(const std::string& place) const;
    // The anchor of the place at index n of All().
    static std::string Anchor(std::size_t n);

private:
    std::vector<Place> places_;
    std::map<std::string, std::size_t> index_;  // Lower(name) to its place
};

// The events as a list of facts: kind, date in words, the place linked to
// the places index, details and the sources cited, linked.
std::string EventList(const Places& places, const std::vector<Event>& events);

}  // namespace site
