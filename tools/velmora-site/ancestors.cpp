#include "ancestors.h"

namespace site {

std::string AncestorsChart(const Tree&, const Person&, Living) { return {}; }

}  // namespace site
