// The tree dialogs of the main menu: retrieve, create, save and delete. The
// store does the work on disk; here are the questions, the list of trees
// and the messages.
#include <algorithm>
#include <string>

#include "shell/shell.h"
#include "store/family.h"
#include "store/text.h"
#include "ui/editor.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace shell {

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

constexpr int ListLines = 18;
constexpr int LastPageTop = store::MaxTrees - ListLines + 1;  // 73

// The wait for another program's index lock, shown on the status line; Esc
// gives it up. Given up by Esc once it returned false.
class IndexWait {
public:
    store::Waiting Callback() {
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

// The message of a failed change of the family index.
void ShowChangeFailure(store::ChangeFailure failure, const IndexWait& wait) {
    using store::ChangeFailure;
    switch (failure) {
        case ChangeFailure::None: break;
        case ChangeFailure::Full: ui::ShowError(FamilyFull); break;
        case ChangeFailure::TreeWrite: ui::ShowError(TreeWriteError); break;
        case ChangeFailure::IndexWrite:
        case ChangeFailure::IndexLock: ui::ShowError(FamilyWriteError); break;
        case ChangeFailure::IndexBusy: ui::ShowError(wait.Stopped() ? ui::CancelledMessage : IndexBusyError); break;
    }
}

// The save question before the table is replaced. True when the action may
// go on; false after its message: Esc, or a save that failed (the changes
// would otherwise be lost with the table).
bool SaveFirst() {
    AskSaveTree();
    if (ui::Cancelled) {
        ui::ShowError(ui::CancelledMessage);
        return false;
    }
    return !(ui::LastKey == 'Y' && store::ModifiedFlag);
}

void ShowTreeList(int top, int sel) {
    for (int j = 0; j < ListLines; ++j) {
        const std::string& description = store::FamilyIndex[static_cast<std::size_t>(top + j)];
        std::string line = description.empty() ? std::string(25, ' ') + "[not used]" + std::string(25, ' ')
                                               : store::PadRight(description, 60);
        ui::WriteAt(4 + j, 11, line, j == sel ? ui::StandardAttr : ui::InverseAttr);
    }
    ui::WriteTag(25, 46, "Rec");
    ui::WriteTag(25, 51, store::RightAligned(top + sel, 3));
}

// The list of the 90 trees; the chosen number, or 0 when it was left with Esc.
store::TreeNumber ChooseTree() {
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
            if (!store::FamilyIndex[static_cast<std::size_t>(top + sel)].empty()) return top + sel;
            ui::Chirp();
        } else if (ui::Cancelled) {
            return 0;
        } else {
            ui::Chirp();
        }
        if (sel < 0) sel = ListLines - 1, top -= ListLines;
        if (sel >= ListLines) sel = 0, top += ListLines;
        if (top < 1) top = LastPageTop;
        if (top > store::MaxTrees) top = 1;
    }
}

}  // namespace

void SaveTree() {
    if (store::CurrentTree == 0) {
        ui::ShowError(NoCurrentTree);
        return;
    }
    if (!store::ModifiedFlag) {
        ui::ShowError(NotChanged);
        return;
    }
    IndexWait wait;
    store::SaveOutcome saved = store::WriteTree(wait.Callback());
    switch (saved.result) {
        case store::SaveResult::Saved: break;
        case store::SaveResult::SavedAsNew: ui::ShowError(SavedAsNew + std::to_string(saved.newTree) + "!"); break;
        case store::SaveResult::ReadOnly: ui::ShowError(TreeReadOnly); break;
        case store::SaveResult::WriteFailed: ui::ShowError(TreeWriteError); break;
        case store::SaveResult::NewTreeFailed: ShowChangeFailure(saved.failure, wait); break;
    }
}

void CreateTree() {
    if (SaveFirst()) {
        ui::BoxStyle = 'S';
        ui::DrawBox(18, 18, 3, 46, ui::InverseAttr);
        ui::WriteAt(19, 20, "Enter a description of the new family tree", ui::InverseAttr);
        ui::EditLine(21, 11, "", 61, static_cast<int>(store::DescriptionLength), ui::HighlightAttr,
                     ui::StandardAttr);
        // An empty description would mark the number free again, so the next
        // create would take it and overwrite this tree's file.
        if (ui::Cancelled || ui::EditResult.empty()) {
            ui::ShowError(ui::CancelledMessage);
        } else {
            IndexWait wait;
            ShowChangeFailure(store::StartNewTree(ui::EditResult, wait.Callback()), wait);
        }
    }
    ShowCurrentTree();
}

void DeleteTree() {
    if (store::CurrentTree == 0) {
        ui::ShowError(NoCurrentTree);
        return;
    }
    ui::BoxStyle = 'D';
    ui::DrawBox(18, 14, 3, 54, ui::InverseAttr);
    ui::WriteAt(19, 16, "Delete the current family tree from disk (Y/N)?", ui::InverseAttr);
    ui::AskYesNo(19, 65, static_cast<std::uint8_t>(ui::InverseAttr + 8), ui::InverseAttr);
    if (ui::LastKey == 'Y') {
        IndexWait wait;
        store::ChangeFailure failure = store::DeleteCurrentTree(wait.Callback());
        if (failure == store::ChangeFailure::None)
            ui::ShowError(TreeDeleted);
        else
            ShowChangeFailure(failure, wait);
    } else {
        ui::ShowError(ui::CancelledMessage);
    }
    ShowCurrentTree();
}

void RetrieveTree() {
    store::ReadFamilyIndex();  // the list shows the trees on disk now
    if (store::CurrentTree == 0 && std::all_of(store::FamilyIndex.begin() + 1, store::FamilyIndex.end(),
                                               [](const std::string& d) { return d.empty(); })) {
        ui::ShowError(NothingToRetrieve);
        return;
    }
    if (SaveFirst()) {
        ui::PushScreen();
        ui::BoxStyle = 'B';
        ui::DrawBox(3, 9, 20, 64, ui::InverseAttr);
        ui::WriteAt(17, 7, std::string(2, '\xB0'), ui::ShadeAttr());
        ui::WriteAt(18, 7, std::string(2, '\xB0'), ui::ShadeAttr());
        store::TreeNumber chosen = ChooseTree();
        ui::PopScreen();
        if (chosen == 0) {
            ui::ShowError(ui::CancelledMessage);
        } else {
            switch (store::OpenTree(chosen)) {
                case store::RetrieveResult::Retrieved: break;
                case store::RetrieveResult::InUse: ui::ShowError(TreeInUse); break;
                case store::RetrieveResult::Deleted: ui::ShowError(TreeDeleted); break;
                case store::RetrieveResult::ReadFailed: ui::ShowError(TreeReadError); break;
            }
        }
    }
    ShowCurrentTree();
}

}  // namespace shell
