// The three reports of the current tree: the highlighted person, all
// records, and the descendants of the highlighted person.
#pragma once

#include "store/records.h"

namespace reports {

// Generation of the person ListDescendants is writing (1 for the root).
inline int Generation = 1;

// Asks before printing, runs the report chosen in the list menu, ends it and
// reloads the browser's buffers; always ends by closing the list menu.
void RunReport();
// The person block of the highlighted person, or of every person in record
// order followed by the tree's description.
void PersonReport();
void DescendantsReport();
// Person p, then for each marriage the spouse and the descendants through it.
void ListDescendants(store::RecordNumber p);

}  // namespace reports
