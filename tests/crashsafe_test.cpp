// Saves that are interrupted: a process saving a full tree killed at random
// moments, a disk that fills up, a file size limit. The tree file is always
// the old one or the new one, whole; the temporary file a killed save leaves
// is never read as a tree and is cleared by the next save.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "harness/disk.h"
#include "harness/scenario.h"
#include "harness/tree.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "store/family.h"
#include "store/records.h"
#include "ui/screen.h"

namespace {

using test::DeadPid;
using test::Temporaries;

namespace fs = std::filesystem;

// The lines of a full table (every slot a person, about 100 bytes each), in
// one of two versions that differ in every line.
std::vector<std::string> FullTree(const std::string& version) {
    std::vector<std::string> lines;
    for (int r = 1; r <= store::MaxRecordSlots; ++r)
        lines.push_back(test::Record('1', {version + std::to_string(r), "", "Person", "", "M",
                                           "1 January 1900, " + version + " Street 12", "", "A comment of some length"}) +
                        std::string(19, store::FieldSeparator));
    return lines;
}

// The tree file of a full table: each slot's line, with no closing empty line.
std::string FileOf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    return bytes;
}

const std::vector<std::string> Old = FullTree("Old");
const std::vector<std::string> New = FullTree("New");
const std::string OldFile = FileOf(Old);
const std::string NewFile = FileOf(New);

void Fill(const std::vector<std::string>& lines) {
    for (int r = 1; r <= store::RecordCapacity; ++r) store::WriteSlot(r, lines[static_cast<std::size_t>(r - 1)]);
}

