// One program of the sharing stress test: the whole program on the headless
// platform in a shared folder, driven by random main-menu actions (create,
// change and save, retrieve, delete) until a deadline. Every action that
// succeeded is written to a log, one line each:
//   created DESCRIPTION / saved DESCRIPTION MARK / deleted DESCRIPTION
// "check FOLDER LOG..." then tells whether the folder holds what the logs
// of all programs say: every tree created and not deleted is listed once,
// with every mark ever saved into it.
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "platform/headless.h"
#include "shell/shell.h"
#include "store/family.h"
#include "store/records.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

using Clock = std::chrono::steady_clock;

// The action whose keys were queued last and whose outcome is still to be judged; None before the
// first action and again after each Judge.
enum class Action { None, Create, Save, Retrieve, Delete };

// Works from inside the program's wait for a key: each call of Next first judges the action queued
// before, then queues the keys of one more. The outcome is read from the store's globals, not from
// the screen.
class Driver {
public:
    Driver(platform::Headless& p, std::ostream& log, int seconds, unsigned seed)
        : p_(p), log_(log), deadline_(Clock::now() + std::chrono::seconds(seconds)), random_(seed) {}

    // The platform's hook: the program waits for a key.
    bool Next() {
        // Comes before the deadline test, so that the last action is still logged when time is up.
        Judge();
        if (Clock::now() > deadline_) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Judge has already reset pending_, so the round spent on Esc logs nothing.
        if (ui::ScreenSaveStack.size() > 1) {  // still in the tree list
            p_.PushKey(ui::key::Esc);
            return true;
        }
        // With a tree open, 0-19 deletes, 20-59 saves, 60-74 creates and 75-99 retrieves. With
        // none open the first two cases fall through, so 0-74 creates.
        int roll = static_cast<int>(random_() % 100);
        if (store::CurrentTree != 0 && roll < 20)
            Delete();
        else if (store::CurrentTree != 0 && roll < 60)
            ChangeAndSave();
        else if (roll < 75)
            Create();
        else
            Retrieve();
        return true;
    }

private:
    // Keys for the save question when the tree has unsaved changes: they
    // are given up (they were never logged as saved).
    void Discard() {
        // Pushed only when the question will come; otherwise the N would be taken by the next
        // input, in Create the description.
        if (store::ModifiedFlag) p_.PushKey('N');
    }

    void Create() {
        before_ = store::CurrentTree;
        // The process id keeps programs running side by side apart, the counter the trees of one
        // program: process 412 at count 3 gives S412-3. There is no space in it, because Check
        // reads it as one word.
        description_ = "S" + std::to_string(::getpid()) + "-" + std::to_string(++count_);
        p_.PushKey('C');
        Discard();
        for (char c : description_) p_.PushKey(static_cast<std::uint8_t>(c));
        p_.PushKey(ui::key::Enter);
        pending_ = Action::Create;
    }

    void ChangeAndSave() {
        // Looks for the first free slot, from 1 up to but not including RecordCapacity; a full
        // tree is deleted instead.
        store::RecordNumber r = 1;
        while (r < store::RecordCapacity && store::SlotKind(r) != '\0') ++r;
        if (r >= store::RecordCapacity) return Delete();
        mark_ = "M" + std::to_string(::getpid()) + "x" + std::to_string(++count_);
        const std::string sep(1, store::FieldSeparator);
        store::WriteSlot(r, "1" + mark_ + sep + sep + "Ann" + sep + sep + "F" + std::string(22, store::FieldSeparator));
        // The slot was written directly, so the flag is set by hand. Judge takes a cleared flag as
        // proof of the save.
        store::ModifiedFlag = true;
        before_ = store::CurrentTree;
        description_ = store::FamilyIndex[static_cast<std::size_t>(before_)];
        p_.PushKey('S');
        pending_ = Action::Save;
    }

    void Retrieve() {
        store::RefreshFamilyIndex();
        std::vector<int> listed;
        for (int n = 1; n <= store::MaxTrees; ++n)
            if (!store::FamilyIndex[static_cast<std::size_t>(n)].empty()) listed.push_back(n);
        if (listed.empty()) return Create();
        // The list is not empty here, so the remainder is defined.
        target_ = listed[random_() % listed.size()];
        description_ = store::FamilyIndex[static_cast<std::size_t>(target_)];
        p_.PushKey('R');
        Discard();
        p_.PushExtended(ui::key::Home);
        // Steps count tree numbers, not entries of listed: with trees 1 and 4 in use, target 4
        // takes three Downs, passing the empty 2 and 3.
        for (int i = 1; i < target_; ++i) p_.PushExtended(ui::key::Down);
        p_.PushKey(ui::key::Enter);
        pending_ = Action::Retrieve;
    }

    // Needs an open tree; both callers have checked for one. The description is taken now because
    // CurrentTree is 0 once the delete has succeeded.
    void Delete() {
        description_ = store::FamilyIndex[static_cast<std::size_t>(store::CurrentTree)];
        p_.PushKey('D');
        p_.PushKey('Y');
        pending_ = Action::Delete;
    }

