#include "store/family.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/system.h"
#include "store/records.h"
#include "store/text.h"

namespace store {

namespace {

// What a copy saved as a new tree adds to the description.
constexpr const char* CopyMark = " (copy)";

void AppendLine(std::string& bytes, const std::string& line) {
    bytes += line;
    bytes += "\r\n";
}

// The current tree, held for this program.
Hold CurrentHold;
// The version of the tree file that the table was read from or last saved
// as; a save over a file that is no longer this version would lose what
// another program wrote.
struct Version {
    std::string path;
    std::optional<platform::FileStamp> stamp;
};
Version TreeVersion;
// The description the current tree was retrieved or made under: a copy
// saved after its line was cleared elsewhere (the tree deleted by another
// program) is still named after it.
std::string CurrentDescription;

// The new tree becomes the current one, its file as written.
void MakeCurrent(NewTree& added) {
    CurrentHold = std::move(added.hold);
    CurrentTree = added.number;
    TreeFileName = TreeFileOf(added.number);
    TreeVersion = {TreeFileName, added.stamp};
    CurrentDescription = FamilyIndex[static_cast<std::size_t>(added.number)];
    ModifiedFlag = false;
}

// The table as a new tree, when the tree file changed on disk: the
// description with a mark, the first free number, and that tree current.
// The description is the one on disk now, or, where the tree's line was
// cleared meanwhile (deleted elsewhere), the one it was retrieved under; the
// new file takes the mode of the tree's file.
SaveOutcome SaveAsNewTree(const Waiting& waiting) {
    RefreshFamilyIndex();
    std::string description = FamilyIndex[static_cast<std::size_t>(CurrentTree)];
    if (description.empty()) description = CurrentDescription;
    description = Cut(description, DescriptionLength - std::string(CopyMark).size()) + CopyMark;
    // The copy keeps the companion: its records are those of the tree.
    std::string companion = platform::Host->ReadFile(platform::ResolvePath(CompanionOf(TreeFileName))).value_or("");
    NewTree added = AddTree(description, TreeBytes(), waiting, platform::ResolvePath(TreeFileName), companion);
    if (added.failure != ChangeFailure::None) return {SaveResult::NewTreeFailed, 0, added.failure};
    MakeCurrent(added);
    return {SaveResult::SavedAsNew, added.number, ChangeFailure::None};
}

}  // namespace

std::string TreeFileOf(TreeNumber tree) {
    return DataPath("tree" + IntToText(static_cast<std::int16_t>(tree)) + ".vlm");
}

std::string TreeBytes() {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(RecordCapacity) * 64);
    bool full = true;
    for (RecordNumber r = 1; r <= RecordCapacity; ++r) {
        const std::string& slot = Slot(r);
        auto whole = LongRecordLines.find(r);
        bool kept = whole != LongRecordLines.end() && whole->second.compare(0, MaxRecordLength, slot) == 0;
        AppendLine(bytes, kept ? whole->second : slot);
        if (slot.empty()) {
            full = false;
            break;
        }
    }
    if (full)
        for (const auto& line : ExtraTreeLines) AppendLine(bytes, line);
    return bytes;
}

void ForgetFileLines() {
    ExtraTreeLines.clear();
    LongRecordLines.clear();
}

void CloseTree() {
    CurrentHold.Release();
    CurrentTree = 0;
    ModifiedFlag = false;
    TreeVersion = {};
}

std::string LinuxFolder(const std::string& dosDirectory) {
    std::string path = dosDirectory;
    if (path.size() >= 2 && path[1] == ':') {
        if (path[0] != 'C' && path[0] != 'c') return {};
        path.erase(0, 2);
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || path[0] != '/') path = platform::Host->StartDirectory() + path;
    if (path.back() != '/') path += '/';
    return path;
}

std::string DosDirectory(const std::string& linuxFolder) {
    std::string path = linuxFolder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) path = "/";
    std::replace(path.begin(), path.end(), '/', '\\');
    return "C:" + path;
}

void ReadFamilyIndex() {
    FamilyFileName = DataPath("family.vlm");
    std::string folder = LinuxFolder(DataDirectory);
    if (!folder.empty()) platform::Host->RemoveStaleTemporaries(folder);
    RefreshFamilyIndex();
}

bool WriteFamilyIndex() {
    std::string bytes;
    for (TreeNumber n = 1; n <= MaxTrees; ++n)
        AppendLine(bytes, WithoutControls(FamilyIndex[static_cast<std::size_t>(n)]));
    return WriteBytes(FamilyFileName, bytes) == platform::WriteResult::Written;
}

