#include "platform/ProcessStarter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kPollMs = 10;

// A finished child as an outcome; none while it still runs.
std::optional<StartOutcome> Reap(pid_t pid) {
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        return std::nullopt;
    StartOutcome outcome{StartOutcome::State::Exited};
    if (r < 0) // someone else reaped it: it ended, how is not known
        outcome.state = StartOutcome::State::Running;
    else
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// Waits for the child on the calling thread's event loop, so that the
// window goes on painting; user input waits.
std::optional<StartOutcome> WaitLive(pid_t pid, int waitMs) {
    std::optional<StartOutcome> outcome;
    QDeadlineTimer deadline(waitMs);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        outcome = Reap(pid);
        if (outcome || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return outcome ? outcome : Reap(pid);
}

std::optional<StartOutcome> WaitPlain(pid_t pid, int waitMs) {
    QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (std::optional<StartOutcome> outcome = Reap(pid))
            return outcome;
        if (deadline.hasExpired())
            return std::nullopt;
        QThread::msleep(kPollMs);
    }
}

// The program outlived the wait: a thread of its own collects it when it
// ends, however long that takes.
void ReapLater(pid_t pid) {
    std::thread([pid] {
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawnattr_init(&attr);
        posix_spawn_file_actions_init(&actions);
        // Its own process group: a Ctrl+C meant for us does not end the
        // browser. Signals start unblocked and at their defaults.
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setpgroup(&attr, 0);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                            POSIX_SPAWN_SETSIGDEF);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // Only standard input, output and error: whatever else is open here
        // (libcurl opens its sockets without close-on-exec, so the FTP
        // control connection among them) is no business of a browser.
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
};

} // namespace

StartOutcome ProcessStarter::Start(const std::vector<std::string>& argv, int waitMs) {
    if (argv.empty() || argv.front().empty())
        return {StartOutcome::State::FailedToStart, ENOENT};
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    SpawnSetup setup;
    pid_t pid = 0;
    const int error =
        ::posix_spawnp(&pid, args[0], &setup.actions, &setup.attr, args.data(), environ);
    if (error != 0)
        return {StartOutcome::State::FailedToStart, error};

    std::optional<StartOutcome> outcome;
    if (waitMs > 0) {
        const QCoreApplication* app = QCoreApplication::instance();
        outcome = app && QThread::currentThread() == app->thread() ? WaitLive(pid, waitMs)
                                                                   : WaitPlain(pid, waitMs);
    } else {
        outcome = Reap(pid);
    }
    if (outcome)
        return *outcome;
    ReapLater(pid);
    return {StartOutcome::State::Running};
}
