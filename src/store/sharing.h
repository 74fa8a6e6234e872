// Sharing the data directory with other programs (a second velmora,
// velmora-gedcom, an editor): the files on disk decide, not the copy in
// memory. family.vlm is read again under a lock right before each change and
// only that change is applied; a tree number is taken only when it is free
// on disk; a tree is held by the one program that has it current.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/system.h"

namespace store {

using TreeNumber = int;

// A lock this program holds; released when dropped, and by the system when
// the process ends, however it ends, so no lock is ever left behind.
class Hold {
public:
    Hold() = default;
    explicit Hold(int handle) : handle_(handle) {}
    Hold(Hold&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { Release(); }
    void Release();

private:
    int handle_ = -1;
};

// A path in the data directory, or empty when that names no folder.
std::string DataPath(const std::string& name);
// The lines of a file, or nothing when it cannot be read.
std::optional<std::vector<std::string>> ReadLines(const std::string& path);
// Writes a file of the data directory safely (to its existing name in any
// letter case).
platform::WriteResult WriteBytes(const std::string& path, const std::string& bytes,
                                 const platform::WriteOptions& options = {});

// The companion of a tree file: "tree7.ged" beside "tree7.vlm", the GEDCOM
// lines of an imported file that the tree's records could not hold. It is
// written with its tree, deleted with it and copied with it; empty for an
// empty path.
std::string CompanionOf(const std::string& treeFile);

// Holds tree n for this program. False when another program holds it, or
// when its lock file stands but cannot be opened (another program may hold
// it). In a folder where no lock file stands and none can be made nothing
// can be written either: the tree is taken without a lock.
bool HoldTree(TreeNumber n, Hold& hold);

// A change of family.vlm waits for another program's index lock this long
// at most.
constexpr int IndexWaitSeconds = 10;
// Called about ten times a second while the index lock is waited for: the
// first call may show that; false gives the wait up.
using Waiting = std::function<bool()>;

// What AddTree or RemoveTree could not do. IndexBusy: another program held
// the index lock all through the wait, or the wait was given up.
// IndexLock: the index's lock file stands but cannot be opened.
enum class ChangeFailure { None, Full, TreeWrite, IndexWrite, IndexBusy, IndexLock };
struct NewTree {
    TreeNumber number = 0;
    ChangeFailure failure = ChangeFailure::None;
    Hold hold;                  // the new tree, held
    platform::FileStamp stamp;  // of its file as written
};

// Makes a new tree: bytes become the file of the first free number and its
// line of family.vlm the description, under the index lock; every other
// line of the index stays as it is on disk, byte for byte. A number is free
// when its line is empty and no other program holds it. A tree file with
// records that stands there unlisted and unheld (an import killed before it
// listed its tree, a file put there by hand) is kept as "treeN.vlm.unlisted"
// (then ".unlisted2" and on) and the number is taken. FamilyIndex is
// refreshed from disk. On a failure nothing is left on disk. The description
// loses its control characters; the new file takes the mode of modeOf when
// given (a copy of a tree). companion, when not empty, becomes the tree's
// companion file, written before the tree file; without one, a companion
// left at that number (by a deleted tree or a killed import) is removed.
NewTree AddTree(const std::string& description, const std::string& bytes, const Waiting& waiting = {},
                const std::string& modeOf = {}, const std::string& companion = {});

// Clears tree n's line of family.vlm (under the index lock, the other lines
// as on disk) and erases its file and its companion. A failure, with nothing changed, when the
// index cannot be written or its lock had. FamilyIndex is refreshed from
// disk.
ChangeFailure RemoveTree(TreeNumber n, const std::string& treeFile, const Waiting& waiting = {});

// family.vlm as it is on disk now into FamilyIndex.
void RefreshFamilyIndex();

}  // namespace store
