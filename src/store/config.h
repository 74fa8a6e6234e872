// CONFIG.VLM, the configuration file in the start-up directory: three lines,
// the colours, the data directory and the screen-save minutes.
#pragma once

#include <optional>
#include <string>

namespace store {

constexpr std::size_t ColourLineLength = 5;
constexpr std::size_t MinutesLength = 2;

struct ConfigFile {
    // Line 1: empty, or the five colours + 128 each (highlight, standard,
    // window, title, background held times 16).
    std::string ColourLine;
    // Line 2: the folder of the tree files in DOS form.
    std::string DataDirectory;
    // Line 3: the screen-save minutes as two digits.
    std::string ScreenSaveText = "00";
};

// CONFIG.VLM in the start-up directory, under the name it is found by (a
// new file is config.vlm).
std::string ConfigPath();
// The file's lines, each cut to its length; nothing when it cannot be read.
std::optional<ConfigFile> ReadConfigFile(const std::string& path);
// Writes the three lines safely; false when the file could not be written.
bool WriteConfigFile(const std::string& path, const ConfigFile& config);

}  // namespace store
