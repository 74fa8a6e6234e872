// The characters a record's line may hold: its fields are parted by
// FieldSeparator, and no control character stands in it.
#pragma once

namespace store {

constexpr char FieldSeparator = '\xF6';

// The control characters (below 32: line ends, tabs and the like) are kept
// out of every line of a data file. The editor takes none of them, and a
// line end would split the line and shift every line after it.
constexpr bool IsControl(char c) { return static_cast<unsigned char>(c) < 32; }

}  // namespace store
