// Adding relatives: spouses, children and parents grow the tree from the
// browser. New people are written as free records first, so an addition the
// user cancels leaves nothing behind.
#pragma once

namespace browser {

// F6: a new marriage of the top person, as its last. True when added; every
// way of stopping short leaves a message showing.
bool AddSpouse();
// F8: a new last child of the marriage on display. True when added, as above.
bool AddChild();
// F4: a father, a mother and their marriage above the top person.
void AddParents();
// Ins: a spouse or child placed where the cursor stands in its list.
void InsertRelative();

}  // namespace browser
