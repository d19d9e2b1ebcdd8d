// When publishing stops and works again: the rules over a run of passes
// with a clock of the test's own, heard by a recording notification service
// on a private session bus; and the words of the tray's tooltip.
#include "RecordingNotifications.h"
#include "SessionBus.h"
#include "WaitUntil.h"
#include "unattended/DesktopNotifications.h"
#include "unattended/PublishingRecord.h"
#include "unattended/StoppedNotices.h"
#include "unattended/TrayStatus.h"

#include <cstdlib>
#include <ctime>
#include <gmock/gmock.h>

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

constexpr int64_t kStart = 1714557600; // 2024-05-01 10:00:00 UTC

// Sets TZ to UTC, replacing any TZ already in the environment, and calls tzset so the C library
// rereads it before formatting anything. Without this, the times in notice bodies and tooltips
// would come out in the machine's zone and would not match the UTC strings expected below.
class UtcTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

// One pass of a run: the minute it ended, and how it went.
struct Pass {
    // Minutes after kStart. It may be negative, to model a clock that was set back.
    int minute;
    char outcome; // 'P' published, 'F' failed, 'H' half: the picture went, the page did not
};

// The name also becomes the gtest parameter name, so it may hold only letters, digits and
// underscores.
struct RunCase {
    const char* name;
    std::vector<Pass> passes;
    // Each notice heard, "stopped" or "works" (again), and the minute of the
    // pass that brought it.
    std::vector<std::string> heard;
};

class NoticeRules : public UtcTest, public ::testing::WithParamInterface<RunCase> {
protected:
    // Runs once, before the first case. Every RunCase then shares the one private bus, and
    // TearDownTestSuite deletes it and sets the pointer back to null.
    static void SetUpTestSuite() { s_bus = new SessionBus; }
    static void TearDownTestSuite() {
        delete s_bus;
        s_bus = nullptr;
    }
    static SessionBus* s_bus;
};
SessionBus* NoticeRules::s_bus = nullptr;