bool ReadTreeFile(const std::string& path) {
    // The stamp before the read: a change while reading makes it stale, so
    // a save then keeps the other version instead of overwriting it.
    auto stamp = path.empty() ? std::nullopt : platform::Host->StampOf(platform::ResolvePath(path));
    auto lines = ReadLines(path);
    if (!lines) return false;
    LongRecordLines.clear();
    std::size_t count = lines->size();
    // An empty line ends the records, so a save stops there. One with records
    // after it (a damaged file) is read as a free slot: those records are
    // saved again instead of lost.
    auto last = std::find_if(lines->rbegin(), lines->rend(), [](const std::string& l) { return !l.empty(); });
    auto used = static_cast<std::size_t>(lines->rend() - last);
    for (RecordNumber r = 1; r <= RecordCapacity; ++r) {
        auto i = static_cast<std::size_t>(r);
        std::string line = i <= count ? (*lines)[i - 1] : std::string();
        WriteSlot(r, line.empty() && i < used ? std::string(1, FreeRecord) : line);
        if (line.size() > MaxRecordLength) LongRecordLines[r] = line;
    }
    std::size_t kept = std::min(count, static_cast<std::size_t>(RecordCapacity));
    ExtraTreeLines.assign(lines->begin() + static_cast<std::ptrdiff_t>(kept), lines->end());
    TreeVersion = {path, stamp};
    return true;
}

bool LoadTree(TreeNumber tree) {
    std::string name = TreeFileOf(tree);
    if (!ReadTreeFile(name)) return false;
    CurrentTree = tree;
    TreeFileName = name;
    CurrentDescription = FamilyIndex[static_cast<std::size_t>(tree)];
    ModifiedFlag = false;
    return true;
}

SaveOutcome WriteTree(const Waiting& waiting) {
    platform::FileStamp written;
    platform::WriteOptions options;
    options.written = &written;
    if (TreeVersion.path == TreeFileName) options.expected = &TreeVersion.stamp;
    switch (WriteBytes(TreeFileName, TreeBytes(), options)) {
        case platform::WriteResult::Written:
            TreeVersion = {TreeFileName, written};
            ModifiedFlag = false;
            return {};
        case platform::WriteResult::Changed: return SaveAsNewTree(waiting);
        case platform::WriteResult::ReadOnly: return {SaveResult::ReadOnly};
        case platform::WriteResult::Failed: break;
    }
    return {SaveResult::WriteFailed};
}

ChangeFailure StartNewTree(const std::string& description, const Waiting& waiting) {
    // The file and the index line are written before the table is emptied:
    // when either fails, the tree that was current stays so.
    NewTree added = AddTree(Cut(description, DescriptionLength), "\r\n", waiting);
    if (added.failure != ChangeFailure::None) return added.failure;
    for (RecordNumber r = 1; r <= RecordCapacity; ++r) WriteSlot(r, std::string());
    ForgetFileLines();
    MakeCurrent(added);
    return ChangeFailure::None;
}

ChangeFailure DeleteCurrentTree(const Waiting& waiting) {
    // An index that cannot be written keeps the tree listed: its file and
    // the tree in memory stay as they are.
    ChangeFailure failure = RemoveTree(CurrentTree, TreeFileName, waiting);
    if (failure == ChangeFailure::None) {
        ForgetFileLines();
        CloseTree();
    }
    return failure;
}

namespace {

// Writes bytes as "<name>.rescue" in folder (then ".rescue2" up to
// ".rescue9" while those are taken, then a name with the date and time),
// never over another file. The path written, or empty.
std::string WriteRescue(const std::string& folder, const std::string& name, const std::string& bytes) {
    platform::DateTime t = platform::Host->Now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "-%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    for (int n = 1; n <= MaxRescueFiles + 100; ++n) {
        std::string suffix = n == 1 ? std::string()
                             : n <= MaxRescueFiles ? std::to_string(n)
                             : stamp + (n == MaxRescueFiles + 1 ? std::string() : "-" + std::to_string(n - MaxRescueFiles));
        std::string path = platform::ResolvePath(folder + name + RescueSuffix + suffix);
        if (platform::Host->StampOf(path)) continue;
        platform::WriteOptions options;
        options.modeOf = platform::ResolvePath(TreeFileName);
        bool written = platform::Host->WriteFileSafely(path, bytes, options) == platform::WriteResult::Written;
        return written ? path : std::string();
    }
    return {};
}

}  // namespace

std::string RescueTree() {
    if (CurrentTree == 0 || !ModifiedFlag || TreeFileName.empty()) return {};
    std::string bytes = TreeBytes();
    // The tree file's folder may have been renamed or removed meanwhile:
    // then the start-up folder, then the home folder.
    std::string path = platform::ResolvePath(TreeFileName);
    auto slash = path.rfind('/');
    std::string name = path.substr(slash + 1);
    std::vector<std::string> folders = {path.substr(0, slash + 1), platform::Host->StartDirectory()};
    if (const char* home = std::getenv("HOME"); home && *home) folders.push_back(std::string(home) + "/");
    for (const auto& folder : folders)
        if (std::string written = WriteRescue(folder, name, bytes); !written.empty()) return written;
    return {};
}

RetrieveResult OpenTree(TreeNumber chosen) {
    // On a failure the tree that was current stays so, still held. The
    // index is read again once the tree is held: the list may be old, and
    // the tree deleted or imported anew under another description.
    bool again = chosen == CurrentTree;
    Hold hold;
    if (!again && !HoldTree(chosen, hold)) return RetrieveResult::InUse;
    RefreshFamilyIndex();
    if (FamilyIndex[static_cast<std::size_t>(chosen)].empty()) return RetrieveResult::Deleted;
    if (!LoadTree(chosen)) return RetrieveResult::ReadFailed;
    if (!again) CurrentHold = std::move(hold);
    return RetrieveResult::Retrieved;
}

}  // namespace store
