// The key pump of the terminal platform: the wait for a key, a window
// change, a signal or the next minute, and the bytes read and decoded into
// the program's keys.
#include <linux/kd.h>
#include <linux/keyboard.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/keycodes.h"
#include "platform/terminal_platform.h"

namespace platform::terminal {

namespace {

// How long the rest of an escape sequence may take to come after its Esc;
// an Esc alone that long is the Esc key.
constexpr int EscDelayMs = 25;
// The bytes of keys read at once.
constexpr std::size_t InputBlock = 512;

}  // namespace

// Takes every key that has arrived, and a change of window size; ends the
// program here when a termination signal came.
void Terminal::Pump() {
    if (EndSignal()) End();
    if (Woken()) TakeWake();
    std::size_t from = keys_.size();
    while (ReadInput() == InputBlock) {
    }
    if (decoder_.Holding()) AwaitRestOfSequence();
    if (console_) CtrlOnConsole(from);
}

// A window change or a continue after a stop, as the handlers told.
void Terminal::TakeWake() {
    // Keys typed before the window grew were typed unseen: gone first.
    if (display_.TooSmall())
        while (ReadInput() == InputBlock) {
        }
    Wakes wakes = TakeWakes();
    if (wakes.continued)
        Continue();
    else if (wakes.resized)
        Resize();
}

// The rest of an escape sequence may still be on its way, in more than one
// piece.
void Terminal::AwaitRestOfSequence() {
    while (decoder_.Holding()) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, EscDelayMs) > 0 && (p.revents & POLLIN) && ReadInput() > 0) continue;
        std::size_t before = keys_.size();
        decoder_.Flush(keys_);
        if (display_.TooSmall()) keys_.resize(before);
    }
}

// Reads and decodes what the terminal has, at most InputBlock bytes (a full
// block: there may be more); returns how many bytes came. Keys typed while
// the window is too small to show the screen are dropped: the user cannot
// see what they would do (a 'd' and a 'y' would delete the tree unseen).
std::size_t Terminal::ReadInput() {
    char bytes[InputBlock];
    ssize_t n = 0;
    do n = ::read(fd_, bytes, sizeof bytes);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return 0;
    std::size_t before = keys_.size();
    decoder_.Take(std::string_view(bytes, static_cast<std::size_t>(n)), keys_);
    if (display_.TooSmall()) keys_.resize(before);
    return static_cast<std::size_t>(n);
}

// The Linux console sends the same Home and End with Ctrl held; its shift
// state tells them apart.
void Terminal::CtrlOnConsole(std::size_t from) {
    for (std::size_t i = from; i + 1 < keys_.size(); ++i) {
        if (keys_[i] != 0) continue;
        std::uint8_t& scan = keys_[++i];
        if ((scan == key::Home || scan == key::End) && (ShiftState() & 0x04))
            scan = scan == key::Home ? key::CtrlHome : key::CtrlEnd;
    }
}

bool Terminal::KeyAvailable() {
    if (EndSignal() || Woken()) Pump();
    if (!keys_.empty()) return true;
    // A look at the terminal is a system call, and a printed report looks
    // once a line: while nothing came, the terminal is looked at once a
    // millisecond at most. The wait for a key looks at once all the same.
    long long now = MonotonicNanoseconds();
    if (now - lookedAt_ < 1000000) return false;
    Pump();
    lookedAt_ = now;
    return !keys_.empty();
}

std::uint8_t Terminal::ReadKey() {
    while (!KeyAvailable()) WaitForEvent();
    std::uint8_t code = keys_.front();
    keys_.pop_front();
    return code;
}

void Terminal::WaitForEvent() {
    // The callers have just looked for a key (KeyAvailable); a key or a
    // signal that comes after that look ends the poll at once.
    if (!keys_.empty()) return;
    // Wake for a key, a window change or the next clock minute; on the
    // Linux console also a few times a second for the lock indicators.
    // Where there is no pipe or timer, poll passes their -1 by.
    pollfd fds[3] = {{fd_, POLLIN, 0}, {WakeFd(), POLLIN, 0}, {clock_.Fd(), POLLIN, 0}};
    int ready = ::poll(fds, 3, WaitTimeout());
    // The terminal has gone away: end as when it hangs up.
    if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && EndSignal() == 0) EndSignal() = SIGHUP;
    if (fds[2].revents != 0) clock_.TakeExpiry();
    Pump();
    lookedAt_ = MonotonicNanoseconds();
}

// Milliseconds: none (-1) where the timer wakes the wait for the minute,
// else until the next minute begins; on the Linux console at most 250.
int Terminal::WaitTimeout() const {
    int timeout = clock_.TimeoutMs();
    if (console_) timeout = timeout < 0 ? 250 : std::min(timeout, 250);
    return timeout;
}

ShiftFlags Terminal::ShiftState() {
    if (!console_) return 0;
    ShiftFlags flags = 0;
    char state = 6;  // TIOCLINUX subcode: shift state
    if (::ioctl(fd_, TIOCLINUX, &state) == 0) {
        auto s = static_cast<unsigned char>(state);
        if (s & (1u << KG_SHIFTR)) flags |= 0x01;
        if (s & (1u << KG_SHIFTL)) flags |= 0x02;
        if ((s & (1u << KG_SHIFT)) && !(flags & 0x03)) flags |= 0x02;
        if (s & (1u << KG_CTRL)) flags |= 0x04;
        if (s & ((1u << KG_ALT) | (1u << KG_ALTGR))) flags |= 0x08;
    }
    char leds = 0;
    if (::ioctl(fd_, KDGKBLED, &leds) == 0) {
        if (leds & K_SCROLLLOCK) flags |= 0x10;
        if (leds & K_NUMLOCK) flags |= 0x20;
        if (leds & K_CAPSLOCK) flags |= 0x40;
    }
    return flags;
}

}  // namespace platform::terminal