TEST_P(NoticeRules, OverARunOfPasses) {
    // An empty address means the daemon failed to start; the assertion ends the case before
    // anything tries to connect.
    ASSERT_FALSE(s_bus->address().isEmpty()) << "dbus-daemon did not start";
    RecordingNotifications service(s_bus->Connect(QStringLiteral("service")));
    ASSERT_TRUE(service.registered());
    DesktopNotifications desktop(s_bus->Connect(QStringLiteral("program")));

    // A fresh record and a fresh set of rules in each case, so nothing from one run carries over
    // into the next.
    PublishingRecord record;
    StoppedNotices notices;
    std::vector<std::string> expected;
    for (const Pass& pass : GetParam().passes) {
        // Converts the minute into seconds from kStart; for example, minute 15 gives kStart + 900.
        const int64_t now = kStart + pass.minute * 60;
        // Both 'P' and 'H' pass true, so a half pass counts as published under the rules. Only 'P'
        // gets an empty reason; 'F' and 'H' both carry "could not send it.".
        record.PassEnded(pass.outcome != 'F', pass.outcome == 'P' ? "" : "could not send it.", now);
        // The rules are asked after every pass, with the same time at which that pass ended; a
        // notice comes back only on the pass that changes what the desktop is told.
        if (const std::optional<Notice> notice = notices.AfterPass(record, now)) {
            desktop.Show(*notice);
            expected.push_back((notice->kind == Notice::Kind::Stopped ? "stopped " : "works ") +
                               std::to_string(pass.minute));
        }
    }
    // The rules are checked before any bus traffic is waited on, so a failure here points at the
    // rules and not at delivery.
    EXPECT_EQ(expected, GetParam().heard) << "the rules";
    // What the service heard, in order: a last notice of the test's own
    // arrives after all of the run's.
    desktop.Show(Notice{Notice::Kind::WorksAgain, "end of run", ""});
    ASSERT_TRUE(WaitUntil(
        [&] { return !service.shown.empty() && service.shown.back().summary == "end of run"; }));
    // The expected count plus one, for the marker.
    ASSERT_EQ(service.shown.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(service.shown[i].summary.toStdString(), expected[i].starts_with("stopped")
                                                              ? "Publishing has stopped"
                                                              : "Publishing works again");
}

// Traced from the expectations. The third failure in a row tells "stopped", and later failures
// stay silent. A success resets the count of failures. The first success after a stop tells
// "works". After the stop at minute 2, the notice for failures at 4, 30 and 61 is held back; at
// 62, 60 minutes on, it is told. In the last case the clock jumps back to -600. The failure at
// -598, the third in a row, is held, and -540 is told: the hour is counted from -600, the first
// pass after the jump.
const RunCase kRuns[] = {
    {"ThreeFailuresInARowTellOnce",
     {{0, 'F'}, {5, 'F'}, {10, 'F'}, {15, 'F'}, {20, 'F'}},
     {"stopped 10"}},
    {"TwoFailuresSayNothing", {{0, 'F'}, {5, 'F'}, {10, 'P'}, {15, 'F'}, {20, 'F'}, {25, 'P'}}, {}},
    {"APictureThatGoesCountsThoughThePageFails", {{0, 'H'}, {5, 'H'}, {10, 'H'}, {15, 'H'}}, {}},
    {"RecoveryIsToldOnceAndAtOnce",
     {{0, 'P'}, {5, 'F'}, {10, 'F'}, {15, 'F'}, {20, 'P'}, {25, 'P'}},
     {"stopped 15", "works 20"}},
    {"AServerThatKeepsFailingAndRecoveringIsToldOnceAnHour",
     {{0, 'F'},
      {1, 'F'},
      {2, 'F'},
      {3, 'P'}, // stopped, works again
      {4, 'F'},
      {5, 'F'},
      {6, 'F'},
      {30, 'F'},
      {61, 'F'}, // held back: within the hour
      {62, 'F'},
      {63, 'P'},
      {64, 'F'},
      {65, 'F'},
      {66, 'F'}},
     {"stopped 2", "works 3", "stopped 62", "works 63"}},
    {"AClockSetBackDoesNotOpenTheBound",
     {{0, 'F'}, {1, 'F'}, {2, 'F'}, {3, 'P'}, {-600, 'F'}, {-599, 'F'}, {-598, 'F'}, {-540, 'F'}},
     {"stopped 2", "works 3", "stopped -540"}},
};

INSTANTIATE_TEST_SUITE_P(Notices, NoticeRules, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// The third failure brings the notice. "Failing since" is the first failure of the run (kStart +
// 300), not the latest, and "Last published" is the success at kStart.
TEST_F(UtcTest, TheStoppedNoticeSaysSinceWhenAndWhyInTheTooltipsWords) {
    PublishingRecord record;
    StoppedNotices notices;
    record.PassEnded(true, "", kStart);
    for (int i = 1; i <= 3; ++i)
        record.PassEnded(false, "could not connect (cannot connect to 127.0.0.1:21).",
                         kStart + i * 300);
    const std::optional<Notice> notice = notices.AfterPass(record, kStart + 900);
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->kind, Notice::Kind::Stopped);
    EXPECT_EQ(notice->summary, "Publishing has stopped");
    EXPECT_EQ(notice->body, "Failing since 2024-05-01 10:05:00.\n"
                            "Last published: 2024-05-01 10:00:00.\n"
                            "Last failure: could not connect (cannot connect to 127.0.0.1:21).");
    // 61 seconds is written as "1 min 1 s". The tooltip is that line followed by the notice body,
    // word for word.
    const TrayStatus tray = TrayStatus::Of(record, {.counting = true, .secondsLeft = 61});
    EXPECT_EQ(tray.state, TrayStatus::State::Failing);
    EXPECT_EQ(tray.tooltip, "Next capture in 1 min 1 s.\n" + notice->body);

    // A success after the stop; the works-again body holds only the new time of the last publish.
    record.PassEnded(true, "", kStart + 1200);
    const std::optional<Notice> back = notices.AfterPass(record, kStart + 1200);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->summary, "Publishing works again");
    EXPECT_EQ(back->body, "Last published: 2024-05-01 10:20:00.");
}

struct TrayCase {
    const char* name;
    std::vector<char> passes; // P or F, a minute apart
    TrayStatus::Schedule schedule;
    TrayStatus::State state;
    const char* title;
    const char* firstLine;
};

class TrayWords : public UtcTest, public ::testing::WithParamInterface<TrayCase> {};

