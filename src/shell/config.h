// The configuration: CONFIG.VLM (colours, data directory, screen-save time)
// read at start-up, and the Modify Configuration menu that changes it.
#pragma once

#include <string>

namespace shell {

// Line 1 of CONFIG.VLM: empty, or the five colours + 128 each (highlight,
// standard, window, title, background held times 16). Rebuilt only when the
// user accepts new colours.
inline std::string ColourLine;
// Line 3: the screen-save minutes as two digits.
inline std::string ScreenSaveText = "00";
// Set by each change made in the menu; the file is written when it is left.
inline bool ConfigChanged = false;
inline int ConfigChoice = 1;
// The file CONFIG.VLM in the start-up directory, under the name it was
// found by (a new file is config.vlm).
inline std::string ConfigFileName;

void ReadConfig();
void WriteConfig();
void ShowConfigMenu();
void ConfigKey();
void ShowConfigItems(int item);
void ChooseConfigItem(int item);
void ChangeColours();
void ChangeDirectory();
void ChangeScreenSave();

}  // namespace shell
