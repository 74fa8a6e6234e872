// The terminal platform on ncursesw.
#pragma once

#include <functional>

namespace platform {

// Called on SIGTERM, SIGHUP and SIGQUIT before the terminal is put back and
// the program ends, when set; runs inside the signal handler.
inline void (*OnTerminate)() = nullptr;

// Brings up the terminal platform, sets platform::Current, runs program and
// restores the terminal on every way out. Returns the exit code.
int RunInTerminal(int argc, char** argv, const std::function<int()>& program);

}  // namespace platform
