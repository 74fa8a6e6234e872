// Files in a folder that other users, other programs and odd names share:
// a name planted by another user is never written or read through, a pipe
// where a data file belongs blocks nothing, lines end in CR, LF or CR LF,
// no control character reaches a data file, names the user gives are taken
// exactly, a change made during a save is kept, and files keep their mode.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "chart.h"
#include "gedcom.h"
#include "harness/disk.h"
#include "harness/scenario.h"
#include "harness/tree.h"
#include "site.h"
#include "store/family.h"
#include "store/records.h"

namespace {

using test::DeadPid;
using test::Temporaries;

namespace fs = std::filesystem;

// A user id that no process here has: the owner of what "another user" made.
constexpr uid_t OtherUser = 4242;

struct Outcome {
    int code;
    std::string out, err;
};

Outcome Gedcom(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = gedcom::Run(args, out, err);
    return {code, out.str(), err.str()};
}

Outcome Chart(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = velmora_chart::Run(args, out, err, true);
    return {code, out.str(), err.str()};
}

Outcome Site(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = site::Run(args, out, err);
    return {code, out.str(), err.str()};
}

// The 90 lines of an index with the given entries.
std::vector<std::string> Index(std::initializer_list<std::pair<int, std::string>> entries) {
    std::vector<std::string> lines(store::MaxTrees);
    for (const auto& [n, text] : entries) lines[static_cast<std::size_t>(n - 1)] = text;
    return lines;
}

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class FileSafety : public ::testing::Test {
protected:
    test::Scenario s;

    void SetUp() override { store::DataDirectory.clear(); }
    void TearDown() override {
        store::DataDirectory.clear();
        store::ReleaseRecordTable();
    }

    // Tree 1 ("One", two people) retrieved and changed in memory.
    void RetrieveAndChange() {
        test::Tree t;
        t.Person("Smith", "Ann", 'F');
        t.Person("Smith", "Bob");
        t.WriteTo(s, 1, "One");
        s.Keys("R Enter").Run();
        ASSERT_EQ(store::CurrentTree, 1);
        ChangeInMemory();
    }
    void ChangeInMemory() {
        store::WriteSlot(2, test::Record('1', {"Smith", "", "Mine", "", "M", "", "", "", "", "", "", ""}) +
                                std::string(16, store::FieldSeparator));
        store::ModifiedFlag = true;
    }

    // A symbolic link at name (in the folder) to target, made by another
    // user. False when this test cannot make one (it needs root).
    bool OthersLink(const std::string& target, const std::string& name) {
        fs::create_symlink(target, s.Path(name));
        return ::lchown(s.Path(name).c_str(), OtherUser, OtherUser) == 0;
    }
};

// The old temporary name of a save, ".tree1.vlm.tmp<pid>", could be planted
// by anyone who can write the folder as a link to a file of the victim's:
// the save wrote the tree into that file and put the link in the tree's
// place. Temporary files are made exclusively under names no one can guess.
TEST_F(FileSafety, ASaveNeverWritesThroughAPlantedTemporaryName) {
    s.WriteFile("victim", "the victim's own file\n");
    for (const char* name : {"tree1.vlm", "tree2.vlm", "family.vlm"})
        fs::create_symlink(s.Path("victim"), s.Path("." + std::string(name) + ".tmp" + std::to_string(getpid())));
    RetrieveAndChange();
    s.Keys("S").Run();
    EXPECT_EQ(s.Message(), "");
    s.Keys("C").Type("Two").Keys("Enter").Run();
    EXPECT_EQ(store::CurrentTree, 2);
    EXPECT_EQ(s.ReadFile("victim"), "the victim's own file\n");
    for (const char* name : {"tree1.vlm", "tree2.vlm", "family.vlm"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(s.Path(name)))) << name;
        EXPECT_NE(s.ReadFile(name).find(name[0] == 'f' ? "Two" : "\r\n"), std::string::npos) << name;
    }
    EXPECT_NE(s.ReadFile("tree1.vlm").find("Mine"), std::string::npos);
    EXPECT_TRUE(Temporaries(s.Dir()).empty());
}

