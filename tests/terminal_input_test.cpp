// Keys through the terminal platform itself, on a pseudo terminal: an escape
// sequence that reaches the program in several pieces, as over a slow
// remote line, is still one key.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/terminal.h"

namespace {

// Runs the terminal platform in a child on a new pseudo terminal; the child
// reads COUNT key codes and reports them on a pipe as "a,b,c,".
class PseudoTerminal {
public:
    explicit PseudoTerminal(int count) {
        if (::pipe(report_) != 0) return;
        winsize size{25, 80, 0, 0};
        pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) RunChild(count);
        ::close(report_[1]);
    }
    ~PseudoTerminal() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
        ::close(report_[0]);
    }
    bool Started() const { return pid_ > 0; }

    void Send(const std::string& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

    // Reads the screen output away (so the program never blocks on it) until
    // the report is complete or a few seconds have gone.
    std::string Report() {
        std::string report;
        for (int rounds = 0; rounds < 500; ++rounds) {
            pollfd fds[2] = {{master_, POLLIN, 0}, {report_[0], POLLIN, 0}};
            if (::poll(fds, 2, 10) <= 0) continue;
            char buffer[4096];
            if (fds[0].revents & POLLIN) (void)!::read(master_, buffer, sizeof buffer);
            if (fds[1].revents & (POLLIN | POLLHUP)) {
                ssize_t n = ::read(report_[0], buffer, sizeof buffer);
                if (n <= 0) break;
                report.append(buffer, static_cast<std::size_t>(n));
            }
        }
        return report;
    }

    // Waits until the program has drawn its first screen.
    void AwaitScreen() {
        pollfd fd{master_, POLLIN, 0};
        ASSERT_GT(::poll(&fd, 1, 5000), 0);
    }

private:
    [[noreturn]] void RunChild(int count) {
        ::close(report_[0]);
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("LANG", "C.UTF-8", 1);
        int out = report_[1];
        platform::RunInTerminal([count, out] {
            // The first screen, as the program shows it before its first key.
            std::array<platform::Cell, platform::ScreenCells> blank{};
            platform::Current->Present(blank);
            std::string codes;
            for (int i = 0; i < count; ++i) codes += std::to_string(platform::Current->ReadKey()) + ",";
            (void)!::write(out, codes.data(), codes.size());
            return 0;
        });
        ::_exit(0);
    }

    int report_[2] = {-1, -1};
    int master_ = -1;
    pid_t pid_ = -1;
};

TEST(TerminalInput, ASequenceInPiecesIsOneKey) {
    if (::system("infocmp xterm-256color >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xterm-256color entry";
    PseudoTerminal terminal(7);
    ASSERT_TRUE(terminal.Started());
    terminal.AwaitScreen();
    // End (Esc [ 4 ~) in four pieces a millisecond apart, well within the
    // Esc delay; then Down whole, a typed 'x' and Ctrl-End in two pieces.
    for (const char* piece : {"\033", "[", "4", "~", "\033OB", "x", "\033[1;", "5F"}) {
        terminal.Send(piece);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(terminal.Report(), "0,79,0,80,120,0,117,");
}

}  // namespace
