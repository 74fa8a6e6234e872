// What the site shows of each person under the --living choice. Every page,
// the search index and the charts ask here, so a hidden person's details
// cannot reach a file by one path that forgot the rule.
#pragma once

#include <string>

#include "people.h"

namespace site {

enum class Shown {
    Hidden,  // "Living": no name, no page, no details
    Name,    // the name and the family links, no dates, sex or comments
    All,
};

Shown ShownOf(const Person& person, Living living);

// The name a page shows: "Living" for a hidden person, else first, middle
// and last name (or "Unknown" when all are blank).
std::string ShownName(const Person& person, Living living);

// Whether the couple's dates and notes may be shown: only when both
// partners' details are.
bool ShowsCoupleDetails(const Tree& tree, const Couple& couple, Living living);

// "1850–1920", "1850–", "–1920" or "" from the years of the birth and death
// lines; "" when the person's details are not shown.
std::string Lifespan(const Person& person, Living living);

}  // namespace site
