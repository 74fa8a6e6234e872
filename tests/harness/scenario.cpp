/*
 * Runs the program's shell on a thread of its own against a headless platform and passes the turn
 * between that thread and the test. Keys, Type and Wait queue input; Run then lets the program go
 * until it finishes or the platform calls Starved for want of input. The program stands still
 * after that, so the test can read screen, files and sounds, queue more and call Run again. The
 * turn is kept in state_, guarded by mutex_ and signalled through changed_.
 */
#include "harness/scenario.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "shell/shell.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace test {

namespace {

// The flag decides whether Keys sends the code through PushExtended or PushKey.
struct KeyName {
    bool extended;
    std::uint8_t code;
};

const std::map<std::string, KeyName>& KeyNames() {
    using namespace ui::key;
    static const std::map<std::string, KeyName> names = {
        {"F1", {true, F1}},         {"F2", {true, F2}},       {"F3", {true, F3}},
        {"F4", {true, F4}},         {"F5", {true, F5}},       {"F6", {true, F6}},
        {"F7", {true, F7}},         {"F8", {true, F8}},       {"F9", {true, F9}},
        {"F10", {true, F10}},       {"Up", {true, Up}},       {"Down", {true, Down}},
        {"Left", {true, Left}},     {"Right", {true, Right}}, {"Home", {true, Home}},
        {"End", {true, End}},       {"PgUp", {true, PgUp}},   {"PgDn", {true, PgDn}},
        {"Ins", {true, Ins}},       {"Del", {true, Del}},     {"ShiftTab", {true, ShiftTab}},
        {"CtrlHome", {true, CtrlHome}}, {"CtrlEnd", {true, CtrlEnd}},
        {"Enter", {false, Enter}},  {"Esc", {false, Esc}},    {"Tab", {false, Tab}},
        {"Bksp", {false, Backspace}}, {"Space", {false, Space}}, {"CtrlC", {false, CtrlC}},
    };
    return names;
}

}  // namespace

Scenario::Scenario() {
    std::string base = std::filesystem::temp_directory_path() / "velmora-XXXXXX";
    std::vector<char> buffer(base.begin(), base.end());
    buffer.push_back('\0');
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer ending in a null.
    if (!mkdtemp(buffer.data())) throw std::runtime_error("cannot make a temporary folder");
    // The closing slash lets file names be appended directly, as dir_ + name.
    dir_ = std::string(buffer.data()) + "/";
    platform_ = std::make_unique<platform::Headless>(dir_);
    platform::Use(platform_.get());
}

