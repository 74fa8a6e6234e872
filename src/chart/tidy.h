// The tidy tree placement shared by the ancestors and descendants layouts.
#pragma once

#include <vector>

namespace chart {

// Positions along one axis of a tree whose node 0 is the root: each node's
// centre, the nodes of one depth kept breadth[a] / 2 + gap + breadth[b] / 2
// apart, each parent centred over its first and last child, subtrees as
// close as that allows (Walker's algorithm in Buchheim, Juenger and
// Leipert's linear-time form). The least edge (centre less breadth / 2) is 0.
std::vector<double> TidyPositions(const std::vector<std::vector<int>>& children, const std::vector<double>& breadth,
                                  double gap);

}  // namespace chart
