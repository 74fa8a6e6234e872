// Shared by the fuzz targets: the whole program run on the headless platform
// in a fresh folder per input, with every file outside that folder out of
// reach, and the checks that a run left the folder sound.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless.h"
#include "store/records.h"

namespace fuzz {

// Stops the fuzzer with a report when a property of a run does not hold.
[[noreturn]] void Fail(const std::string& what);
#define FUZZ_CHECK(condition)                                    \
    do {                                                         \
        if (!(condition)) ::fuzz::Fail("check failed: " #condition); \
    } while (0)

// One key of a script: a plain key code, an extended key's scan code, or a
// step of the clock while the program waits.
struct Key {
    enum Kind : std::uint8_t { Plain, Extended, Clock } kind;
    int value;
};
constexpr Key P(std::uint8_t code) { return {Key::Plain, code}; }
constexpr Key X(std::uint8_t scan) { return {Key::Extended, scan}; }
constexpr Key Seconds(int seconds) { return {Key::Clock, seconds}; }
std::vector<Key> Text(std::string_view text);
std::vector<Key> Repeat(Key key, int times);
// The keys of a, then those of b.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b);

// The headless platform, refusing every file outside the run's folder (a
// data directory typed or read from CONFIG.VLM may name any folder; a fuzz
// run must neither read nor write there).
class Sandbox : public platform::Headless {
public:
    explicit Sandbox(const std::string& folder) : Headless(folder), folder_(folder) {}
    // A report that goes on printing (a damaged tree can make the
    // descendants list as long as the user cares to wait) is cancelled the
    // way a user would: Esc, once 256 KB came out.
    std::uint8_t PrintByte(std::uint8_t byte) override;
    std::optional<std::string> ReadFile(const std::string& path) override;
    // Every safe write, whole or streamed, comes through here.
    platform::WriteResult StreamFileSafely(const std::string& path,
                                           const std::function<bool(const platform::Writer&)>& produce,
                                           const platform::WriteOptions& options = {}) override;
    bool RemoveFile(const std::string& path) override;
    bool DirectoryExists(const std::string& path) override;
    std::optional<platform::FileStamp> StampOf(const std::string& path) override;
    std::vector<std::string> FolderEntries(const std::string& folder) override;
    void RemoveStaleTemporaries(const std::string& folder) override;
    int LockFile(const std::string& path, bool wait) override;

private:
    bool Inside(const std::string& path) const;
    std::string folder_;
};

// One run of the program in a fresh folder, removed afterwards.
class Run {
public:
    Run();
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    const std::string& Folder() const { return folder_; }
    Sandbox& Platform() { return *platform_; }
    void WriteFile(const std::string& name, std::string_view bytes);
    std::optional<std::string> ReadFile(const std::string& name) const;
    std::vector<std::string> Files() const;

    // Keys given to the program all at once, before it starts (so that a
    // printed report's Esc check sees them).
    void Push(const std::vector<Key>& keys);
    // Keys handed over one at a time, each only when the program waits for
    // a key (a printed report then runs to its end).
    void Feed(const std::vector<Key>& keys);

    // The state of a fresh process, with this run's platform the current
    // one: what the program's start-up (or a tool's) finds.
    void Begin();

    // Runs the program from its start-up until it ends; the exit code, or -1
    // when it did not end. When the keys run out the program is led out as a
    // user in a hurry would: Esc, Esc, A (an edit with text needs two Esc,
    // the printer fault prompt an A), some dozens of times. Any other way out
    // (an exception, a crash) is a finding. Can be called again on the same
    // folder: a new start of the program.
    int Program();

    // The checks every run must pass: no temporary file left behind, and
    // every file the program wrote (it differs from what the run put there)
    // in the form the program writes it. capacity is the run's RecordCapacity.
    void CheckFiles(int capacity = store::MaxRecordSlots) const;

private:
    std::string folder_;
    std::unique_ptr<Sandbox> platform_;
    std::vector<std::pair<std::string, std::string>> given_;  // files put in by the run
    std::deque<Key> feed_;
    int leadOut_ = 0;
};

// An index of 90 lines with the given entries (tree number, description).
std::string FamilyFile(std::initializer_list<std::pair<int, std::string>> entries);
// Lines joined with CR LF, each ended.
std::string CrLf(const std::vector<std::string>& lines);
// A small sound tree: a couple with two children, one of them married with a
// child of their own.
std::string SmallTree();

}  // namespace fuzz
