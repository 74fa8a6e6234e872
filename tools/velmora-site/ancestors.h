// The small ancestors chart of a person page, as inline SVG.
#pragma once

#include <string>

#include "people.h"

namespace site {

// The person and up to three generations of ancestors; hidden people are
// boxes that read "Living". Empty when the chart would be the person alone.
std::string AncestorsChart(const Tree& tree, const Person& person, Living living);

}  // namespace site
