#include "shell/shell.h"

#include <cstring>

#include "browser/browser.h"
#include "reports/listmenu.h"

#include "shell/config.h"
#include "shell/help.h"
#include "store/family.h"
#include "store/records.h"
#include "store/text.h"
#include "ui/editor.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace shell {

namespace {

// Short enough to end before the lock indicators at column 56.
constexpr const char* MakersNotice = "(C) 2026 The VELMORA authors";

void Startup(Session& session) {
    ui::ScreenStartup();
    ui::KeyStartup();
    store::AllocateRecordTable();
    store::CloseTree();
    ScreenMode = Mode::MainMenu;
    ui::HotKey = ui::key::F1;
    ui::HotKeyHandler = ShowHelp;
    QuitRequested = false;
    // The configuration sets DataDirectory, where the index is read.
    ReadConfig(session.Config);
    store::ReadFamilyIndex();
    ui::SetBackground(ui::BackgroundColor / 16);
    ui::DrawTopLine(VersionTag);
    ShowMainMenu(1);
    ui::WriteAt(25, 26, MakersNotice, ui::StatusAttr);
    ui::ErrorShowing = true;
    ui::ErrorEndColumn = 25 + static_cast<int>(std::strlen(MakersNotice));
}

void Shutdown() {
    store::ReleaseRecordTable();
    ui::BoxStyle = 'N';
    ui::SetBackground(0);
    ui::DrawBox(18, 1, 8, 80, ui::StatusAttr);
    ui::SetCursor(18, 1, 1);
    ui::PresentScreen();
}

void HandleKey(Session& session) {
    switch (ScreenMode) {
        case Mode::MainMenu: MainMenuKey(session); break;
        case Mode::Configuration: ConfigKey(session.Config); break;
        case Mode::Browser: browser::BrowserKey(); break;
        case Mode::ListMenu: reports::ListKey(); break;
    }
}

// The keys of a session, one by one: apart from its start and its end,
// which run once.
void HandleKeys(Session& session) {
    do {
        ui::WaitKey();
        HandleKey(session);
    } while (!QuitRequested);
}

}  // namespace

int Run(Session& session) {
    Startup(session);
    HandleKeys(session);
    Shutdown();
    return 0;
}

}  // namespace shell