// Another user's link in the folder in the place of a data file is neither
// read nor written through: the victim's file it points at stays as it is,
// and the program says it cannot read or write the file.
TEST_F(FileSafety, ALinkOfAnotherUserIsNeitherReadNorWrittenThrough) {
    if (::geteuid() != 0) GTEST_SKIP() << "making a link of another user needs root";
    s.WriteFile("victim", test::Scenario::CrLf({"Victim's secret"}));
    ASSERT_TRUE(OthersLink(s.Path("victim"), "family.vlm"));
    s.Keys("R").Run();
    EXPECT_EQ(s.Message(), "VLM665  No family trees to retrieve!");
    s.Keys("C").Type("New").Keys("Enter").Run();
    EXPECT_EQ(s.Message(), "VLM661  Error writing FAMILY.VLM!");
    s.WriteFile("in.ged", "0 HEAD\n0 @I1@ INDI\n1 NAME Ann /Smith/\n0 TRLR\n");
    Outcome import = Gedcom({"import", "--data", s.Dir(), s.Path("in.ged")});
    EXPECT_EQ(import.code, 1);
    EXPECT_NE(import.err.find("cannot write " + s.Path("family.vlm")), std::string::npos) << import.err;
    store::ModifiedFlag = false;  // the import filled the table of this process
    EXPECT_EQ(s.ReadFile("victim"), test::Scenario::CrLf({"Victim's secret"}));
    EXPECT_TRUE(fs::is_symlink(s.Path("family.vlm")));

    // A tree file the same way: not read, so never saved over.
    fs::remove(s.Path("family.vlm"));
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{1, "One"}})));
    ASSERT_TRUE(OthersLink(s.Path("victim"), "tree1.vlm"));
    s.Keys("R Enter").Run();
    EXPECT_EQ(s.Message(), "VLM663  Error reading TREEnn.VLM!");
    EXPECT_EQ(Gedcom({"export", "--data", s.Dir(), "1"}).code, 1);
    EXPECT_EQ(s.ReadFile("victim"), test::Scenario::CrLf({"Victim's secret"}));
}

// The user's own link in the place of family.vlm is written through to its
// target: the new file is made in the target's folder and renamed over the
// target, and the link stays a link.
TEST_F(FileSafety, AUsersOwnLinkIsWrittenThroughToItsTarget) {
    fs::create_directory(s.Path("elsewhere"));
    s.WriteFile("elsewhere/index.vlm", test::Scenario::CrLf(Index({{1, "One"}})));
    ::chmod(s.Path("elsewhere/index.vlm").c_str(), 0640);
    fs::create_symlink("elsewhere/index.vlm", s.Path("family.vlm"));
    s.Keys("C").Type("Two").Keys("Enter").Run();
    EXPECT_EQ(s.Message(), "");
    EXPECT_TRUE(fs::is_symlink(s.Path("family.vlm")));
    EXPECT_EQ(s.ReadFile("elsewhere/index.vlm"), test::Scenario::CrLf(Index({{1, "One"}, {2, "Two"}})));
    EXPECT_EQ(ModeOf(s.Path("elsewhere/index.vlm")), 0640u);
    EXPECT_TRUE(Temporaries(s.Dir()).empty());
    EXPECT_TRUE(Temporaries(s.Path("elsewhere")).empty());
}

