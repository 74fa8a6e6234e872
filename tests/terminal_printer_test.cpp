// The terminal platform's printer file: a full disk is met at the byte that
// does not fit, the room set aside for a job is given back at its end, and
// only a regular file is ever appended to.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "harness/disk.h"
#include "platform/terminal_parts.h"

namespace {

namespace fs = std::filesystem;
using platform::terminal::Printer;

// A fresh folder for PRINTER.TXT, and a PATH without a print spooler, so
// that the printer writes the file (unless a parallel port is there).
class PrinterFile : public ::testing::Test {
protected:
    std::string dir;
    volatile sig_atomic_t stop = 0;
    void SetUp() override {
        if (::access("/dev/lp0", W_OK) == 0) GTEST_SKIP() << "a parallel port is writable here";
        std::string pattern = (fs::temp_directory_path() / "velmora-printer-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern + "/";
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        ::setenv("PATH", "/nonexistent", 1);
    }
    void TearDown() override {
        ::setenv("PATH", savedPath_.c_str(), 1);
        if (!dir.empty()) fs::remove_all(dir);
    }
    std::string File() const {
        std::ifstream in(dir + "PRINTER.TXT", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string savedPath_;
};

TEST_F(PrinterFile, AFullDiskRefusesEachByteAsItComes) {
    test::SmallDisk disk(dir, 64 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    disk.Fill();
    Printer printer(dir, stop);
    // The same byte again (Retry), then the next ones (Ignore): each meets
    // the full disk at once, long before any form feed or block end.
    for (std::uint8_t byte : {'A', 'A', 'B', '\r', '\n'})
        EXPECT_EQ(printer.PrintByte(byte), platform::PrinterOutOfPaper) << byte;
    printer.EndJob();
}

// PRINTER.TXT was appended to through whatever stood under its name: a
// link another user planted to a file of the victim's, or a pipe. Only a
// regular file is a printer file, reached through no link but the user's
// own; anything else makes the printer "not ready".
TEST_F(PrinterFile, OnlyARegularFileIsAppendedTo) {
    std::ofstream(dir + "victim") << "the victim's own\n";
    auto print = [this](const std::string& text) {
        Printer printer(dir, stop);
        std::uint8_t status = 0;
        for (char c : text) status |= printer.PrintByte(static_cast<std::uint8_t>(c));
        printer.EndJob();
        return status;
    };
    // A pipe with a reader: the open does not wait, and nothing goes in.
    ASSERT_EQ(::mkfifo((dir + "PRINTER.TXT").c_str(), 0644), 0);
    int reader = ::open((dir + "PRINTER.TXT").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(print("report\f"), platform::PrinterNotReady);
    char byte;
    EXPECT_EQ(::read(reader, &byte, 1), 0) << "the report went into the pipe";
    ::close(reader);
    fs::remove(dir + "PRINTER.TXT");

    // The user's own link is followed.
    fs::create_symlink("victim", dir + "PRINTER.TXT");
    EXPECT_EQ(print("mine\f"), 0);
    EXPECT_EQ(File(), "the victim's own\nmine\f");

    if (::geteuid() != 0) GTEST_SKIP() << "making a link of another user needs root";
    ASSERT_EQ(::lchown((dir + "PRINTER.TXT").c_str(), 4242, 4242), 0);
    EXPECT_EQ(print("planted\f"), platform::PrinterNotReady);
    std::ifstream in(dir + "victim", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "the victim's own\nmine\f");
}

TEST_F(PrinterFile, JobsAreAppendedWholeAndKeepNoRoomPastTheirEnd) {
    std::string first;
    for (int line = 0; line < 6000; ++line) first += "line " + std::to_string(line) + " of the first report\r\n";
    first += "\f";
    const std::string second = "a short one\r\n\f";
    {
        Printer printer(dir, stop);
        for (char c : first) ASSERT_EQ(printer.PrintByte(static_cast<std::uint8_t>(c)), 0);
        printer.EndJob();
        for (char c : second) ASSERT_EQ(printer.PrintByte(static_cast<std::uint8_t>(c)), 0);
        printer.EndJob();
    }
    EXPECT_EQ(File(), first + second);
    // The last job set 64 KiB aside past the end of the file; the disk holds
    // no more than the blocks of the file's own bytes once it ended.
    struct stat st {};
    ASSERT_EQ(::stat((dir + "PRINTER.TXT").c_str(), &st), 0);
    EXPECT_LE(st.st_blocks * 512, st.st_size + 8192);
}

// A print spooler that never reads its job and never ends: the printer
// gives up on it after its stated wait, kills it and keeps the job in
// PRINTER.TXT; a termination signal ends the wait at once.
class HungSpooler : public PrinterFile {
protected:
    void SetUp() override {
        PrinterFile::SetUp();
        if (IsSkipped()) return;
        fs::create_directory(dir + "bin");
        std::ofstream(dir + "bin/lp") << "#!/bin/sh\n/bin/sleep 100000\n";
        fs::permissions(dir + "bin/lp", fs::perms::owner_all);
        ::setenv("PATH", (dir + "bin").c_str(), 1);
    }
};

TEST_F(HungSpooler, AJobThatFillsThePipeIsRefusedAsNotReady) {
    Printer printer(dir, stop);
    std::uint8_t status = 0;
    std::size_t taken = 0;
    // Far more than a pipe holds: the spooler takes none of it.
    while (taken < (std::size_t{1} << 22) && (status = printer.PrintByte('x')) == 0) ++taken;
    EXPECT_EQ(status, platform::PrinterNotReady);
    EXPECT_EQ(printer.PrintByte('y'), 0) << "after the message the job is kept for the file";
    EXPECT_EQ(printer.EndJob(), 0);
    EXPECT_EQ(File(), std::string(taken, 'x') + "y");
}

TEST_F(HungSpooler, AJobThatNeverEndsGoesToTheFile) {
    Printer printer(dir, stop);
    for (char c : std::string("one line\r\n\f")) ASSERT_EQ(printer.PrintByte(static_cast<std::uint8_t>(c)), 0);
    EXPECT_EQ(printer.EndJob(), platform::PrinterNotReady);
    EXPECT_EQ(File(), "one line\r\n\f");

    // A termination signal came: the end of the job waits no more.
    for (char c : std::string("two\f")) ASSERT_EQ(printer.PrintByte(static_cast<std::uint8_t>(c)), 0);
    stop = SIGHUP;
    EXPECT_EQ(printer.EndJob(), platform::PrinterNotReady);
    EXPECT_EQ(File(), "one line\r\n\ftwo\f");
}

}  // namespace
