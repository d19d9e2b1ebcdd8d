// Starting real programs: without a shell, with a bounded wait, leaving no
// zombie, and with errno for what could not start.

#include "FtpServer.h"
#include "RecordingBrowser.h"
#include "TestDir.h"
#include "components/ftp/FtpSession.h"
#include "platform/ProcessStarter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <fstream>
#include <gmock/gmock.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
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

    EXPECT_THAT(browser.Runs(), ElementsAre(args));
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

// This process's children, from /proc: those that run, and those that have
// ended but wait to be collected (zombies).
struct Children {
    int running = 0;
    int zombies = 0;
};

Children OwnChildren() {
    Children children;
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
        if (sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2 || ppid != getpid())
            continue;
        ++(state == 'Z' ? children.zombies : children.running);
    }
    return children;
}

// Waits up to a minute for every child to have ended and been collected.
::testing::AssertionResult AllChildrenCollected() {
    QDeadlineTimer deadline(60000);
    for (;;) {
        const Children c = OwnChildren();
        if (c.running == 0 && c.zombies == 0)
            return ::testing::AssertionSuccess();
        if (deadline.hasExpired())
            return ::testing::AssertionFailure()
                   << c.running << " still running, " << c.zombies << " never collected";
        QThread::msleep(20);
    }
}

// A program that ends once the test has written "go" in its folder, or after
// about a minute, should the test never do so.
const std::vector<std::string> kUntilGo{
    "sh", "-c", "n=0; until [ -e go ] || [ $n -ge 3000 ]; do sleep 0.02; n=$((n+1)); done"};

TEST(ProcessStarter, AProgramThatOutlivesTheWaitRunsOnAndIsCollectedLater) {
    ScopedTestDir dir;
    ProcessStarter starter;
    const StartOutcome o = starter.Start(kUntilGo, 20);
    EXPECT_EQ(o.state, State::Running);
    dir.Write("go", "");
    EXPECT_TRUE(AllChildrenCollected());
}

TEST(ProcessStarter, AnUnawaitedStartLeavesNoZombie) {
    ProcessStarter starter;
    EXPECT_NE(starter.Start({"true"}, 0).state, State::FailedToStart);
    EXPECT_TRUE(AllChildrenCollected());
}

// What the program holds open is no business of the browser: a link clicked
// after a pass that failed half-way would otherwise hand the FTP control
// connection (libcurl opens its sockets without close-on-exec) to xdg-open
// and to the browser it starts. The child lists what it was given.
TEST(ProcessStarter, AStartedProgramGetsOnlyStandardInputOutputAndError) {
    ScopedTestDir dir;
    FtpServer server;
    FtpSession session;
    session.Connect({FtpServer::kHost, server.port(), true, 10});
    ASSERT_TRUE(session.IsConnected());
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0); // inheritable
    ProcessStarter starter;

    const StartOutcome o =
        starter.Start({"sh", "-c", "exec ls -l /proc/self/fd >" + dir.File("fds")}, 10000);

    ::close(pair[0]);
    ::close(pair[1]);
    session.Quit();
    ASSERT_EQ(o.state, State::Exited);
    ASSERT_EQ(o.exitCode, 0);
    // "lrwx------ 1 root root 64 ... 3 -> /proc/1234/fd": ls reads the
    // folder through a descriptor of its own; that is the only other one.
    std::istringstream listing(dir.Read("fds"));
    std::vector<int> given;
    for (std::string line; std::getline(listing, line);) {
        const size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos)
            continue;
        const int fd = std::stoi(line.substr(line.rfind(' ', arrow - 1) + 1));
        const std::string target = line.substr(arrow + 4);
        if (fd > 2 && target.starts_with("/proc/") && target.ends_with("/fd"))
            continue;
        given.push_back(fd);
        EXPECT_THAT(target, Not(HasSubstr("socket:"))) << "descriptor " << fd;
    }
    EXPECT_THAT(given, ElementsAre(0, 1, 2)) << dir.Read("fds");
}

TEST(ProcessStarter, EventsGoOnWhileItWaits) {
    // The program ends only once a timer of the waiting thread has run.
    ScopedTestDir dir;
    QObject thisTest; // the timer goes with the test, fired or not
    QTimer::singleShot(50, &thisTest, [&] { dir.Write("go", ""); });
    ProcessStarter starter;
    EXPECT_EQ(starter.Start(kUntilGo, 90000).state, State::Exited);
    EXPECT_TRUE(AllChildrenCollected());
}

} // namespace
