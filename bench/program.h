// The program's modules on the headless platform for the benchmarks: started
// as the shell starts them, in a folder of generated trees, driven one key
// at a time the way the main loop drives them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/headless.h"
#include "shell/shell.h"

namespace bench {

// The folder of generated trees (family.vlm with 90 trees, tree 1 a full
// table), made once per process and removed at its end.
const std::string& TreeFolder();

class Program {
public:
    // machine: the headless platform to run on; one of its own by default.
    explicit Program(std::unique_ptr<platform::Headless> machine = nullptr);
    // On the platform already set up (platform::Current, the terminal), in
    // the directory it was started in.
    struct OnCurrentPlatform {};
    explicit Program(OnCurrentPlatform);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    platform::Headless& Machine() { return *machine_; }

    // Scripts a key the way a user gives it: the program first waits (one
    // pass of WaitKey: clock, indicators, the screen presented), then the key
    // arrives.
    void Key(std::uint8_t code);
    void Extended(std::uint8_t scan);
    void Type(const std::string& text);

    // One pass of the main loop: WaitKey, then the key handler of the
    // current screen mode.
    void Step();
    // The same without a key to wait for: LastKey is set as WaitKey would
    // set it, the key handler runs, then the clock is drawn and the screen
    // presented as WaitKey does before it waits.
    void Handle(std::uint8_t code, bool extended);

    // Start-up as the shell makes it, up to the main menu on the screen.
    void Start();
    // Retrieves tree 1 (the full table) and opens the browser on it.
    void OpenBrowser();

private:
    std::unique_ptr<platform::Headless> machine_;
    shell::Session session_;
};

}  // namespace bench
