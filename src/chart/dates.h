// Dates written for people, the same in every picture and page: the
// GEDCOM words of a tree's event lines ("ABT 1851", "BEF 1920",
// "14 MAR 1848") as a reader expects them ("c. 1851", "bef. 1920",
// "14 Mar 1848"). A line whose date holds anything else (a phrase, a date
// typed in words of its own) is left as it stands, so nothing is made up.
#pragma once

#include <string>

namespace dates {

// How months are written: "Mar" where room is short (charts), "March" in
// running text (pages).
enum class Months { Short, Full };

// An event line ("14 MAR 1848, London", "bur. ABT 1900", "(killed in the
// war), Verdun") with its date in readable words and the rest unchanged. A
// date phrase in brackets loses its brackets.
std::string Readable(const std::string& line, Months months);

// The date of a line cut to its qualifier and year, for lifespans:
// "c. 1851", "bef. 1920", "1848", "1850–1860"; "" when the date says no
// year in words this knows (a phrase, or no date).
std::string Year(const std::string& line);

// An event line in its parts: the mark of the event that stands in for it
// ("bur."), the date as written (GEDCOM words, a phrase in brackets, or
// words of the user's own) and the place ("London, England"; "in Paris" is
// a place alone). A line whose date this cannot read keeps it all as its
// date, so that no place is made up of it.
struct Parts {
    std::string mark, date, place;
};
Parts Split(const std::string& line);

}  // namespace dates
