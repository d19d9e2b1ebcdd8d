#pragma once

#include "platform/ElapsedTicks.h"
#include "platform/Timer.h"

#include <QTimer>
#include <functional>

class IBootClock;

// A timer of the main window on the UI thread: timer 1 of the schedule. Each
// message comes with the seconds of real time it stands for (see
// ElapsedTicks): 1, or more after the machine slept.
class WindowTimer : public ITimer {
public:
    WindowTimer(std::function<void(int seconds)> onTick, const IBootClock& clock);

    void Start(int periodMs) override;
    void Stop() override;
    bool IsRunning() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    ElapsedTicks m_ticks;
};
