// The program shell: start-up, the main loop, the main menu, the tree
// dialogs and shutdown.
#pragma once

#include <cstdint>
#include <string>

#include "shell/config.h"
#include "version.h"

namespace shell {

constexpr const char* VersionTag = "VLM " VELMORA_VERSION;

// Which key handler the main loop calls.
enum class Mode { MainMenu = 0, Configuration = 1, Browser = 2, ListMenu = 3 };
inline Mode ScreenMode = Mode::MainMenu;
inline int MainMenuChoice = 1;
inline bool QuitRequested = false;

// The state of one run of the program that its start makes and hands down.
struct Session {
    Configuration Config;
};

// Runs the whole program on platform::Current with a fresh session; returns
// the exit code.
int Run(Session& session);

void ShowMainMenu(int item);
void ShowMainItems(int item);
void ChooseMainItem(Session& session, int item);
void MainMenuKey(Session& session);
void ShowCurrentTree();
void AskSaveTree();

// The tree operations of the main menu (trees.cpp). SaveTree writes the
// current tree, or, when its file changed on disk, saves it as a new tree;
// its messages go to the status line.
void RetrieveTree();
void CreateTree();
void SaveTree();
void DeleteTree();

}  // namespace shell
