// Sound on the terminal platform: the Linux console's speaker plays the
// tones themselves; any other terminal rings its bell.
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <time.h>

#include <cerrno>

#include "platform/terminal_platform.h"

namespace platform::terminal {

namespace {

bool PlayTones(int fd, std::span<const Tone> tones) {
    for (const Tone& t : tones) {
        int divisor = t.hertz > 0 ? 1193180 / t.hertz : 0;
        if (::ioctl(fd, KIOCSOUND, divisor) != 0) return false;
        timespec pause{t.ms / 1000, (t.ms % 1000) * 1000000L};
        while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
    }
    ::ioctl(fd, KIOCSOUND, 0);
    return true;
}

}  // namespace

void Terminal::Sound(SoundKind, std::span<const Tone> tones) {
    if (console_ && !tones.empty() && PlayTones(fd_, tones)) return;
    WriteAll(fd_, display_.Bell());
}

}  // namespace platform::terminal