// Makes tree 1 of folder current with the given table, as a retrieve would.
void MakeCurrent(const std::string& folder, const std::vector<std::string>& lines) {
    store::AllocateRecordTable();
    ASSERT_EQ(store::RecordCapacity, store::MaxRecordSlots);
    Fill(lines);
    store::CurrentTree = 1;
    store::TreeFileName = folder + "tree1.vlm";
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A child that saves the table again and again, the two versions in turn,
// as the main menu's save does. It writes a byte to its pipe as it begins
// each save.
struct Saver {
    pid_t pid = -1;
    int pipe = -1;
};

Saver StartSaver(const std::string& folder) {
    int ends[2];
    if (pipe(ends) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        MakeCurrent(folder, New);
        for (int i = 0;; ++i) {
            Fill(i % 2 == 0 ? New : Old);
            store::ModifiedFlag = true;
            if (write(ends[1], "s", 1) != 1) _exit(1);
            shell::SaveTree();
        }
    }
    close(ends[1]);
    return {pid, ends[0]};
}

// Waits until the saver has begun `saves` saves, then a moment more, and
// kills it.
void KillDuringSave(const Saver& saver, int saves, int microseconds) {
    char c;
    for (int i = 0; i < saves; ++i) EXPECT_EQ(read(saver.pipe, &c, 1), 1);
    usleep(static_cast<useconds_t>(microseconds));
    kill(saver.pid, SIGKILL);
    waitpid(saver.pid, nullptr, 0);
    close(saver.pipe);
}

// Kills `kills` savers at random moments in folder and checks the tree file
// after each. Returns how many kills left a temporary file behind.
int KillSavers(const std::string& folder, int kills) {
    std::mt19937 random(20260113);
    std::uniform_int_distribution<int> saves(1, 3), pause(0, 3000);
    int interrupted = 0;
    for (int k = 0; k < kills; ++k) {
        Saver saver = StartSaver(folder);
        EXPECT_GT(saver.pid, 0);
        if (saver.pid <= 0) break;
        KillDuringSave(saver, saves(random), pause(random));
        std::string file = Read(folder + "tree1.vlm");
        EXPECT_TRUE(file == OldFile || file == NewFile) << "after kill " << k << " the file has " << file.size()
                                                        << " bytes";
        if (!Temporaries(folder).empty()) ++interrupted;
        // A saver clears what the one before it left as it begins to save,
        // so no more than its own is ever there.
        EXPECT_LE(Temporaries(folder).size(), 1u) << "after kill " << k;
        if (::testing::Test::HasFailure()) break;
    }
    return interrupted;
}

class CrashSafety : public ::testing::Test {
protected:
    test::Scenario s;
    std::string folder = s.Dir();

    void SetUp() override {
        ui::ScreenStartup();
        store::DataDirectory.clear();
    }
    void TearDown() override {
        store::ReleaseRecordTable();
        store::CurrentTree = 0;
        store::ModifiedFlag = false;
    }

    // The program started on folder with tree 1 in its index, keys given.
    void Start(const std::string& keys) {
        s.WriteFile("family.vlm", test::Scenario::CrLf({"Kept"}));
        s.Keys(keys).Run();
    }
};

TEST_F(CrashSafety, AKilledSaveLeavesTheOldTreeOrTheNewOneWhole) {
    Write(folder + "tree1.vlm", OldFile);
    int interrupted = KillSavers(folder, 500);
    // Kills landed inside saves, not only between them.
    EXPECT_GT(interrupted, 0);

    // The program reads the whole tree, whichever it is, and never the
    // temporary file beside it.
    std::string file = Read(folder + "tree1.vlm");
    std::string version = file == NewFile ? "New" : "Old";
    Start("R Enter W");
    EXPECT_EQ(s.Message(), "");
    EXPECT_EQ(store::Slot(store::MaxRecordSlots), FullTree(version).back());
    EXPECT_TRUE(s.Shows(5, 8, std::string(10, ' ') + "Person " + version + "1"));

    // The next save leaves no temporary file.
    ASSERT_EQ(platform::Current->WriteFileSafely(folder + "tree1.vlm", OldFile), platform::WriteResult::Written);
    EXPECT_TRUE(Temporaries(folder).empty());
}

TEST_F(CrashSafety, ATemporaryFileIsNeverReadAsTheTree) {
    // A killed first save of a new tree: only the temporary file exists.
    std::string temp = platform::TemporaryName("tree1.vlm", DeadPid());
    Write(folder + temp, NewFile);
    Start("R Enter");
    EXPECT_EQ(s.Message(), "VLM663  Error reading TREEnn.VLM!");
    EXPECT_EQ(store::CurrentTree, 0);

    // Beside an old tree: the old tree is read.
    Write(folder + "tree1.vlm", OldFile);
    s.Keys("R Enter").Run();
    EXPECT_EQ(s.Message(), "");
    EXPECT_EQ(store::Slot(1), Old.front());
}

TEST_F(CrashSafety, TheNextSaveRemovesTemporaryFilesOfEndedProcessesOnly) {
    pid_t dead = DeadPid();
    std::string stale = platform::TemporaryName("tree1.vlm", dead);
    // Another instance still writing; names of the user's own that merely
    // look alike, however old; a link named like a temporary file.
    const std::vector<std::string> kept = {platform::TemporaryName("tree1.vlm", getppid()),
                                           ".notes.tmp2024",
                                           ".tree1.vlm.tmp" + std::to_string(dead),
                                           ".tree1.vlm.velmora-" + std::to_string(dead) + ".tmp",
                                           stale.substr(1),
                                           stale + "~"};
    for (const auto& name : kept) Write(folder + name, "x");
    const std::string link = platform::TemporaryName("tree2.vlm", dead);
    fs::create_symlink("tree1.vlm", folder + link);
    Write(folder + stale, "partial");
    ASSERT_EQ(platform::Current->WriteFileSafely(folder + "tree1.vlm", "whole\r\n"), platform::WriteResult::Written);
    EXPECT_FALSE(fs::exists(folder + stale));
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(folder + name)) << name;
    EXPECT_TRUE(fs::is_symlink(folder + link));
    EXPECT_EQ(Read(folder + "tree1.vlm"), "whole\r\n");

    // The same for a name without a folder: the current directory.
    fs::path was = fs::current_path();
    fs::current_path(folder);
    stale = platform::TemporaryName("family.vlm", dead);
    Write(stale, "partial");
    EXPECT_EQ(platform::Current->WriteFileSafely("tree1.vlm", "again\r\n"), platform::WriteResult::Written);
    fs::current_path(was);
    EXPECT_FALSE(fs::exists(folder + stale));
    EXPECT_EQ(Read(folder + "tree1.vlm"), "again\r\n");
}

// A file made while it is written: small pieces gathered and large ones
// passed on arrive whole and in order; a maker that gives up part way keeps
// the old file, and no temporary file stays.
TEST_F(CrashSafety, AStreamedWriteIsWholeOrNotMadeAtAll) {
    std::string path = folder + "chart.svg";
    Write(path, OldFile);
    std::string made;
    auto make = [&made](const platform::Writer& write) {
        for (std::size_t size : {1, 70000, 3, 65535, 2, 65536, 200000, 5}) {
            std::string piece(size, static_cast<char>('a' + made.size() % 26));
            made += piece;
            if (!write(piece)) return false;
        }
        return true;
    };
    ASSERT_EQ(platform::Current->StreamFileSafely(path, make), platform::WriteResult::Written);
    EXPECT_EQ(Read(path), made);
    auto givesUp = [](const platform::Writer& write) {
        write("partial");
        return false;
    };
    EXPECT_EQ(platform::Current->StreamFileSafely(path, givesUp), platform::WriteResult::Failed);
    EXPECT_EQ(Read(path), made);
    EXPECT_TRUE(Temporaries(folder).empty());
}

