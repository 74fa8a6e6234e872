#include "store/sharing.h"

#include <algorithm>
#include <cctype>

#include "store/family.h"
#include "store/records.h"
#include "ui/text.h"

namespace store {

namespace {

constexpr const char* IndexLockName = ".family.vlm.lock";

std::string TreeName(TreeNumber n) { return "tree" + std::to_string(n) + ".vlm"; }

// ".tree7.vlm.lock": a file of its own, since a safe write replaces the tree
// file (and with it any lock on it).
std::string TreeLockPath(TreeNumber n) { return DataPath("." + TreeName(n) + ".lock"); }

// Waits for the index lock. Without a lock file (a read-only folder) the
// index cannot be written either, and the write reports that.
Hold HoldIndex() {
    int handle = platform::Current->LockFile(DataPath(IndexLockName), true);
    return Hold(handle);
}

// family.vlm as it is on disk, at least 90 lines, every line whole; nothing
// when it exists but cannot be read (writing it would lose what it holds).
std::optional<std::vector<std::string>> IndexLines() {
    std::vector<std::string> lines;
    if (auto read = ReadLines(FamilyFileName))
        lines = std::move(*read);
    else if (FamilyFileName.empty() || platform::Current->StampOf(platform::ResolvePath(FamilyFileName)))
        return std::nullopt;
    if (lines.size() < MaxTrees) lines.resize(MaxTrees);
    return lines;
}

bool WriteIndexLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    return WriteBytes(FamilyFileName, bytes) == platform::WriteResult::Written;
}

void TakeIndex(const std::vector<std::string>& lines) {
    for (std::size_t n = 1; n <= MaxTrees; ++n) FamilyIndex[n] = ui::Cut(lines[n - 1], DescriptionLength);
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// True when a file of tree n in any letter case holds a record (a line that
// is not empty), or cannot be read.
bool HasRecords(const std::vector<std::string>& entries, TreeNumber n) {
    std::string name = TreeName(n);
    for (const auto& entry : entries) {
        if (!SameName(entry, name)) continue;
        auto lines = ReadLines(DataPath(entry));
        if (!lines || std::any_of(lines->begin(), lines->end(), [](const std::string& l) { return !l.empty(); }))
            return true;
    }
    return false;
}

}  // namespace

Hold& Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        Release();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

void Hold::Release() {
    if (handle_ >= 0) platform::UnlockFile(handle_);
    handle_ = -1;
}

std::string DataPath(const std::string& name) {
    std::string folder = LinuxFolder(DataDirectory);
    return folder.empty() ? std::string() : folder + name;
}

std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
    if (path.empty()) return std::nullopt;
    auto bytes = platform::Current->ReadFile(platform::ResolvePath(path));
    if (!bytes) return std::nullopt;
    return platform::SplitLines(*bytes);
}

platform::WriteResult WriteBytes(const std::string& path, const std::string& bytes,
                                 const platform::WriteOptions& options) {
    if (path.empty()) return platform::WriteResult::Failed;
    return platform::Current->WriteFileSafely(platform::ResolvePath(path), bytes, options);
}

bool HoldTree(TreeNumber n, Hold& hold) {
    int handle = platform::Current->LockFile(TreeLockPath(n), false);
    if (handle == platform::LockHeld) return false;
    hold = Hold(handle);
    return true;
}

NewTree AddTree(const std::string& description, const std::string& bytes, const std::string& modeOf) {
    NewTree result;
    Hold index = HoldIndex();
    auto lines = IndexLines();
    if (!lines) {
        result.failure = AddFailure::IndexWrite;
        return result;
    }
    TakeIndex(*lines);
    auto entries = platform::Current->FolderEntries(LinuxFolder(DataDirectory));
    for (TreeNumber n = 1; n <= MaxTrees; ++n) {
        auto i = static_cast<std::size_t>(n - 1);
        Hold tree;
        if (!(*lines)[i].empty() || HasRecords(entries, n) || !HoldTree(n, tree)) continue;
        std::string file = DataPath(TreeName(n));
        platform::WriteOptions options;
        options.written = &result.stamp;
        options.modeOf = modeOf;
        if (WriteBytes(file, bytes, options) != platform::WriteResult::Written) {
            result.failure = AddFailure::TreeWrite;
            return result;
        }
        (*lines)[i] = WithoutControls(description);
        if (!WriteIndexLines(*lines)) {
            platform::Current->RemoveFile(platform::ResolvePath(file));
            result.failure = AddFailure::IndexWrite;
            return result;
        }
        TakeIndex(*lines);
        result.number = n;
        result.hold = std::move(tree);
        return result;
    }
    result.failure = AddFailure::Full;
    return result;
}

bool RemoveTree(TreeNumber n, const std::string& treeFile) {
    Hold index = HoldIndex();
    auto lines = IndexLines();
    if (!lines) return false;
    (*lines)[static_cast<std::size_t>(n - 1)].clear();
    if (!WriteIndexLines(*lines)) return false;
    TakeIndex(*lines);
    if (!treeFile.empty()) platform::Current->RemoveFile(platform::ResolvePath(treeFile));
    return true;
}

void RefreshFamilyIndex() {
    for (auto& entry : FamilyIndex) entry.clear();
    auto lines = ReadLines(FamilyFileName);
    if (!lines) return;  // no index yet: every number is free
    lines->resize(std::max<std::size_t>(lines->size(), MaxTrees));
    TakeIndex(*lines);
}

}  // namespace store
