// How the programs in tools/ find their trees: the data directory as the
// program finds it (or --data), a tree by its number there or by the path of
// its file, and a person by record number or full name.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "platform/system.h"
#include "store/records.h"

namespace tool {

using cli::ExitBadInput;
using cli::ExitBadUsage;
using cli::ExitDone;

// --data DIR of every tool, offered with commands (see cli::Option).
constexpr cli::Option DataOption(std::string_view commands = {}) {
    return {.name = "--data",
            .value = "DIR",
            .help = "the folder of family.vlm and the tree files; by default\n"
                    "the data directory of CONFIG.VLM in the current folder,\n"
                    "else the current folder",
            .commands = commands,
            .complete = cli::Complete::Directory};
}
constexpr cli::Option HelpOption{.name = "--help", .shortName = "-h", .help = "this text"};

// The data directory: data (--data) when given, else the one CONFIG.VLM in
// the current folder names, else the current folder; family.vlm is read
// from it. False after a message to err ("program: ...").
bool UseDataDirectory(const std::optional<std::string>& data, std::string_view program, std::ostream& err);

// Reads TREE, a tree number of the data directory (1 to 90) or the path of
// a tree file, into the allocated record table. description becomes the
// tree's description from family.vlm (code page 437), or the file's name
// for a tree file. Returns ExitDone, or the exit code after a message.
int ReadTree(const std::string& tree, const std::optional<std::string>& data, std::string_view program,
             std::string& description, std::ostream& err);

// PERSON of the tree in the record table: a record number that holds a
// person, or a full name (first and last, or first, middle and last; case
// and repeated blanks do not matter). A name that fits several people is
// refused with their record numbers. Returns ExitDone, or the exit code
// after a message.
int FindPerson(const std::string& person, std::string_view program, store::RecordNumber& found, std::ostream& err);

// Writes the file the user named, by that exact name, safely (the old one
// stays whole on any failure). False after a message to err: "program:
// cannot write NAME", or, for a file no one may write, that it was left as
// it is.
bool WriteOutput(const std::string& name, const std::function<bool(const platform::Writer&)>& produce,
                 std::string_view program, std::ostream& err);

}  // namespace tool
