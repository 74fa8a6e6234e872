#include "store/family.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/platform.h"
#include "shell/shell.h"
#include "store/records.h"
#include "ui/editor.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/text.h"

namespace store {

namespace {

constexpr const char* FamilyWriteError = "VLM661  Error writing FAMILY.VLM!";
constexpr const char* TreeWriteError = "VLM662  Error writing TREEnn.VLM!";
constexpr const char* TreeReadError = "VLM663  Error reading TREEnn.VLM!";
constexpr const char* FamilyFull = "VLM664  Not created because FAMILY.VLM is full!";
constexpr const char* NothingToRetrieve = "VLM665  No family trees to retrieve!";
constexpr const char* NoCurrentTree = "VLM666  You must first create/retrieve a family tree!";
constexpr const char* TreeDeleted = "VLM667  Family tree deleted from disk!";
constexpr const char* NotChanged = "VLM669  Not saved - the family tree was not changed!";
constexpr const char* TreeInUse = "VLM668  Family tree in use by another program!";
constexpr const char* TreeReadOnly = "VLM675  Not saved - TREEnn.VLM is read-only!";
// VLM670 ends with the number of the new tree and "!".
constexpr const char* SavedAsNew = "VLM670  Changed on disk - saved as new tree ";
// While another program holds FAMILY.VLM, and when it held it all through
// the wait.
constexpr const char* IndexWaitNotice = "FAMILY.VLM in use - waiting (Esc stops)";
constexpr const char* IndexBusyError = "FAMILY.VLM in use by another program!";
// What a copy saved as a new tree adds to the description.
constexpr const char* CopyMark = " (copy)";

constexpr int ListLines = 18;
constexpr int LastPageTop = MaxTrees - ListLines + 1;  // 73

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

// The wait for another program's index lock, shown on the status line; Esc
// gives it up. Given up by Esc once it returned false.
class IndexWait {
public:
    Waiting Callback() {
        return [this] {
            if (!shown_) {
                ui::ShowError(IndexWaitNotice);
                shown_ = true;
            }
            stopped_ = ui::PollEscape();
            return !stopped_;
        };
    }
    bool Stopped() const { return stopped_; }

private:
    bool shown_ = false, stopped_ = false;
};

// The message of a failed AddTree or RemoveTree.
void ShowChangeFailure(ChangeFailure failure, const IndexWait& wait) {
    switch (failure) {
        case ChangeFailure::None: break;
        case ChangeFailure::Full: ui::ShowError(FamilyFull); break;
        case ChangeFailure::TreeWrite: ui::ShowError(TreeWriteError); break;
        case ChangeFailure::IndexWrite:
        case ChangeFailure::IndexLock: ui::ShowError(FamilyWriteError); break;
        case ChangeFailure::IndexBusy: ui::ShowError(wait.Stopped() ? ui::CancelledMessage : IndexBusyError); break;
    }
}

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
void SaveAsNewTree() {
    RefreshFamilyIndex();
    std::string description = FamilyIndex[static_cast<std::size_t>(CurrentTree)];
    if (description.empty()) description = CurrentDescription;
    description = ui::Cut(description, DescriptionLength - std::string(CopyMark).size()) + CopyMark;
    IndexWait wait;
    NewTree added = AddTree(description, TreeBytes(), wait.Callback(), platform::ResolvePath(TreeFileName));
    if (added.failure != ChangeFailure::None) {
        ShowChangeFailure(added.failure, wait);
        return;
    }
    MakeCurrent(added);
    ui::ShowError(SavedAsNew + std::to_string(added.number) + "!");
}

// Writes the table to TreeFileName. A file that is no longer the version
// the table came from (an editor wrote it) is not overwritten: the table is
// saved as a new tree instead. The version is checked once the new file is
// whole on disk, right before it replaces the old one, while the tree is
// held. A TreeFileName set without a read (a tool writing a folder of its
// own) has no version to keep.
void WriteTree() {
    platform::FileStamp written;
    platform::WriteOptions options;
    options.written = &written;
    if (TreeVersion.path == TreeFileName) options.expected = &TreeVersion.stamp;
    switch (WriteBytes(TreeFileName, TreeBytes(), options)) {
        case platform::WriteResult::Written:
            TreeVersion = {TreeFileName, written};
            ModifiedFlag = false;
            break;
        case platform::WriteResult::Changed: SaveAsNewTree(); break;
        case platform::WriteResult::ReadOnly: ui::ShowError(TreeReadOnly); break;
        case platform::WriteResult::Failed: ui::ShowError(TreeWriteError); break;
    }
}

// The save question before the table is replaced. True when the action may
// go on; false after its message: Esc, or a save that failed (the changes
// would otherwise be lost with the table).
bool SaveFirst() {
    shell::AskSaveTree();
    if (ui::Cancelled) {
        ui::ShowError(ui::CancelledMessage);
        return false;
    }
    return !(ui::LastKey == 'Y' && ModifiedFlag);
}

void ShowTreeList(int top, int sel) {
    for (int j = 0; j < ListLines; ++j) {
        const std::string& description = FamilyIndex[static_cast<std::size_t>(top + j)];
        std::string line = description.empty() ? std::string(25, ' ') + "[not used]" + std::string(25, ' ')
                                               : ui::PadRight(description, 60);
        ui::WriteAt(4 + j, 11, line, j == sel ? ui::StandardAttr : ui::InverseAttr);
    }
    ui::WriteTag(25, 46, "Rec");
    ui::WriteTag(25, 51, ui::RightAligned(top + sel, 3));
}

// The list of the 90 trees; the chosen number, or 0 when it was left with Esc.
TreeNumber ChooseTree() {
    using namespace ui::key;
    int top = 1, sel = 0;
    for (;;) {
        ShowTreeList(top, sel);
        ui::WaitKey();
        std::uint8_t k = ui::LastKey;
        if (ui::IsExtendedKey) {
            switch (k) {
                case Up: --sel; break;
                case Down: ++sel; break;
                case PgUp: top -= ListLines; break;
                case PgDn: top += ListLines; break;
                case Home: top = 1, sel = 0; break;
                case End: top = LastPageTop, sel = ListLines - 1; break;
                default: ui::Chirp(); break;
            }
        } else if (k == Backspace) {
            --sel;
        } else if (k == Space) {
            ++sel;
        } else if (k == Enter) {
            if (!FamilyIndex[static_cast<std::size_t>(top + sel)].empty()) return top + sel;
            ui::Chirp();
        } else if (ui::Cancelled) {
            return 0;
        } else {
            ui::Chirp();
        }
        if (sel < 0) sel = ListLines - 1, top -= ListLines;
        if (sel >= ListLines) sel = 0, top += ListLines;
        if (top < 1) top = LastPageTop;
        if (top > MaxTrees) top = 1;
    }
}

}  // namespace

std::string TreeFileOf(TreeNumber tree) {
    return DataPath("tree" + ui::IntToText(static_cast<std::int16_t>(tree)) + ".vlm");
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
    if (path.empty() || path[0] != '/') path = platform::Current->StartDirectory() + path;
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
    if (!folder.empty()) platform::Current->RemoveStaleTemporaries(folder);
    RefreshFamilyIndex();
}

bool WriteFamilyIndex() {
    std::string bytes;
    for (TreeNumber n = 1; n <= MaxTrees; ++n)
        AppendLine(bytes, WithoutControls(FamilyIndex[static_cast<std::size_t>(n)]));
    if (WriteBytes(FamilyFileName, bytes) == platform::WriteResult::Written) return true;
    ui::ShowError(FamilyWriteError);
    return false;
}

bool ReadTreeFile(const std::string& path) {
    // The stamp before the read: a change while reading makes it stale, so
    // a save then keeps the other version instead of overwriting it.
    auto stamp = path.empty() ? std::nullopt : platform::Current->StampOf(platform::ResolvePath(path));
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
    if (!ReadTreeFile(name)) {
        ui::ShowError(TreeReadError);
        return false;
    }
    CurrentTree = tree;
    TreeFileName = name;
    CurrentDescription = FamilyIndex[static_cast<std::size_t>(tree)];
    ModifiedFlag = false;
    return true;
}

void SaveTree() {
    if (CurrentTree == 0) {
        ui::ShowError(NoCurrentTree);
        return;
    }
    if (!ModifiedFlag) {
        ui::ShowError(NotChanged);
        return;
    }
    WriteTree();
}

void CreateTree() {
    if (SaveFirst()) {
        ui::BoxStyle = 'S';
        ui::DrawBox(18, 18, 3, 46, ui::InverseAttr);
        ui::WriteAt(19, 20, "Enter a description of the new family tree", ui::InverseAttr);
        ui::EditLine(21, 11, "", 61, static_cast<int>(DescriptionLength), ui::HighlightAttr, ui::StandardAttr);
        // An empty description would mark the number free again, so the next
        // create would take it and overwrite this tree's file.
        if (ui::Cancelled || ui::EditResult.empty()) {
            ui::ShowError(ui::CancelledMessage);
        } else {
            // The file and the index line are written before the table is
            // emptied: when either fails, the tree that was current stays so.
            IndexWait wait;
            NewTree added = AddTree(ui::Cut(ui::EditResult, DescriptionLength), "\r\n", wait.Callback());
            if (added.failure != ChangeFailure::None) {
                ShowChangeFailure(added.failure, wait);
            } else {
                for (RecordNumber r = 1; r <= RecordCapacity; ++r) WriteSlot(r, std::string());
                ForgetFileLines();
                MakeCurrent(added);
            }
        }
    }
    shell::ShowCurrentTree();
}

void DeleteTree() {
    if (CurrentTree == 0) {
        ui::ShowError(NoCurrentTree);
        return;
    }
    ui::BoxStyle = 'D';
    ui::DrawBox(18, 14, 3, 54, ui::InverseAttr);
    ui::WriteAt(19, 16, "Delete the current family tree from disk (Y/N)?", ui::InverseAttr);
    ui::AskYesNo(19, 65, static_cast<std::uint8_t>(ui::InverseAttr + 8), ui::InverseAttr);
    if (ui::LastKey == 'Y') {
        // An index that cannot be written keeps the tree listed: its file
        // and the tree in memory stay as they are.
        IndexWait wait;
        ChangeFailure failure = RemoveTree(CurrentTree, TreeFileName, wait.Callback());
        if (failure == ChangeFailure::None) {
            ForgetFileLines();
            CloseTree();
            ui::ShowError(TreeDeleted);
        } else {
            ShowChangeFailure(failure, wait);
        }
    } else {
        ui::ShowError(ui::CancelledMessage);
    }
    shell::ShowCurrentTree();
}

namespace {

// Writes bytes as "<name>.rescue" in folder (then ".rescue2" up to
// ".rescue9" while those are taken, then a name with the date and time),
// never over another file. The path written, or empty.
std::string WriteRescue(const std::string& folder, const std::string& name, const std::string& bytes) {
    platform::DateTime t = platform::Current->Now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "-%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    for (int n = 1; n <= MaxRescueFiles + 100; ++n) {
        std::string suffix = n == 1 ? std::string()
                             : n <= MaxRescueFiles ? std::to_string(n)
                             : stamp + (n == MaxRescueFiles + 1 ? std::string() : "-" + std::to_string(n - MaxRescueFiles));
        std::string path = platform::ResolvePath(folder + name + RescueSuffix + suffix);
        if (platform::Current->StampOf(path)) continue;
        platform::WriteOptions options;
        options.modeOf = platform::ResolvePath(TreeFileName);
        bool written = platform::Current->WriteFileSafely(path, bytes, options) == platform::WriteResult::Written;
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
    std::vector<std::string> folders = {path.substr(0, slash + 1), platform::Current->StartDirectory()};
    if (const char* home = std::getenv("HOME"); home && *home) folders.push_back(std::string(home) + "/");
    for (const auto& folder : folders)
        if (std::string written = WriteRescue(folder, name, bytes); !written.empty()) return written;
    return {};
}

void RetrieveTree() {
    ReadFamilyIndex();  // the list shows the trees on disk now
    if (CurrentTree == 0 &&
        std::all_of(FamilyIndex.begin() + 1, FamilyIndex.end(), [](const std::string& d) { return d.empty(); })) {
        ui::ShowError(NothingToRetrieve);
        return;
    }
    if (SaveFirst()) {
        ui::PushScreen();
        ui::BoxStyle = 'B';
        ui::DrawBox(3, 9, 20, 64, ui::InverseAttr);
        ui::WriteAt(17, 7, std::string(2, '\xB0'), ui::ShadeAttr());
        ui::WriteAt(18, 7, std::string(2, '\xB0'), ui::ShadeAttr());
        TreeNumber chosen = ChooseTree();
        ui::PopScreen();
        // On a failure the tree that was current stays so, still held. The
        // index is read again once the tree is held: the list may be old,
        // and the tree deleted or imported anew under another description.
        if (chosen == 0) {
            ui::ShowError(ui::CancelledMessage);
        } else {
            bool again = chosen == CurrentTree;
            Hold hold;
            if (!again && !HoldTree(chosen, hold)) {
                ui::ShowError(TreeInUse);
            } else {
                RefreshFamilyIndex();
                if (FamilyIndex[static_cast<std::size_t>(chosen)].empty())
                    ui::ShowError(TreeDeleted);
                else if (LoadTree(chosen) && !again)
                    CurrentHold = std::move(hold);
            }
        }
    }
    shell::ShowCurrentTree();
}

}  // namespace store