// A pipe named family.vlm, tree1.vlm or CONFIG.VLM: opening it to read
// waited for a writer that never came, and the program and every tool hung.
// It is no data file: the program and the tools say they cannot read it.
// The run is made in a child process, which a minute's alarm ends if it
// hangs; what it found is written to a report file.
TEST_F(FileSafety, APipeWhereADataFileBelongsBlocksNothing) {
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{1, "One"}})));
    ASSERT_EQ(::mkfifo(s.Path("tree1.vlm").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(s.Path("CONFIG.VLM").c_str(), 0644), 0);
    const std::string report = s.Path("report");
    pid_t child = fork();
    if (child == 0) {
        ::alarm(60);
        std::ofstream out(report);
        s.Keys("R Enter").Run();
        if (s.Message() != "VLM663  Error reading TREEnn.VLM!") out << "retrieve: " << s.Message() << "\n";
        if (Gedcom({"export", "1", "--data", s.Dir()}).code != 1) out << "export did not fail\n";
        if (Chart({"ancestors", "1", "1", "--data", s.Dir()}).code != 1) out << "chart did not fail\n";
        if (Site({"-o", s.Path("site"), "--data", s.Dir(), "1"}).code != 1) out << "site did not fail\n";
        fs::remove(s.Path("family.vlm"));
        ::mkfifo(s.Path("family.vlm").c_str(), 0644);
        s.Keys("R").Run();
        if (s.Message() != "VLM665  No family trees to retrieve!") out << "second retrieve: " << s.Message() << "\n";
        s.WriteFile("in.ged", "0 HEAD\n0 @I1@ INDI\n1 NAME Ann /Smith/\n0 TRLR\n");
        if (Gedcom({"import", "--data", s.Dir(), s.Path("in.ged")}).code != 1) out << "import did not fail\n";
        out << "done\n";
        out.close();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) << "hung on a pipe: " << s.ReadFile("report");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(s.ReadFile("report"), "done\n");
    for (const char* name : {"tree1.vlm", "CONFIG.VLM", "family.vlm"})
        EXPECT_TRUE(fs::is_fifo(s.Path(name))) << name << " was replaced";
}

// Line ends of every kind are lines: split at LF (a CR before it
// dropped), or at CR in a file that has no LF at all.
TEST(Lines, EndAtCrLfLfOrCrAlone) {
    const struct {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\rc\r", {"a", "b", "c"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\rb\r\nc\n", {"a\rb", "c"}},  // a CR inside a line of a file with line feeds stays
        {"", {}},
        {"\r", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::SplitLines(c.bytes), c.lines) << c.bytes;
}

// An old Macintosh tree file ends its lines with CR alone: it was read as
// one record, and the first save kept 1 of 57. The same for family.vlm.
TEST_F(FileSafety, FilesWithLinesEndedByCrAloneKeepEveryRecord) {
    test::Tree t;
    for (int p = 1; p <= 57; ++p) t.Person("Mac", "P" + std::to_string(p));
    std::string mac;
    for (const auto& line : t.Lines()) mac += line + "\r";
    s.WriteFile("tree1.vlm", mac);
    std::string index;
    for (const auto& line : Index({{1, "Mac tree"}, {2, "Other"}})) index += line + "\r";
    s.WriteFile("family.vlm", index);
    s.Keys("R Enter").Run();
    ASSERT_EQ(s.Message(), "");
    EXPECT_EQ(store::Slot(57), t.Line(57));
    store::ModifiedFlag = true;
    s.Keys("S").Run();
    EXPECT_EQ(s.ReadFile("tree1.vlm"), test::Scenario::CrLf(t.Lines()));
    s.Keys("C").Type("Third").Keys("Enter").Run();
    EXPECT_EQ(store::CurrentTree, 3);
    EXPECT_EQ(s.ReadFile("family.vlm"), test::Scenario::CrLf(Index({{1, "Mac tree"}, {2, "Other"}, {3, "Third"}})));
}

