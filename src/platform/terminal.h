// The terminal platform: a terminal described by terminfo.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Called, when set, on SIGTERM, SIGHUP (the terminal gone), SIGQUIT and
// SIGINT before the terminal is put back and the program ends by that
// signal. It runs on the program's own path, not in the signal handler: at
// the program's next look for a key (a wait for a key wakes at once), with
// a few seconds' grace before the handler ends the program without it.
// What it returns is written to standard error once the terminal is put
// back (empty for nothing).
inline std::string (*OnTerminate)() = nullptr;

// Brings up the terminal platform, sets platform::Current, runs program and
// restores the terminal on every way out. Returns the exit code.
int RunInTerminal(const std::function<int()>& program);

}  // namespace platform
