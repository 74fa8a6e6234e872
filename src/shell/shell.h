// The program shell: start-up, the main loop, the main menu, the tree
// dialogs and shutdown.
#pragma once

#include <cstdint>
#include <string>

#include "version.h"

namespace shell {

constexpr const char* VersionTag = "VLM " VELMORA_VERSION;

// Which key handler the main loop calls: 0 main menu, 1 configuration menu,
// 2 tree browser, 3 list menu.
inline int ScreenMode = 0;
inline int MainMenuChoice = 1;
inline bool QuitRequested = false;

// Runs the whole program on platform::Current; returns the exit code.
int Run();

void ShowMainMenu(int item);
void ShowMainItems(int item);
void ChooseMainItem(int item);
void MainMenuKey();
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
