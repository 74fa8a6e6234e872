// The small ancestors chart of a person page: the chart module's ancestors
// layout drawn as inline SVG, each ancestor's box a link to their page.
#pragma once

#include <string>

#include "people.h"
#include "site.h"

namespace site {

// The chart of person and three generations of ancestors as a figure, or
// "" when no parent is recorded. Reads through LoadPerson (the buffer is
// overwritten). A hidden ancestor is a "Living" box with no link, and
// their own ancestors are left out.
std::string AncestorsChart(const Tree& tree, const Person& person, Living living);

}  // namespace site
