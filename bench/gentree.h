// Realistic family trees for the benchmarks: people with names, dates and
// places, marriages and children over many generations, encoded by the store
// module exactly as the program stores them.
#pragma once

#include <string>

namespace bench {

// Records of a full table.
constexpr int FullTable = 2222;

// Fills slots 1..records of the allocated record table with one tree (the
// rest of the table emptied): a first couple and its descendants, generation
// after generation, each person who marries in with a marriage record and
// children; a new family starts only when a line dies out. The same seed
// gives the same tree.
void GenerateTable(int records, unsigned seed);

// Writes family.vlm with 90 trees and their tree files (tree 1 a full table,
// the others smaller) into folder (a Linux path ending in '/'), through the
// store module. Needs platform::Current; leaves the record table allocated
// with no tree current.
void WriteTreeFolder(const std::string& folder);

}  // namespace bench
