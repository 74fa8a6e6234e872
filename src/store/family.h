// The family index and the tree files: create, retrieve, save and delete.
#pragma once

#include <array>
#include <string>

namespace store {

constexpr int MaxTrees = 90;

// Entry n (1..90) is the description of tree n; empty means free.
inline std::array<std::string, MaxTrees + 1> FamilyIndex;
inline int CurrentTree = 0;
inline bool ModifiedFlag = false;

void SaveTree();

}  // namespace store
