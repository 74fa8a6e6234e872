// The configuration: CONFIG.VLM (colours, data directory, screen-save time)
// read at start-up, and the Modify Configuration menu that changes it.
#pragma once

#include <string>

namespace shell {

// The configuration of a session: CONFIG.VLM as read at start-up and as the
// Modify Configuration menu changes it. The data directory is the store's.
struct Configuration {
    // Line 1 of CONFIG.VLM: empty, or the five colours + 128 each
    // (highlight, standard, window, title, background held times 16).
    // Rebuilt only when the user accepts new colours.
    std::string ColourLine;
    // Line 3: the screen-save minutes as two digits.
    std::string ScreenSaveText = "00";
    // Set by each change made in the menu; the file is written when it is left.
    bool ConfigChanged = false;
    int ConfigChoice = 1;
    // The file CONFIG.VLM in the start-up directory, under the name it was
    // found by (a new file is config.vlm).
    std::string ConfigFileName;
};

void ReadConfig(Configuration& config);
void WriteConfig(const Configuration& config);
void ShowConfigMenu(Configuration& config);
void ConfigKey(Configuration& config);
void ShowConfigItems(Configuration& config, int item);
void ChooseConfigItem(Configuration& config, int item);
void ChangeColours(Configuration& config);
void ChangeDirectory(Configuration& config);
void ChangeScreenSave(Configuration& config);

}  // namespace shell
