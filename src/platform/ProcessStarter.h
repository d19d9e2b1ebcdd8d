#pragma once

#include <string>
#include <vector>

// How a started program fared within the wait its starter allowed.
struct StartOutcome {
    enum class State {
        FailedToStart, // `error` holds the errno
        Exited,        // `exitCode` holds its code, -1 when a signal ended it
        Running,       // still running when the wait ended; it runs on unwatched
    };
    State state = State::Running;
    int error = 0;
    int exitCode = 0;
};

// Starts other programs: directly, never through a shell, so every argument
// reaches the program exactly as given.
class IProcessStarter {
public:
    virtual ~IProcessStarter() = default;
    // Starts argv[0], searched in PATH, and waits at most `waitMs` for it to
    // end. A program still running by then is left to run on its own.
    virtual StartOutcome Start(const std::vector<std::string>& argv, int waitMs) = 0;
};

// The real starter. The program gets its own process group, reads from
// /dev/null and inherits no descriptor but standard input, output and error;
// nothing it does can keep us waiting past the given time, and it leaves no
// zombie behind. While waiting on the application's thread, events other
// than user input go on.
class ProcessStarter : public IProcessStarter {
public:
    StartOutcome Start(const std::vector<std::string>& argv, int waitMs) override;
};
