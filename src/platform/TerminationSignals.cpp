/*
 * Turns SIGTERM and SIGINT into calls on the Qt event loop through one pipe that the whole process
 * shares. The handler writes the signal's number as a single byte. A QSocketNotifier on the read
 * end calls Read, which drains the pipe and passes each number to the callback.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Read end first, write end second; both stay -1 until SetUp succeeds.
int g_pipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int signal) {
    // write can change errno in the middle of the code that the signal interrupted.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe only loses a repeat of a signal that is already waiting.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &number, 1);
    errno = saved;
}

bool SetUp() {
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 &&
           ::sigaction(SIGINT, &action, nullptr) == 0;
}

} // namespace

bool TerminationSignals::Install() {
    // A function-local static, so SetUp runs once and its result is reused.
    static const bool installed = SetUp();
    return installed;
}

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal)
    : m_onSignal(std::move(onSignal)) {
    if (!Install())
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::Read);
}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::Read() {
    unsigned char numbers[16];
    for (;;) {
        // The read end is non-blocking, so an empty pipe ends the loop instead of waiting.
        const ssize_t n = ::read(g_pipe[0], numbers, sizeof numbers);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            if (m_onSignal)
                m_onSignal(numbers[i]);
    }
}