// Passes end a minute apart, starting at kStart. The state follows the last pass: 'F','P' gives
// Publishing and 'P','F' gives Failing, so one failure is enough for the tray, unlike the three
// the notice needs.
TEST_P(TrayWords, TellTheStateAndTheCountdown) {
    PublishingRecord record;
    int minute = 0;
    for (const char outcome : GetParam().passes)
        record.PassEnded(outcome == 'P', outcome == 'P' ? "" : "could not connect.",
                         kStart + 60 * minute++);
    const TrayStatus status = TrayStatus::Of(record, GetParam().schedule);
    EXPECT_EQ(status.state, GetParam().state);
    EXPECT_EQ(status.title, GetParam().title);
    // Only the first line of the tooltip is compared. In every case below, even one with no pass,
    // a "Last published" line follows it.
    EXPECT_EQ(status.tooltip.substr(0, status.tooltip.find('\n')), GetParam().firstLine);
    EXPECT_THAT(status.tooltip, HasSubstr("\nLast published: "));
}

// Traced wording: 299 s gives "4 min 59 s", and 5 s drops the minutes. A negative secondsLeft is
// shown as 0 s. With neither counting nor passRunning set, the state is Waiting, even after a
// failure.
const TrayCase kTrayCases[] = {
    {"BeforeStart",
     {},
     {},
     TrayStatus::State::Waiting,
     "Corvalen Controller: waiting for Start",
     "Press Start to begin publishing."},
    {"StartedNoPassEndedYet",
     {},
     {.passRunning = true},
     TrayStatus::State::Publishing,
     "Corvalen Controller: publishing",
     "Publishing now..."},
    {"Publishing",
     {'F', 'P'},
     {.counting = true, .secondsLeft = 299},
     TrayStatus::State::Publishing,
     "Corvalen Controller: publishing",
     "Next capture in 4 min 59 s."},
    {"Failing",
     {'P', 'F'},
     {.counting = true, .secondsLeft = 5},
     TrayStatus::State::Failing,
     "Corvalen Controller: publishing fails",
     "Next capture in 5 s."},
    {"OverdueCountsAsNow",
     {'P'},
     {.counting = true, .secondsLeft = -40},
     TrayStatus::State::Publishing,
     "Corvalen Controller: publishing",
     "Next capture in 0 s."},
    {"CountdownStoppedAfterFailures",
     {'F'},
     {},
     TrayStatus::State::Waiting,
     "Corvalen Controller: waiting for Start",
     "Press Start to begin publishing."},
};

INSTANTIATE_TEST_SUITE_P(Tray, TrayWords, ::testing::ValuesIn(kTrayCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Under the desktop notifications spec, urgency 2 is critical and 1 is normal: stopped is sent as
// critical and works-again as normal. The desktop-entry hint names the program's .desktop entry.
TEST(DesktopNotificationsBus, SaysWhoItIsAndHowUrgent) {
    SessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    RecordingNotifications service(bus.Connect(QStringLiteral("service")));
    DesktopNotifications desktop(bus.Connect(QStringLiteral("program")));
    desktop.Show({Notice::Kind::Stopped, "Publishing has stopped", "Failing since ..."});
    desktop.Show({Notice::Kind::WorksAgain, "Publishing works again", "Last published: ..."});
    ASSERT_TRUE(WaitUntil([&] { return service.shown.size() == 2; }));
    EXPECT_EQ(service.shown[0].app, "Corvalen Controller");
    EXPECT_EQ(service.shown[0].icon, "corvalen-controller");
    EXPECT_EQ(service.shown[0].body, "Failing since ...");
    EXPECT_EQ(service.shown[0].hints.value("desktop-entry").toString(), "corvalen-controller");
    EXPECT_EQ(service.shown[0].hints.value("urgency").toInt(), 2);
    EXPECT_EQ(service.shown[1].hints.value("urgency").toInt(), 1);
}

// A notice shown before any service is registered is expected to be lost without error. The next
// one reaches the service, so "heard" is the first recorded.
TEST(DesktopNotificationsBus, WithoutAServiceOrABusNothingFails) {
    SessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    DesktopNotifications desktop(bus.Connect(QStringLiteral("program")));
    desktop.Show({Notice::Kind::Stopped, "nobody listens", ""}); // dropped
    RecordingNotifications service(bus.Connect(QStringLiteral("service")));
    desktop.Show({Notice::Kind::Stopped, "heard", ""});
    ASSERT_TRUE(WaitUntil([&] { return !service.shown.empty(); }));
    EXPECT_EQ(service.shown.front().summary, "heard");

    // A connection to a path with no bus behind it: Show must simply return. disconnectFromBus
    // then releases the named connection.
    DesktopNotifications nowhere(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "nowhere"));
    nowhere.Show({Notice::Kind::Stopped, "no bus at all", ""});
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

} // namespace
