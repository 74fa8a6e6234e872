#include "store/family.h"

namespace store {

// Saving arrives with the tree files.
void SaveTree() {}

}  // namespace store
