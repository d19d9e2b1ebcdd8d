// Starting real programs: without a shell, with a bounded wait, leaving no
// zombie, and with errno for what could not start.

#include "RecordingBrowser.h"
#include "TestDir.h"
#include "platform/ProcessStarter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <fstream>
#include <gmock/gmock.h>
#include <unistd.h>

using ::testing::ElementsAre;
using State = StartOutcome::State;

namespace {

TEST(ProcessStarter, AnEarlyExitIsSeenWithItsCode) {
    ProcessStarter starter;
    const StartOutcome o = starter.Start({"sh", "-c", "exit 3"}, 10000);
    EXPECT_EQ(o.state, State::Exited);
    EXPECT_EQ(o.exitCode, 3);
}

TEST(ProcessStarter, ArgumentsArriveExactlyAsGivenWithNoShellBetween) {
    ScopedTestDir dir;
    RecordingBrowser browser;
    ProcessStarter starter;
    const std::vector<std::string> args{"a b",  "$(touch pwned)", "x;touch pwned2",
                                        "`id`", "\"q\"",          ""};
    std::vector<std::string> argv{browser.script()};
    argv.insert(argv.end(), args.begin(), args.end());

    EXPECT_EQ(starter.Start(argv, 10000).state, State::Exited);

    EXPECT_THAT(browser.Runs(1), ElementsAre(args));
    EXPECT_FALSE(dir.Exists("pwned"));
    EXPECT_FALSE(dir.Exists("pwned2"));
}

struct FailCase {
    const char* name;
    std::string program; // relative to a fresh folder
    std::string content; // empty: no such file
    bool executable;
    int error;
};

class StartFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(StartFailure, GivesTheErrno) {
    ScopedTestDir dir;
    if (!GetParam().content.empty()) {
        dir.Write(GetParam().program, GetParam().content);
        QFile::setPermissions(QString::fromStdString(dir.File(GetParam().program)),
                              GetParam().executable ? QFile::ReadOwner | QFile::ExeOwner
                                                    : QFile::ReadOwner);
    }
    ProcessStarter starter;
    const StartOutcome o = starter.Start({dir.File(GetParam().program), "x"}, 1000);
    EXPECT_EQ(o.state, State::FailedToStart);
    EXPECT_EQ(o.error, GetParam().error) << strerror(o.error);
}

INSTANTIATE_TEST_SUITE_P(ProcessStarter, StartFailure,
                         ::testing::Values(FailCase{"Missing", "nothing-here", "", false, ENOENT},
                                           FailCase{"NotExecutable", "plain", "#!/bin/sh\nexit 0\n",
                                                    false, EACCES},
                                           FailCase{"NotAProgram", "garbage",
                                                    "\x7f"
                                                    "ELF garbage",
                                                    true, ENOEXEC}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProcessStarter, AProgramNotInThePathIsMissing) {
    ProcessStarter starter;
    const StartOutcome o = starter.Start({"corvalen-no-such-program", "x"}, 1000);
    EXPECT_EQ(o.state, State::FailedToStart);
    EXPECT_EQ(o.error, ENOENT);
}

// The zombies among this process's children, from /proc.
int Zombies() {
    int count = 0;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isPid = false;
        entry.toInt(&isPid);
        if (!isPid)
            continue;
        std::ifstream stat(("/proc/" + entry + "/stat").toStdString());
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int ppid = 0;
        if (sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && state == 'Z' &&
            ppid == getpid())
            ++count;
    }
    return count;
}

TEST(ProcessStarter, AProgramThatOutlivesTheWaitRunsOnAndIsCollectedLater) {
    ProcessStarter starter;
    const StartOutcome o = starter.Start({"sleep", "0.3"}, 20);
    EXPECT_EQ(o.state, State::Running);
    QThread::msleep(1000);
    EXPECT_EQ(Zombies(), 0);
}

TEST(ProcessStarter, AnUnawaitedStartLeavesNoZombie) {
    ProcessStarter starter;
    EXPECT_NE(starter.Start({"true"}, 0).state, State::FailedToStart);
    QThread::msleep(500);
    EXPECT_EQ(Zombies(), 0);
}

TEST(ProcessStarter, EventsGoOnWhileItWaits) {
    bool fired = false;
    QTimer::singleShot(50, [&] { fired = true; });
    ProcessStarter starter;
    EXPECT_EQ(starter.Start({"sleep", "0.5"}, 10000).state, State::Exited);
    EXPECT_TRUE(fired);
}

} // namespace
