// velmora-site: a plain console program. Files go through the platform
// layer's file operations like the program's own; nothing here needs the
// screen, the keyboard or the printer.
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "site.h"
#include "platform/platform.h"

namespace {

class ConsolePlatform : public platform::Platform {
public:
    void Present(std::span<const platform::Cell, platform::ScreenCells>) override {}
    void SetCursor(int, int, int) override {}
    void SetBorder(int) override {}
    bool IsMonochrome() override { return true; }
    bool KeyAvailable() override { return false; }
    std::uint8_t ReadKey() override { return 27; }
    void WaitForEvent() override {}
    platform::ShiftFlags ShiftState() override { return 0; }
    platform::DateTime Now() override {
        std::time_t t = std::time(nullptr);
        std::tm tm = *std::localtime(&t);
        return {tm.tm_wday, tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec};
    }
    void Sound(platform::SoundKind, std::span<const platform::Tone>) override {}
    std::uint8_t PrintByte(std::uint8_t) override { return platform::PrinterNotReady; }
    void EndPrintJob() override {}
    std::size_t FreeMemory() override { return std::size_t{1} << 30; }
    std::string StartDirectory() override {
        std::error_code ec;
        std::string dir = std::filesystem::current_path(ec).string();
        return dir.empty() || dir.back() == '/' ? dir : dir + '/';
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    ConsolePlatform console;
    platform::Current = &console;
    std::vector<std::string> args(argv + 1, argv + argc);
    int code = site::Run(args, std::cout, std::cerr);
    std::cout.flush();
    return code;
}
