// The platform of a plain console program: files go through the platform
// layer's file operations like the program's own; nothing needs the screen,
// the keyboard or the printer.
#pragma once

#include "platform/platform.h"

namespace tool {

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
    platform::DateTime Now() override;
    void Sound(platform::SoundKind, std::span<const platform::Tone>) override {}
    std::uint8_t PrintByte(std::uint8_t) override { return platform::PrinterNotReady; }
    std::uint8_t EndPrintJob() override { return 0; }
    std::size_t FreeMemory() override { return std::size_t{1} << 30; }
    std::string StartDirectory() override;
};

}  // namespace tool
