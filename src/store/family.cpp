#include "store/family.h"

#include <algorithm>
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

constexpr const char* CancelledMessage = "VLM001  Procedure cancelled!";
constexpr const char* FamilyWriteError = "VLM661  Error writing FAMILY.VLM!";
constexpr const char* TreeWriteError = "VLM662  Error writing TREEnn.VLM!";
constexpr const char* TreeReadError = "VLM663  Error reading TREEnn.VLM!";
constexpr const char* FamilyFull = "VLM664  Not created because FAMILY.VLM is full!";
constexpr const char* NothingToRetrieve = "VLM665  No family trees to retrieve!";
constexpr const char* NoCurrentTree = "VLM666  You must first create/retrieve a family tree!";
constexpr const char* TreeDeleted = "VLM667  Family tree deleted from disk!";
constexpr const char* NotChanged = "VLM669  Not saved - the family tree was not changed!";

constexpr int ListLines = 18;
constexpr int LastPageTop = MaxTrees - ListLines + 1;  // 73

// A path in the data directory, or empty when that names no folder.
std::string DataPath(const std::string& name) {
    std::string folder = LinuxFolder(DataDirectory);
    return folder.empty() ? std::string() : folder + name;
}

// The lines of a file, or nothing when it cannot be read.
std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
    if (path.empty()) return std::nullopt;
    auto bytes = platform::Current->ReadFile(platform::ResolvePath(path));
    if (!bytes) return std::nullopt;
    return platform::SplitLines(*bytes);
}

void AppendLine(std::string& bytes, const std::string& line) {
    bytes += line;
    bytes += "\r\n";
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    return !path.empty() && platform::Current->WriteFileSafely(platform::ResolvePath(path), bytes);
}

// The tree file of the table: slots up to and including the first empty
// one, or all of them followed by the lines kept from a larger table.
std::string TreeBytes() {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(RecordCapacity) * 64);
    bool full = true;
    for (RecordNumber r = 1; r <= RecordCapacity; ++r) {
        AppendLine(bytes, Slot(r));
        if (Slot(r).empty()) {
            full = false;
            break;
        }
    }
    if (full)
        for (const auto& line : ExtraTreeLines) AppendLine(bytes, line);
    return bytes;
}

// Writes the table to TreeFileName.
bool WriteTree() {
    if (!WriteBytes(TreeFileName, TreeBytes())) {
        ui::ShowError(TreeWriteError);
        return false;
    }
    ModifiedFlag = false;
    return true;
}

// The save question before the table is replaced. True when the action may
// go on; false after its message: Esc, or a save that failed (the changes
// would otherwise be lost with the table).
bool SaveFirst() {
    shell::AskSaveTree();
    if (ui::Cancelled) {
        ui::ShowError(CancelledMessage);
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

TreeNumber FirstFreeTree() {
    for (TreeNumber n = 1; n <= MaxTrees; ++n)
        if (FamilyIndex[static_cast<std::size_t>(n)].empty()) return n;
    return 0;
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
    for (auto& entry : FamilyIndex) entry.clear();
    auto lines = ReadLines(FamilyFileName);
    if (!lines) return;  // no index yet: every number is free
    for (std::size_t n = 1; n <= MaxTrees && n <= lines->size(); ++n)
        FamilyIndex[n] = ui::Cut((*lines)[n - 1], DescriptionLength);
}

bool WriteFamilyIndex() {
    std::string bytes;
    for (TreeNumber n = 1; n <= MaxTrees; ++n) AppendLine(bytes, FamilyIndex[static_cast<std::size_t>(n)]);
    if (WriteBytes(FamilyFileName, bytes)) return true;
    ui::ShowError(FamilyWriteError);
    return false;
}

bool ReadTreeFile(const std::string& path) {
    auto lines = ReadLines(path);
    if (!lines) return false;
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
    }
    std::size_t kept = std::min(count, static_cast<std::size_t>(RecordCapacity));
    ExtraTreeLines.assign(lines->begin() + static_cast<std::ptrdiff_t>(kept), lines->end());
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
        TreeNumber n = FirstFreeTree();
        // An empty description would mark the number free again, so the next
        // create would take it and overwrite this tree's file.
        if (ui::Cancelled || ui::EditResult.empty()) {
            ui::ShowError(CancelledMessage);
        } else if (n == 0) {
            ui::ShowError(FamilyFull);
        } else {
            ModifiedFlag = true;
            for (RecordNumber r = 1; r <= RecordCapacity; ++r) WriteSlot(r, std::string());
            ExtraTreeLines.clear();
            TreeFileName = TreeFileOf(n);
            WriteTree();
            FamilyIndex[static_cast<std::size_t>(n)] = ui::Cut(ui::EditResult, DescriptionLength);
            CurrentTree = n;
            WriteFamilyIndex();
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
        FamilyIndex[static_cast<std::size_t>(CurrentTree)].clear();
        bool indexWritten = WriteFamilyIndex();
        if (!TreeFileName.empty()) platform::Current->RemoveFile(platform::ResolvePath(TreeFileName));
        ExtraTreeLines.clear();
        ModifiedFlag = false;
        CurrentTree = 0;
        // A failed index write keeps its message on show.
        if (indexWritten) ui::ShowError(TreeDeleted);
    } else {
        ui::ShowError(CancelledMessage);
    }
    shell::ShowCurrentTree();
}

std::string RescueTree() {
    if (CurrentTree == 0 || !ModifiedFlag || TreeFileName.empty()) return {};
    std::string bytes = TreeBytes();
    // An earlier rescue that was not brought back yet is kept as well.
    for (int n = 1; n <= MaxRescueFiles; ++n) {
        std::string name = TreeFileName + RescueSuffix + (n == 1 ? std::string() : std::to_string(n));
        std::string path = platform::ResolvePath(name);
        if (platform::Current->ReadFile(path) || platform::Current->DirectoryExists(path)) continue;
        return platform::Current->WriteFileSafely(path, bytes) ? path : std::string();
    }
    return {};
}

void RetrieveTree() {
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
        if (chosen == 0)
            ui::ShowError(CancelledMessage);
        else
            LoadTree(chosen);  // on failure the tree that was current stays so
    }
    shell::ShowCurrentTree();
}

}  // namespace store
