// The machine of a program that has no terminal: the system's clock and the
// folder it was started in.
#include "platform/system.h"

#include <ctime>
#include <filesystem>

namespace platform {

DateTime System::Now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_wday, tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::size_t System::FreeMemory() { return std::size_t{1} << 30; }

std::string System::StartDirectory() {
    std::error_code ec;
    std::string dir = std::filesystem::current_path(ec).string();
    return dir.empty() || dir.back() == '/' ? dir : dir + '/';
}

}  // namespace platform