// A line break in a description split its line of family.vlm, and every
// later tree opened the file of the next. Control characters are left out
// of descriptions and of every field, and the import says so.
TEST_F(FileSafety, NoControlCharacterReachesADataFile) {
    s.WriteFile("family.vlm", test::Scenario::CrLf(Index({{5, "Five"}})));
    s.WriteFile("in.ged", "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Smith/\n0 TRLR\n");
    Outcome o = Gedcom({"import", "--data", s.Dir(), "--description", "Tree\n4\r\t", s.Path("in.ged")});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out.substr(0, 15), "Tree 1 \"Tree4\":") << o.out;
    EXPECT_NE(o.err.find("description: control characters left out"), std::string::npos) << o.err;
    EXPECT_EQ(s.ReadFile("family.vlm"), test::Scenario::CrLf(Index({{1, "Tree4"}, {5, "Five"}})));

    // A description of nothing but blanks and control characters is none.
    o = Gedcom({"import", "--data", s.Dir(), "--description", " \n\t", s.Path("in.ged")});
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.err.find("the description must not be empty"), std::string::npos) << o.err;

    // The store of the forms (and of the import): a field given a line end
    // keeps the rest.
    store::AllocateRecordTable();
    store::PersonBuffer = {};
    store::PersonBuffer.FirstName = "A\r\nB";
    store::PersonBuffer.Comments[0] = "one\ttwo";
    store::StorePerson(1);
    store::LoadPerson(1);
    EXPECT_EQ(store::PersonBuffer.FirstName, "AB");
    EXPECT_EQ(store::PersonBuffer.Comments[0], "onetwo");
}

// Output files the user names are theirs exactly: another file whose name
// differs only in case is not replaced.
TEST_F(FileSafety, OutputsAreWrittenUnderTheExactNameGiven) {
    test::Tree t;
    t.Person("Brandt", "Ann", 'F');
    t.WriteTo(s, 1, "Brandt");
    s.WriteFile("smith.svg", "an unrelated picture");
    s.WriteFile("brandt.ged", "an unrelated file");
    Outcome chart = Chart({"ancestors", "1", "1", "--data", s.Dir(), "-o", s.Path("Smith.svg")});
    ASSERT_EQ(chart.code, 0) << chart.err;
    Outcome exported = Gedcom({"export", "--data", s.Dir(), "1", s.Path("Brandt.ged")});
    ASSERT_EQ(exported.code, 0) << exported.err;
    EXPECT_EQ(s.ReadFile("smith.svg"), "an unrelated picture");
    EXPECT_EQ(s.ReadFile("brandt.ged"), "an unrelated file");
    EXPECT_NE(s.ReadFile("Smith.svg").find("<svg"), std::string::npos);
    EXPECT_NE(s.ReadFile("Brandt.ged").find("0 HEAD"), std::string::npos);
}

// The "changed since read" check came before the new file was written and
// flushed, and looked only at the size and modification time: an editor's
// save during a slow save, or an edit in place of the same size with its
// time put back, was overwritten. The check is made once the new file is
// whole, right before the rename, and the change time counts too.
TEST_F(FileSafety, AChangeMadeDuringASaveIsKept) {
    RetrieveAndChange();
    // An edit in place, of the same size, its modification time put back.
    std::string path = s.Path("tree1.vlm");
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::string edited = s.ReadFile("tree1.vlm");
    edited[edited.find("Smith")] = 'Z';
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.write(edited.data(), static_cast<std::streamsize>(edited.size()));
    }
    timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    s.Keys("S").Run();
    EXPECT_EQ(s.Message(), "VLM670  Changed on disk - saved as new tree 2!");
    EXPECT_EQ(s.ReadFile("tree1.vlm"), edited);
    EXPECT_NE(s.ReadFile("tree2.vlm").find("Mine"), std::string::npos);

    // An editor's save while the new file is being written.
    ChangeInMemory();
    const std::string theirs = test::Scenario::CrLf({test::Record('1', {"Theirs"}), ""});
    s.Platform().whileWriting = [&](const std::string& written) {
        if (written.ends_with("tree2.vlm")) s.WriteFile("tree2.vlm", theirs);
    };
    s.Keys("S").Run();
    s.Platform().whileWriting = nullptr;
    EXPECT_EQ(s.Message(), "VLM670  Changed on disk - saved as new tree 3!");
    EXPECT_EQ(s.ReadFile("tree2.vlm"), theirs);
    EXPECT_NE(s.ReadFile("tree3.vlm").find("Mine"), std::string::npos);
    EXPECT_TRUE(Temporaries(s.Dir()).empty());
}

