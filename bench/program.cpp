/*
 * Runs the program's modules inside a benchmark process, without the shell's own main loop.
 * TreeFolder makes the generated trees on first use, and a Program then starts the modules on a
 * platform and feeds them keys. On a headless machine keys are queued first and consumed by Step;
 * on a platform already set up, Handle passes each key straight in. The modules keep their state
 * in globals, so Programs must be used one after another.
 */
#include "program.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "browser/browser.h"
#include "gentree.h"
#include "reports/listmenu.h"
#include "shell/config.h"
#include "shell/help.h"
#include "shell/shell.h"
#include "store/family.h"
#include "store/records.h"
#include "store/text.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace bench {

namespace {

std::string folder;

// Runs at exit, where errors are ignored rather than thrown.
void RemoveFolder() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

}  // namespace

const std::string& TreeFolder() {
    if (folder.empty()) {
        std::string base = std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX";
        // mkdtemp replaces the X's in place, so it needs a writable copy ending in a null
        // character.
        std::vector<char> buffer(base.begin(), base.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) throw std::runtime_error("cannot make a temporary folder");
        folder = std::string(buffer.data()) + "/";
        std::atexit(RemoveFolder);
        platform::Headless machine(folder);
        platform::Use(&machine);
        WriteTreeFolder(folder);
        // The local machine is about to be destroyed, so the platform must not go on pointing to
        // it.
        platform::Use(nullptr);
    }
    return folder;
}

Program::Program(std::unique_ptr<platform::Headless> machine) {
    // Comes before Use below, because the first call leaves no platform set.
    const std::string& trees = TreeFolder();
    machine_ = machine ? std::move(machine) : std::make_unique<platform::Headless>(trees);
    platform::Use(machine_.get());
    Start();
}

// machine_ stays null here, so Key, Extended, Type and Machine must not be called.
Program::Program(OnCurrentPlatform) { Start(); }

Program::~Program() {
    store::ReleaseRecordTable();
    if (machine_ && platform::Current == machine_.get()) platform::Use(nullptr);
}

void Program::Key(std::uint8_t code) {
    machine_->PushClock(0);
    machine_->PushKey(code);
}

void Program::Extended(std::uint8_t scan) {
    machine_->PushClock(0);
    machine_->PushExtended(scan);
}

void Program::Type(const std::string& text) {
    for (char c : text) Key(static_cast<std::uint8_t>(c));
}

// One Step can use up many queued keys, since a handler such as a form reads further keys itself.
void Program::Step() {
    ui::WaitKey();
    switch (shell::ScreenMode) {
        case shell::Mode::MainMenu: shell::MainMenuKey(session_); break;
        case shell::Mode::Configuration: shell::ConfigKey(session_.Config); break;
        case shell::Mode::Browser: browser::BrowserKey(); break;
        case shell::Mode::ListMenu: reports::ListKey(); break;
    }
}

void Program::Handle(std::uint8_t code, bool extended) {
    ui::LastKey = code;
    ui::IsExtendedKey = extended;
    // Extended keys carry scan codes, which must not be taken for Esc or Ctrl-C.
    ui::Cancelled = !extended && (code == ui::key::Esc || code == ui::key::CtrlC);
    switch (shell::ScreenMode) {
        case shell::Mode::MainMenu: shell::MainMenuKey(session_); break;
        case shell::Mode::Browser: browser::BrowserKey(); break;
        default: break;
    }
    ui::WriteAt(1, 2, ui::DateText(), ui::InverseAttr);
    ui::WriteAt(1, 37, ui::TimeText(), ui::InverseAttr);
    ui::SetCursor(0, 0, 0);
    ui::PresentScreen();
}

// Resets the globals an earlier Program may have changed. To call it again on the same Program,
// release the record table first.
void Program::Start() {
    ui::ScreenStartup();
    ui::KeyStartup();
    store::AllocateRecordTable();
    store::CurrentTree = 0;
    shell::ScreenMode = shell::Mode::MainMenu;
    ui::HotKey = ui::key::F1;
    ui::HotKeyHandler = shell::ShowHelp;
    store::ModifiedFlag = false;
    shell::QuitRequested = false;
    shell::ReadConfig(session_.Config);
    store::ReadFamilyIndex();
    ui::SetBackground(ui::BackgroundColor / 16);
    ui::DrawTopLine(shell::VersionTag);
    shell::ShowMainMenu(1);
}

void Program::OpenBrowser() {
    if (!store::LoadTree(1)) throw std::runtime_error("tree 1 cannot be read");
    browser::EnterBrowser();
    // EnterBrowser's success is read from the screen mode, so a benchmark cannot go on timing the
    // wrong screen.
    if (shell::ScreenMode != shell::Mode::Browser) throw std::runtime_error("the browser did not open");
}

}  // namespace bench
