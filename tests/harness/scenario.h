// Scenario tests: the whole program on the headless platform, in a fresh
// temporary folder, fed a script of keys and clock steps; afterwards the
// cells, files, sounds and printer output are there to be checked.
#pragma once

#include <cstdint>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless.h"
#include "shell/shell.h"

namespace test {

class Scenario {
public:
    Scenario();
    ~Scenario();
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    // Keys by name, separated by blanks: F1..F10 Up Down Left Right Home End
    // PgUp PgDn Ins Del ShiftTab CtrlHome CtrlEnd Enter Esc Tab Bksp Space
    // CtrlC, a single character stands for itself, and Alt-/Ctrl-less codes
    // as #nnn (a plain key of that code).
    Scenario& Keys(const std::string& names);
    // Each byte of text as a plain key.
    Scenario& Type(const std::string& text);
    // The clock moves on while the program waits for the next key.
    Scenario& Wait(int seconds);

    // Runs the program until it ends or the script runs out. Returns the
    // exit code, or -1 when the script ran out first. Run again after more
    // Keys to carry on where the program waits (inside a form, a prompt...):
    // the program runs on a thread of its own that stops while the test looks.
    int Run();
    bool Ended() const { return ended_; }
    // The state of the program's run, made fresh for each scenario.
    shell::Session& Session() { return session_; }

    // The screen after the run.
    std::string Text(int row, int col, int length) const;
    std::string Row(int row) const { return Text(row, 1, 80); }
    std::uint8_t Attr(int row, int col) const;
    // True when the text stands at (row, col) in the attribute.
    bool Shows(int row, int col, const std::string& text, int attr = -1) const;
    // The window the program runs in, as the user sees it: a window of 24
    // rows (set before Run) shows rows 2 to 25 of the screen and has row 1
    // in its title.
    Scenario& WindowRows(int rows);
    std::string WindowRow(int row) const;
    std::string Title() const { return platform_->title; }
    // Row 25 as far as the message of a ShowError reaches (without the tag
    // marks), or empty when none stands there.
    std::string Message() const;

    // Files in the scenario's folder.
    std::string Dir() const { return dir_; }
    std::string Path(const std::string& name) const { return dir_ + name; }
    void WriteFile(const std::string& name, const std::string& bytes) const;
    std::string ReadFile(const std::string& name) const;
    bool FileExists(const std::string& name) const;
    // Lines joined with CR LF, each line ended.
    static std::string CrLf(const std::vector<std::string>& lines);

    platform::Headless& Platform() { return *platform_; }
    const std::vector<platform::SoundKind>& Sounds() const { return platform_->sounds; }
    int CountSounds(platform::SoundKind kind) const;

private:
    enum class State { NotStarted, Running, Starved, Finished };
    void ProgramThread();
    bool Starved();  // the platform's hook, on the program's thread

    std::string dir_;
    std::unique_ptr<platform::Headless> platform_;
    bool ended_ = false;
    int exitCode_ = -1;
    std::string failure_;
    State state_ = State::NotStarted;
    shell::Session session_;
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread program_;
};

// The user-interface library started as the program starts it, on a blue
// background, for tests that call its routines directly.
void StartUi();

}  // namespace test
