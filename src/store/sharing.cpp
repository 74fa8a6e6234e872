#include "store/sharing.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "store/family.h"
#include "store/records.h"
#include "store/text.h"

namespace store {

namespace {

constexpr const char* IndexLockName = ".family.vlm.lock";

std::string TreeName(TreeNumber n) { return "tree" + std::to_string(n) + ".vlm"; }

// ".tree7.vlm.lock": a file of its own, since a safe write replaces the tree
// file (and with it any lock on it).
std::string TreeLockPath(TreeNumber n) { return DataPath("." + TreeName(n) + ".lock"); }

// The index lock. Another program's is waited for, up to IndexWaitSeconds
// and while waiting() says go on; failure says why there is none. Where no
// lock file can be made (a read-only or missing folder) nothing can be
// written either: the change goes on without one, and its write fails.
Hold HoldIndex(const Waiting& waiting, ChangeFailure& failure) {
    std::string path = DataPath(IndexLockName);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(IndexWaitSeconds);
    for (;;) {
        int handle = path.empty() ? platform::LockNotMade : platform::Host->LockFile(path, false);
        if (handle >= 0 || handle == platform::LockNotMade) return Hold(handle);
        if (handle == platform::LockHeld && std::chrono::steady_clock::now() < deadline && (!waiting || waiting())) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        failure = handle == platform::LockHeld ? ChangeFailure::IndexBusy : ChangeFailure::IndexLock;
        return {};
    }
}

// family.vlm as it is on disk, at least 90 lines, every line whole; nothing
// when it exists but cannot be read (writing it would lose what it holds).
std::optional<std::vector<std::string>> IndexLines() {
    std::vector<std::string> lines;
    if (auto read = ReadLines(FamilyFileName))
        lines = std::move(*read);
    else if (FamilyFileName.empty() || platform::Host->StampOf(platform::ResolvePath(FamilyFileName)))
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
    for (std::size_t n = 1; n <= MaxTrees; ++n) FamilyIndex[n] = Cut(lines[n - 1], DescriptionLength);
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

constexpr const char* UnlistedSuffix = ".unlisted";
constexpr int MaxUnlistedFiles = 99;

// Keeps the bytes of an unlisted tree file as "<entry>.unlisted" (or
// ".unlisted2" and on, never over another, with the file's mode) and
// removes the file; its companion goes aside under the same suffix. False,
// with the file left, when that cannot be done.
bool SetAside(const std::string& entry, const std::string& bytes) {
    std::string path = DataPath(entry);
    for (int k = 1; k <= MaxUnlistedFiles; ++k) {
        std::string suffix = UnlistedSuffix + (k == 1 ? std::string() : std::to_string(k));
        std::string aside = path + suffix;
        if (platform::Host->StampOf(platform::ResolvePath(aside))) continue;
        platform::WriteOptions options;
        options.modeOf = platform::ResolvePath(path);
        if (WriteBytes(aside, bytes, options) != platform::WriteResult::Written ||
            !platform::Host->RemoveFile(path))
            return false;
        std::string companion = platform::ResolvePath(CompanionOf(path));
        if (auto kept = platform::Host->ReadFile(companion);
            kept && WriteBytes(CompanionOf(path) + suffix, *kept, options) == platform::WriteResult::Written)
            platform::Host->RemoveFile(companion);
        return true;
    }
    return false;
}

// Makes number n free of unlisted tree files: each file of tree n, in any
// letter case, that holds a record (a line that is not empty) is set aside.
// The caller holds tree n and the index lock, so no other program is writing
// such a file. False when one cannot be read or set aside.
bool ClearUnlisted(const std::vector<std::string>& entries, TreeNumber n) {
    std::string name = TreeName(n);
    for (const auto& entry : entries) {
        if (!SameName(entry, name)) continue;
        auto bytes = platform::Host->ReadFile(DataPath(entry));
        if (!bytes) return false;
        auto lines = platform::SplitLines(*bytes);
        bool records = std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty(); });
        if (records && !SetAside(entry, *bytes)) return false;
    }
    return true;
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

std::string CompanionOf(const std::string& treeFile) {
    if (treeFile.empty()) return {};
    std::string path = treeFile;
    if (path.size() > 4 && SameName(path.substr(path.size() - 4), ".vlm")) path.resize(path.size() - 4);
    return path + ".ged";
}

std::string DataPath(const std::string& name) {
    std::string folder = LinuxFolder(DataDirectory);
    return folder.empty() ? std::string() : folder + name;
}

std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
    if (path.empty()) return std::nullopt;
    auto bytes = platform::Host->ReadFile(platform::ResolvePath(path));
    if (!bytes) return std::nullopt;
    return platform::SplitLines(*bytes);
}

platform::WriteResult WriteBytes(const std::string& path, const std::string& bytes,
                                 const platform::WriteOptions& options) {
    if (path.empty()) return platform::WriteResult::Failed;
    return platform::Host->WriteFileSafely(platform::ResolvePath(path), bytes, options);
}

bool HoldTree(TreeNumber n, Hold& hold) {
    std::string path = TreeLockPath(n);
    int handle = path.empty() ? platform::LockNotMade : platform::Host->LockFile(path, false);
    if (handle != platform::LockNotMade && handle < 0) return false;
    hold = Hold(handle);
    return true;
}

NewTree AddTree(const std::string& description, const std::string& bytes, const Waiting& waiting,
                const std::string& modeOf, const std::string& companion) {
    NewTree result;
    Hold index = HoldIndex(waiting, result.failure);
    if (result.failure != ChangeFailure::None) return result;
    auto lines = IndexLines();
    if (!lines) {
        result.failure = ChangeFailure::IndexWrite;
        return result;
    }
    TakeIndex(*lines);
    auto entries = platform::Host->FolderEntries(LinuxFolder(DataDirectory));
    for (TreeNumber n = 1; n <= MaxTrees; ++n) {
        auto i = static_cast<std::size_t>(n - 1);
        Hold tree;
        if (!(*lines)[i].empty() || !HoldTree(n, tree) || !ClearUnlisted(entries, n)) continue;
        std::string file = DataPath(TreeName(n));
        const std::string companionFile = platform::ResolvePath(CompanionOf(file));
        platform::WriteOptions options;
        options.modeOf = modeOf;
        // The companion first: a tree file never stands with another's.
        bool companionWritten = companion.empty() ? (platform::Host->RemoveFile(companionFile), true)
                                                  : WriteBytes(companionFile, companion, options) ==
                                                        platform::WriteResult::Written;
        options.written = &result.stamp;
        if (!companionWritten || WriteBytes(file, bytes, options) != platform::WriteResult::Written) {
            platform::Host->RemoveFile(companionFile);
            result.failure = ChangeFailure::TreeWrite;
            return result;
        }
        (*lines)[i] = WithoutControls(description);
        if (!WriteIndexLines(*lines)) {
            platform::Host->RemoveFile(platform::ResolvePath(file));
            platform::Host->RemoveFile(companionFile);
            result.failure = ChangeFailure::IndexWrite;
            return result;
        }
        TakeIndex(*lines);
        result.number = n;
        result.hold = std::move(tree);
        return result;
    }
    result.failure = ChangeFailure::Full;
    return result;
}

ChangeFailure RemoveTree(TreeNumber n, const std::string& treeFile, const Waiting& waiting) {
    ChangeFailure failure = ChangeFailure::None;
    Hold index = HoldIndex(waiting, failure);
    if (failure != ChangeFailure::None) return failure;
    auto lines = IndexLines();
    if (!lines) return ChangeFailure::IndexWrite;
    (*lines)[static_cast<std::size_t>(n - 1)].clear();
    if (!WriteIndexLines(*lines)) return ChangeFailure::IndexWrite;
    TakeIndex(*lines);
    if (!treeFile.empty()) {
        platform::Host->RemoveFile(platform::ResolvePath(treeFile));
        platform::Host->RemoveFile(platform::ResolvePath(CompanionOf(treeFile)));
    }
    return ChangeFailure::None;
}

void RefreshFamilyIndex() {
    for (auto& entry : FamilyIndex) entry.clear();
    auto lines = ReadLines(FamilyFileName);
    if (!lines) return;  // no index yet: every number is free
    lines->resize(std::max<std::size_t>(lines->size(), MaxTrees));
    TakeIndex(*lines);
}

}  // namespace store
