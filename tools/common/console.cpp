/*
 * Supplies the local time and the current folder to the platform layer from the standard library.
 */
#include "console.h"

#include <ctime>
#include <filesystem>

namespace tool {

platform::DateTime ConsolePlatform::Now() {
    std::time_t t = std::time(nullptr);
    std::tm tm = *std::localtime(&t);
    return {tm.tm_wday, tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string ConsolePlatform::StartDirectory() {
    std::error_code ec;
    std::string dir = std::filesystem::current_path(ec).string();
    // An empty path, as after a failed lookup, must not become "/".
    return dir.empty() || dir.back() == '/' ? dir : dir + '/';
}

}  // namespace tool