    // What the last action did, in the log.
    void Judge() {
        const std::string now = store::CurrentTree ? store::FamilyIndex[static_cast<std::size_t>(store::CurrentTree)] : "";
        switch (pending_) {
            case Action::Create:
                // Both must hold: another tree number than before, and the description just typed.
                if (store::CurrentTree != before_ && now == description_) log_ << "created " << now << "\n";
                break;
            case Action::Save:
                // Still modified means the save did not go through, so the mark must not be
                // claimed.
                if (store::ModifiedFlag) break;
                // Check looks for marks only in trees logged as created, so a new number needs its
                // own line.
                if (store::CurrentTree != before_) log_ << "created " << now << "\n";  // saved as a new tree
                log_ << "saved " << now << " " << mark_ << "\n";
                break;
            case Action::Retrieve: break;
            case Action::Delete:
                if (store::CurrentTree == 0) log_ << "deleted " << description_ << "\n";
                break;
            case Action::None: break;
        }
        log_.flush();
        // Keeps one action from being logged twice.
        pending_ = Action::None;
    }

    platform::Headless& p_;
    std::ostream& log_;
    Clock::time_point deadline_;
    std::mt19937 random_;
    Action pending_ = Action::None;
    store::TreeNumber before_ = 0;
    // One counter serves descriptions and marks, so the numbers of either have gaps.
    int target_ = 0, count_ = 0;
    std::string description_, mark_;
};

int RunDriver(const std::string& folder, const std::string& logName, int seconds, unsigned seed) {
    platform::Headless p(folder);
    platform::Use(&p);
    std::ofstream log(logName, std::ios::app);
    Driver driver(p, log, seconds, seed);
    // Holds driver by reference, so driver must outlive the shell's run.
    p.onStarved = [&] { return driver.Next(); };
    try {
        shell::Session session;
        shell::Run(session);
    } catch (const platform::ScriptEnded&) {
    }
    return 0;
}

// The checks over the folder; prints each fault, returns their number.
int Check(const std::string& folder, const std::vector<std::string>& logs) {
    platform::Headless p(folder);
    platform::Use(&p);
    std::set<std::string> created, deleted;
    std::map<std::string, std::vector<std::string>> marks;
    for (const auto& name : logs) {
        std::ifstream in(name);
        std::string kind, description, line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            words >> kind >> description;
            if (kind == "created") created.insert(description);
            if (kind == "deleted") deleted.insert(description);
            std::string mark;
            if (kind == "saved" && words >> mark) marks[description].push_back(mark);
        }
    }
    auto index = platform::SplitLines(p.ReadFile(folder + "family.vlm").value_or(""));
    // A short or missing index is padded with empty lines, so that every number up to MaxTrees can
    // be looked up.
    index.resize(std::max<std::size_t>(index.size(), store::MaxTrees));
    std::map<std::string, int> listed;
    int faults = 0;
    auto fault = [&](const std::string& text) {
        std::cout << "FAULT: " << text << "\n";
        ++faults;
    };
    for (int n = 1; n <= store::MaxTrees; ++n) {
        const std::string& d = index[static_cast<std::size_t>(n - 1)];
        if (d.empty()) continue;
        if (listed.count(d)) fault("\"" + d + "\" is listed twice");
        // For a description listed twice the higher number stays, and the marks are sought in that
        // tree's file.
        listed[d] = n;
        if (!p.ReadFile(folder + "tree" + std::to_string(n) + ".vlm")) fault("tree " + std::to_string(n) + " has no file");
    }
    for (const auto& d : created) {
        // Logs of several programs have no common order, so a deleted line counts wherever it
        // stands.
        bool gone = deleted.count(d) > 0;
        if (gone && listed.count(d)) fault("\"" + d + "\" was deleted but is listed");
        if (gone) continue;
        if (!listed.count(d)) {
            fault("\"" + d + "\" was created but is not listed");
            continue;
        }
        // A missing file reads as empty, so each of its marks is reported lost as well.
        std::string file = p.ReadFile(folder + "tree" + std::to_string(listed[d]) + ".vlm").value_or("");
        for (const auto& mark : marks[d])
            if (file.find(mark) == std::string::npos) fault("\"" + d + "\" lost the saved change " + mark);
    }
    for (const auto& entry : p.FolderEntries(folder))
        if (entry.find(".tmp") != std::string::npos) fault("temporary file left: " + entry);
    std::size_t saves = 0;
    for (const auto& [d, m] : marks) saves += m.size();
    std::cout << created.size() << " trees created, " << deleted.size() << " deleted, " << saves << " saves, "
              << listed.size() << " listed; " << faults << " faults\n";
    return faults;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 5 && args[0] == "run")
        return RunDriver(args[1], args[2], std::stoi(args[3]), static_cast<unsigned>(std::stoul(args[4])));
    // The count is reduced to 0 or 1 because an exit status keeps only its low eight bits: 256
    // faults would look like none.
    if (args.size() >= 3 && args[0] == "check")
        return Check(args[1], std::vector<std::string>(args.begin() + 2, args.end())) == 0 ? 0 : 1;
    std::cerr << "usage: velmora_stress run FOLDER LOG SECONDS SEED | check FOLDER LOG...\n";
    return 2;
}