// A write that fails half-way (the file size limit stops it) keeps the old
// file and leaves no temporary file; the program keeps the changes.
TEST_F(CrashSafety, ASaveCutShortByTheFileSizeLimitKeepsTheOldTree) {
    Write(folder + "tree1.vlm", OldFile);
    pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{NewFile.size() / 2, NewFile.size() / 2};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
        MakeCurrent(folder, New);
        store::ModifiedFlag = true;
        shell::SaveTree();
        bool reported = ui::ScreenText(25, 2, 33) == "VLM662  Error writing TREEnn.VLM!";
        _exit(store::ModifiedFlag && reported ? 0 : 11);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no limit; 11: the failed save was not reported or lost the changes";
    EXPECT_EQ(Read(folder + "tree1.vlm"), OldFile);
    EXPECT_TRUE(Temporaries(folder).empty());
}

// A small file system of its own, where the machine lets the test mount one.
class FullDisk : public CrashSafety {
protected:
    std::string disk = folder + "disk/";
    // Room for the tree, a second copy and a little: the space a save needs
    // while the old file still stands.
    test::SmallDisk small{disk, OldFile.size() * 23 / 10};

    void SetUp() override {
        CrashSafety::SetUp();
        if (!small.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
        Write(disk + "tree1.vlm", OldFile);
        // The program's data directory is the small disk.
        std::string dos = disk;
        std::replace(dos.begin(), dos.end(), '/', '\\');
        s.WriteFile("CONFIG.VLM", test::Scenario::CrLf({"", "C:" + dos, "00"}));
        s.WriteFile("family.vlm", test::Scenario::CrLf({"Kept"}));
        Write(disk + "family.vlm", test::Scenario::CrLf({"Kept"}));
    }

    // Takes all the room left on the disk.
    void FillDisk() { small.Fill(); }
};

TEST_F(FullDisk, KilledSavesOnASmallDiskLeaveAWholeTree) {
    // Each stale temporary file takes room that the next save needs.
    int interrupted = KillSavers(disk, 100);
    EXPECT_GT(interrupted, 0);
}

TEST_F(FullDisk, AStaleTemporaryFileMakesNoRoomShortage) {
    // A save killed just before its rename: a whole copy, the disk nearly full.
    Write(disk + platform::TemporaryName("tree1.vlm", DeadPid()), NewFile);
    MakeCurrent(disk, New);
    store::ModifiedFlag = true;
    shell::SaveTree();
    EXPECT_FALSE(store::ModifiedFlag);
    EXPECT_EQ(Read(disk + "tree1.vlm"), NewFile);
    EXPECT_TRUE(Temporaries(disk).empty());
}

TEST_F(FullDisk, ASaveOnAFullDiskFailsWithTheOldTreeWholeAndSucceedsWhenThereIsRoom) {
    s.Keys("R Enter").Run();
    ASSERT_EQ(store::Slot(1), Old.front());
    store::WriteSlot(1, New.front());
    store::ModifiedFlag = true;
    FillDisk();
    s.Keys("S").Run();
    EXPECT_EQ(s.Message(), "VLM662  Error writing TREEnn.VLM!");
    EXPECT_TRUE(store::ModifiedFlag);
    EXPECT_EQ(Read(disk + "tree1.vlm"), OldFile);
    EXPECT_TRUE(Temporaries(disk).empty());

    // Ending asks to save; the save fails again and the program stays.
    s.Keys("E Y").Run();
    EXPECT_FALSE(s.Ended());
    EXPECT_EQ(s.Message(), "VLM662  Error writing TREEnn.VLM!");

    small.Unfill();
    s.Keys("S").Run();
    EXPECT_EQ(s.Message(), "");
    EXPECT_FALSE(store::ModifiedFlag);
    std::vector<std::string> saved = Old;
    saved.front() = New.front();
    EXPECT_EQ(Read(disk + "tree1.vlm"), FileOf(saved));
}

}  // namespace
