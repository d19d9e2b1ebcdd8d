#pragma once

#include <cstdint>

class IBootClock;

// How many seconds of real time each message of a one-second timer stands
// for. A timer message normally stands for one second, whatever its jitter,
// so the countdown shows every second in turn. When real time has run ahead
// of the messages by two seconds or more (the machine slept, or was too busy
// to deliver them), the next message makes up the whole difference at once.
//
//   ElapsedTicks ticks(clock);
//   ticks.Restart();         // the timer starts: count from now
//   int seconds = ticks.Tick(); // on each message: 1, or more after a sleep
class ElapsedTicks {
public:
    // Counts from now.
    explicit ElapsedTicks(const IBootClock& clock);

    // The timer (re)starts its period: time before now does not count.
    void Restart();
    // A timer message arrived: the seconds it stands for, at least 1.
    int Tick();

    // Real time ahead of the messages by this much is made up at once.
    static constexpr int64_t kCatchUpSeconds = 2;

private:
    const IBootClock& m_clock;
    int64_t m_originMs = 0;
    int64_t m_counted = 0; // seconds handed out since the origin
};
