/*
 * Loads and stores the program's settings as three plain text lines through the platform host,
 * without interpreting their values.
 */
#include "store/config.h"

#include <vector>

#include "platform/system.h"
#include "store/family.h"
#include "store/text.h"

namespace store {

std::string ConfigPath() { return platform::ResolvePath(platform::Host->StartDirectory() + "config.vlm"); }

std::optional<ConfigFile> ReadConfigFile(const std::string& path) {
    std::optional<std::string> bytes = platform::Host->ReadFile(path);
    if (!bytes) return std::nullopt;
    std::vector<std::string> lines = platform::SplitLines(*bytes);
    // A line past the end of the file reads as empty, so a shorter file still loads; a missing
    // third line gives "", not the "00" default.
    auto line = [&](std::size_t i, std::size_t max) { return i < lines.size() ? Cut(lines[i], max) : std::string(); };
    return ConfigFile{line(0, ColourLineLength), line(1, DirectoryLength), line(2, MinutesLength)};
}

bool WriteConfigFile(const std::string& path, const ConfigFile& config) {
    // The order must match the indexes 0 to 2 in ReadConfigFile.
    std::string bytes = config.ColourLine + "\r\n" + config.DataDirectory + "\r\n" + config.ScreenSaveText + "\r\n";
    return platform::Host->WriteFileSafely(path, bytes) == platform::WriteResult::Written;
}

}  // namespace store