// A tree file no one may write (chmod a-w) was replaced by a save without a
// word. It is left as it is, the program says why, and the changes stay in
// memory. A tool's output is treated the same way.
TEST_F(FileSafety, AReadOnlyFileIsNotReplaced) {
    RetrieveAndChange();
    const std::string before = s.ReadFile("tree1.vlm");
    ::chmod(s.Path("tree1.vlm").c_str(), 0444);
    s.Keys("S").Run();
    EXPECT_EQ(s.Message(), "VLM675  Not saved - TREEnn.VLM is read-only!");
    EXPECT_TRUE(store::ModifiedFlag);
    EXPECT_EQ(s.ReadFile("tree1.vlm"), before);
    EXPECT_EQ(ModeOf(s.Path("tree1.vlm")), 0444u);

    s.WriteFile("kept.ged", "the user's");
    ::chmod(s.Path("kept.ged").c_str(), 0444);
    Outcome o = Gedcom({"export", "--data", s.Dir(), "1", s.Path("kept.ged")});
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.err, "velmora-gedcom: " + s.Path("kept.ged") + " is read-only; it was left as it is\n");
    EXPECT_EQ(s.ReadFile("kept.ged"), "the user's");
}

// A private tree (0600) stays private: a save keeps its mode, and its rescue
// file and the copy a save makes of it take the same mode, not 0644.
TEST_F(FileSafety, FilesKeepTheModeOfWhatTheyReplaceOrCopy) {
    test::Tree t;
    t.Person("Smith", "Ann", 'F');
    t.WriteTo(s, 1, "One");
    ::chmod(s.Path("tree1.vlm").c_str(), 0600);
    s.Keys("R Enter").Run();
    ChangeInMemory();
    s.Keys("S").Run();
    EXPECT_EQ(ModeOf(s.Path("tree1.vlm")), 0600u);

    ChangeInMemory();
    ASSERT_EQ(store::RescueTree(), s.Path("tree1.vlm.rescue"));
    EXPECT_EQ(ModeOf(s.Path("tree1.vlm.rescue")), 0600u);

    s.WriteFile("tree1.vlm", test::Scenario::CrLf({test::Record('1', {"Theirs"}), ""}));  // an editor's save
    s.Keys("S").Run();
    EXPECT_EQ(s.Message(), "VLM670  Changed on disk - saved as new tree 2!");
    EXPECT_EQ(ModeOf(s.Path("tree2.vlm")), 0600u);
}

// The clean-up of temporary files took any ".name.tmp<number>" whose
// number was no running process: a user's ".notes.tmp2024" went, even in a
// run of velmora-chart. It removes only the temporary files of this
// program's own names, of the user's own, whose process is gone.
TEST_F(FileSafety, TheCleanUpRemovesOnlyStaleTemporariesOfOurOwn) {
    test::Tree t;
    t.Person("Smith", "Ann", 'F');
    t.WriteTo(s, 1, "One");
    pid_t dead = DeadPid();
    const std::string notes = ".notes.tmp" + std::to_string(dead);
    const std::string stale = platform::TemporaryName("tree1.vlm", dead);
    const std::string others = platform::TemporaryName("tree2.vlm", dead);
    for (const auto& name : {notes, stale, others}) s.WriteFile(name, "x");
    bool twoUsers = ::chown(s.Path(others).c_str(), OtherUser, OtherUser) == 0;
    Outcome chart = Chart({"ancestors", "1", "1", "--data", s.Dir()});
    ASSERT_EQ(chart.code, 0) << chart.err;
    EXPECT_TRUE(s.FileExists(notes));
    EXPECT_FALSE(s.FileExists(stale));
    if (twoUsers) {
        EXPECT_TRUE(s.FileExists(others)) << "another user's temporary file was removed";
    }
    s.Run();
    EXPECT_TRUE(s.FileExists(notes));
    if (!twoUsers) GTEST_SKIP() << "another user's file needs root (chown); checked for the user's own only";
}

}  // namespace
