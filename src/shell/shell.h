// The program shell: start-up, the main loop, the main menu and shutdown.
#pragma once

#include <cstdint>
#include <string>

namespace shell {

constexpr const char* VersionTag = "VLM 1.26";

// Which key handler the main loop calls.
enum class Mode { MainMenu = 0, Configuration = 1, Browser = 2, ListMenu = 3 };
inline Mode ScreenMode = Mode::MainMenu;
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

}  // namespace shell
