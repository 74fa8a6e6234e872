// The people and marriages the site is made from: the published view of the
// tree (chart/published.h), in which the --living choice is already applied.
// Pages, the search index and the ancestors charts read nothing else, so
// none of them can show what the view left out.
#pragma once

#include <string>

#include "chart/published.h"

namespace site {

using published::Couple;
using published::Person;
using published::PartnerOf;
using published::Shown;
using published::Tree;
using store::RecordNumber;

// Whether a person has a page, a search entry and links: everyone the view
// does not hide.
inline bool Listed(const Person& person) { return person.shown != Shown::Hidden; }

// The name a page shows: first, middle and last name ("Living" for a hidden
// person), or "Unknown" when all are blank.
std::string ShownName(const Person& person);

// "1850–1920", "1850–", "–1920" or "" from the years of the birth and death
// lines the view holds.
std::string Lifespan(const Person& person);

}  // namespace site
