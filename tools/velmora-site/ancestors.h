// The small ancestors chart of a person page: the chart module's ancestors
// layout drawn as inline SVG, each ancestor's box a link to their page.
#pragma once

#include <string>

#include "people.h"
#include "site.h"

namespace site {

// The chart of person and three generations of ancestors as a figure, or
// "" when no parent is recorded. A hidden ancestor is a "Living" box with
// no link (the view gives them no parents, so nothing above them).
std::string AncestorsChart(const Tree& tree, const Person& person);

}  // namespace site
