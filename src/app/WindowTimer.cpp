/*
 * Drives a coarse QTimer whose timeouts pass ElapsedTicks' second count to onTick; Start resets
 * that count before starting the timer.
 */
#include "app/WindowTimer.h"

WindowTimer::WindowTimer(std::function<void(int)> onTick, const IBootClock& clock)
    : m_ticks(clock) {
    m_timer.setTimerType(Qt::CoarseTimer);
    QObject::connect(&m_timer, &QTimer::timeout,
                     [this, onTick = std::move(onTick)] { onTick(m_ticks.Tick()); });
}

void WindowTimer::Start(int periodMs) {
    m_ticks.Restart();
    m_timer.start(periodMs);
}

void WindowTimer::Stop() {
    m_timer.stop();
}
