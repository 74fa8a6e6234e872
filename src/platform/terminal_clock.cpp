// The clock of the terminal platform: the local time, and a timer that
// wakes the key wait as each minute begins so that the clock on the screen
// moves on.
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "platform/terminal_parts.h"

namespace platform::terminal {

long long MonotonicNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

MinuteClock::MinuteClock() {
#ifdef VELMORA_TEST_CLOCK
    if (const char* offset = std::getenv("VELMORA_TEST_CLOCK_OFFSET")) offset_ = std::atoll(offset);
#endif
    timer_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    Arm();
}

MinuteClock::~MinuteClock() {
    if (timer_ >= 0) ::close(timer_);
}

// The clock the minute timer runs on.
DateTime MinuteClock::Now() const {
    timespec clock{};
    ::clock_gettime(CLOCK_REALTIME, &clock);
    std::time_t t = clock.tv_sec + offset_;
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_wday, tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59)};
}

// Ten milliseconds after the present minute ends, so that the clock then
// shows the next one.
void MinuteClock::Arm() {
    if (timer_ < 0) return;
    timespec clock{};
    ::clock_gettime(CLOCK_REALTIME, &clock);
    std::time_t shown = clock.tv_sec + offset_;
    std::tm tm{};
    localtime_r(&shown, &tm);
    itimerspec at{};
    at.it_value.tv_sec = clock.tv_sec - std::min(tm.tm_sec, 59) + 60;
    at.it_value.tv_nsec = 10'000'000;
    if (::timerfd_settime(timer_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr) != 0) {
        ::close(timer_);
        timer_ = -1;
    }
}

void MinuteClock::TakeExpiry() {
    // Its count of expiries, or ECANCELED when the clock was set.
    std::uint64_t expiries = 0;
    ssize_t ignored = ::read(timer_, &expiries, sizeof expiries);
    (void)ignored;
    Arm();
}

int MinuteClock::TimeoutMs() const {
    if (timer_ >= 0) return -1;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    long intoMinute = ((now.tv_sec + offset_) % 60) * 1000 + now.tv_nsec / 1000000;
    return static_cast<int>(60000 - intoMinute + 10);
}

}  // namespace platform::terminal
