#pragma once

#include <cstdint>

// Time since the machine started, counting the time it spent suspended, in
// milliseconds. The countdown measures real time with it: a machine that
// slept through a due pass runs it on waking.
class IBootClock {
public:
    virtual ~IBootClock() = default;
    virtual int64_t NowMs() const = 0;
};

// CLOCK_BOOTTIME.
class SystemBootClock : public IBootClock {
public:
    int64_t NowMs() const override;
};
