/*
 * Each Tick counts one second and compares that count with the whole seconds elapsed since
 * Restart.
 */
#include "platform/ElapsedTicks.h"

#include "platform/BootClock.h"

#include <algorithm>
#include <limits>

ElapsedTicks::ElapsedTicks(const IBootClock& clock)
    : m_clock(clock) {
    Restart();
}

void ElapsedTicks::Restart() {
    m_originMs = m_clock.NowMs();
    m_counted = 0;
}

int ElapsedTicks::Tick() {
    ++m_counted;
    const int64_t real = (m_clock.NowMs() - m_originMs) / 1000;
    const int64_t behind = real - m_counted;
    // After the increment, counted 5 against real 8 is 3 behind: Tick returns 4 and sets the count
    // to 8.
    if (behind < kCatchUpSeconds)
        return 1;
    m_counted = real;
    return static_cast<int>(std::min<int64_t>(1 + behind, std::numeric_limits<int>::max()));
}
