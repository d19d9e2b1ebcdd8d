#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// SIGTERM and SIGINT (logout, shutdown, kill, Ctrl+C) as a call on the event
// loop of the thread that made the object. The signal handler only writes
// the signal's number into a pipe; the work happens when the event loop,
// or a local loop that waits for a transfer, reads it.
//
//   int main() {
//       TerminationSignals::Install(); // first: a signal from now on waits
//       QApplication app(...);
//       TerminationSignals ending([&](int) { window.close(); });
//       ...
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers, once per process; a signal that comes before
    // an object exists waits in the pipe for it. Returns false when the
    // pipe or a handler could not be set up (the default action stays).
    static bool Install();

    // Installs the handlers if need be. `onSignal` gets the signal's number,
    // once for each signal that arrives.
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals() override;

private:
    void Read();

    std::function<void(int)> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};
