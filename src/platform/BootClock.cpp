/*
 * Reads CLOCK_BOOTTIME and truncates seconds plus nanoseconds to whole milliseconds.
 */
#include "platform/BootClock.h"

#include <ctime>

int64_t SystemBootClock::NowMs() const {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}