Scenario::~Scenario() {
    if (program_.joinable()) {
        {
            // A program waiting in Starved sees stopping_, returns false and unwinds; the join
            // must come before the platform and the members it uses are destroyed.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        program_.join();
    }
    // Another scenario may have put its own platform in use since, and that one must stay.
    if (platform::Current == platform_.get()) platform::Use(nullptr);
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

Scenario& Scenario::Keys(const std::string& names) {
    std::istringstream in(names);
    std::string name;
    while (in >> name) {
        auto it = KeyNames().find(name);
        if (it != KeyNames().end()) {
            if (it->second.extended)
                platform_->PushExtended(it->second.code);
            else
                platform_->PushKey(it->second.code);
        } else if (name.size() == 1) {
            platform_->PushKey(static_cast<std::uint8_t>(name[0]));
        } else if (name[0] == '#') {
            // "#27" pushes code 27, while a lone "#" was already taken above as a character.
            platform_->PushKey(static_cast<std::uint8_t>(std::stoi(name.substr(1))));
        } else {
            throw std::invalid_argument("unknown key name " + name);
        }
    }
    return *this;
}

Scenario& Scenario::Type(const std::string& text) {
    for (char c : text) platform_->PushKey(static_cast<std::uint8_t>(c));
    return *this;
}

Scenario& Scenario::Wait(int seconds) {
    platform_->PushClock(seconds);
    return *this;
}

int Scenario::Run() {
    platform::Use(platform_.get());
    std::unique_lock lock(mutex_);
    // Once the program is over, further calls only repeat the result.
    if (state_ == State::Finished) return ended_ ? exitCode_ : -1;
    if (state_ == State::NotStarted) {
        // The hook is set before the thread starts, and the lock held here keeps Starved from
        // changing the state until the wait below releases it.
        platform_->onStarved = [this] { return Starved(); };
        state_ = State::Running;
        program_ = std::thread(&Scenario::ProgramThread, this);
    } else {
        // Leaving Starved before waiting matters twice: it releases the program, and it keeps the
        // wait below from ending at once on the old state.
        state_ = State::Running;
        changed_.notify_all();
    }
    changed_.wait(lock, [this] { return state_ == State::Starved || state_ == State::Finished; });
    // An exception leaving the program's thread would terminate the whole process, so its text is
    // kept and thrown here on the test's thread.
    if (!failure_.empty()) throw std::runtime_error(failure_);
    return ended_ ? exitCode_ : -1;
}

void Scenario::ProgramThread() {
    try {
        exitCode_ = shell::Run(session_);
        // Set only on a normal return; after ScriptEnded or a failure it stays false. Both results
        // are written before the lock below, which makes them visible to Run.
        ended_ = true;
    } catch (const platform::ScriptEnded&) {
    } catch (const std::exception& e) {
        failure_ = std::string("the program threw: ") + e.what();
    }
    std::lock_guard lock(mutex_);
    state_ = State::Finished;
    changed_.notify_all();
}

// Blocks the program's thread inside the platform's hook. True means Run was called again and
// input should be tried once more, false that the scenario is being destroyed.
bool Scenario::Starved() {
    std::unique_lock lock(mutex_);
    state_ = State::Starved;
    changed_.notify_all();
    changed_.wait(lock, [this] { return state_ == State::Running || stopping_; });
    return !stopping_;
}

std::string Scenario::Text(int row, int col, int length) const { return ui::ScreenText(row, col, length); }

std::uint8_t Scenario::Attr(int row, int col) const {
    // Rows and columns count from 1 in an 80-column screen: row 2, column 1 is cell 80.
    return ui::Screen[static_cast<std::size_t>((row - 1) * 80 + col - 1)].attr;
}

bool Scenario::Shows(int row, int col, const std::string& text, int attr) const {
    if (Text(row, col, static_cast<int>(text.size())) != text) return false;
    // A negative attr accepts any colours.
    if (attr < 0) return true;
    for (int i = 0; i < static_cast<int>(text.size()); ++i)
        if (Attr(row, col + i) != attr) return false;
    return true;
}

Scenario& Scenario::WindowRows(int rows) {
    platform_->windowRows = rows;
    return *this;
}

std::string Scenario::WindowRow(int row) const {
    std::string text;
    for (int col = 1; col <= platform::ScreenCols; ++col) text += static_cast<char>(platform_->WindowCell(row, col).ch);
    return text;
}

std::string Scenario::Message() const {
    std::string row = Row(25);
    if (row.empty() || row[0] != '\xDD') return {};
    // With the marks at 0 and 4 the message is the three characters between them; without a
    // closing mark it is the rest of the row.
    auto end = row.find('\xDE');
    return end == std::string::npos ? row.substr(1) : row.substr(1, end - 1);
}

void Scenario::WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream out(dir_ + name, std::ios::binary);
    out << bytes;
}

// A file that cannot be opened reads as empty; FileExists tells the two apart.
std::string Scenario::ReadFile(const std::string& name) const {
    std::ifstream in(dir_ + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool Scenario::FileExists(const std::string& name) const { return std::filesystem::exists(dir_ + name); }

// "a" and "b" give "a\r\nb\r\n"; no lines give an empty string.
std::string Scenario::CrLf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    return bytes;
}

int Scenario::CountSounds(platform::SoundKind kind) const {
    return static_cast<int>(std::count(Sounds().begin(), Sounds().end(), kind));
}

void StartUi() {
    ui::ScreenStartup();
    ui::KeyStartup();
    ui::SetBackground(1);
}

}  // namespace test
