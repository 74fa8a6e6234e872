// The people and marriages the site is made from: the published view of the
// tree (chart/published.h), in which the --living choice is already applied.
// Pages, the search index and the ancestors charts read nothing else, so
// none of them can show what the view left out.
#pragma once

#include <string>

#include "chart/published.h"

namespace site {

using published::Couple;
using published::Event;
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

// The years of a life, qualifiers kept: "1850–1920", "c. 1851 – bef. 1920",
// "b. 1850" (no death recorded), "d. 1920" (no year of birth), "b. 1900,
// died" (a death recorded without a year: a phrase, a burial with no date),
// or "" when no year is known. Nothing in it reads as alive for someone
// whose death is recorded.
std::string Lifespan(const Person& person);

// The date of an event in words ("14 March 1848", "c. 1851", "killed in
// the war"); "" when it has none.
std::string EventDate(const Event& event);

}  // namespace site
