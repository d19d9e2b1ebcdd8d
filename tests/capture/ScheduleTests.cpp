/*
 * Drives Schedule over the faked CycleRig. Schedule is wired to the capture cycle, settings, FTP
 * wrapper, status line, timer, shared values and an enrolment callback. Tests call OnStart,
 * OnTimer and OnPublishNow and check the order of the shared call log, the status texts, the
 * number of passes and g_nElapsed. The countdown shown on each tick is the interval minus elapsed
 * seconds, and a pass runs once it goes below zero. Several tests re-enter Schedule from inside
 * enrolment or a transfer to check that a running Start or pass is not started twice.
 */
#include "CorvalenConfig.h"
#include "CycleRig.h"

#include <algorithm>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <utility>

using ::testing::ElementsAre;

namespace {

class ScheduleTest : public ::testing::Test {
protected:
    // Emptied so that only a real LoadSettings can supply the account and refresh rate that the
    // pass later uses and saves.
    ScheduleTest() {
        // Start reads the settings file: what is on disk is what counts.
        rig.settings.record = {};
    }

    // Ticks `n` times and returns the status texts they showed.
    std::vector<std::string> Tick(int n = 1) {
        // The status texts are cleared first so the result covers just these n ticks; the
        // identifier passed is always 1.
        rig.status.texts.clear();
        for (int i = 0; i < n; ++i)
            schedule.OnTimer(1);
        return rig.status.texts;
    }
    // Each pass captures once through SaveJpeg, so that call count stands for the number of
    // passes.
    int Passes() const { return rig.video.CallCount(CXVideoCtlx::kSaveJpeg, CallKind::Method); }
    // Position of the first matching log entry, or -1 when it is absent, so tests can assert the
    // order of calls.
    long IndexOf(const std::string& entry) const {
        const auto& log = rig.log.entries();
        auto it = std::find(log.begin(), log.end(), entry);
        return it == log.end() ? -1 : static_cast<long>(it - log.begin());
    }

    CycleRig rig;
    bool enrolGoesOn = true;
    std::function<void()> duringEnrol; // what the user's desktop does while its boxes are open
    // The last member is the enrolment callback: it logs "enrol", runs duringEnrol at most once,
    // and its return tells Schedule whether to carry on.
    Schedule schedule{
        {rig.cycle, rig.settings, rig.ftpWrapper, rig.status, rig.timer, rig.values, [this] {
             rig.log.Add("enrol");
             // std::exchange empties duringEnrol before running it, so a nested Start made from
             // inside it cannot run it again.
             if (auto once = std::exchange(duringEnrol, nullptr))
                 once();
             return enrolGoesOn;
         }}};
};

// Log line for putting the service host onto the FTP component; tests use it to locate when the
// host gets set.
const std::string kHostPut = std::string("ftp.put 7 \"") + CORVALEN_SERVICE_HOST + "\"";

// Start runs the timer, loads the settings and sets the host, then runs a pass that stops the
// timer before capturing and restarts it at the end. The saved record shows that the pass saved
// what was loaded.
TEST_F(ScheduleTest, StartLoadsSetsTheHostAndRunsAPassAtOnce) {
    schedule.OnStart();

    const auto& calls = rig.log.entries();
    ASSERT_GE(calls.size(), 5u);
    EXPECT_THAT(std::vector<std::string>(calls.begin(), calls.begin() + 5),
                ElementsAre("timer.start 1000", "settings.load", kHostPut, "timer.stop",
                            "video.call 19 \"Corvalen.jpg\" 100"));
    EXPECT_EQ(calls.back(), "timer.start 1000");
    EXPECT_EQ(rig.settings.saved->accountId, "cam42");
    EXPECT_EQ(Passes(), 1);
}

// Timer 1 is the window's only timer, so a tick's identifier is not looked at.
class FirstTick : public ScheduleTest, public ::testing::WithParamInterface<int> {};

// With refresh "5" the interval is 300 s; the pass resets elapsed to 0 and one tick makes it 1, so
// 300 - 1 = 299 whatever the identifier.
TEST_P(FirstTick, AfterStartShows299WhateverItsIdentifier) {
    schedule.OnStart();
    rig.status.texts.clear();
    schedule.OnTimer(GetParam());
    EXPECT_THAT(rig.status.texts, ElementsAre("Timer", "Seconds until next capture...299"));
}

INSTANTIATE_TEST_SUITE_P(Schedule, FirstTick, ::testing::Values(1, 42, 0),
                         [](const auto& info) { return "Timer" + std::to_string(info.param); });

// The pass comes on the tick that shows -1, one interval after the last one.
struct PassTickCase {
    const char* name;
    std::string refreshRate;
    int interval; // seconds
};

class PassTick : public ScheduleTest, public ::testing::WithParamInterface<PassTickCase> {};

// After interval ticks the shown value is interval - elapsed = 0. The next tick shows -1 and runs
// the pass, which resets elapsed, so the tick after it shows interval - 1 again.
TEST_P(PassTick, StartsOnTheTickThatShowsMinusOne) {
    const PassTickCase& c = GetParam();
    rig.settings.onDisk.refreshRate = c.refreshRate;
    schedule.OnStart();
    const auto shown = Tick(c.interval);
    EXPECT_EQ(shown.back(), "Seconds until next capture...0");
    EXPECT_EQ(Passes(), 1);

    const auto pass = Tick();
    ASSERT_GE(pass.size(), 3u);
    EXPECT_EQ(pass[0], "Timer");
    EXPECT_EQ(pass[1], "Seconds until next capture...-1");
    EXPECT_EQ(pass[2], "Capturing...");
    EXPECT_EQ(pass.back(), "2");
    EXPECT_EQ(Passes(), 2);
    EXPECT_EQ(rig.values.g_nElapsed, 0);
    EXPECT_THAT(Tick(), ElementsAre("Timer", "Seconds until next capture..." +
                                                 std::to_string(c.interval - 1)));
}

INSTANTIATE_TEST_SUITE_P(Schedule, PassTick,
                         ::testing::Values(PassTickCase{"FiveMinutes", "5", 300},
                                           PassTickCase{"ShortestIsAMinute", "1", 60}),
                         [](const auto& info) { return std::string(info.param.name); });

struct IntervalCase {
    const char* name;
    std::string refreshRate;
    std::optional<std::string> localServerFile;
    std::string firstTick;
};

class StartInterval : public ScheduleTest, public ::testing::WithParamInterface<IntervalCase> {};

// Start reads the refresh rate and any local Corv2.ini before its pass, so the first countdown
// already shows the derived interval minus one. A server value of 7 beats a refresh rate of 5,
// giving 420 - 1 = 419, and a huge rate gives INT32_MAX - 1.
TEST_P(StartInterval, FollowsTheSettingsFromTheFirstCountdown) {
    rig.settings.onDisk.refreshRate = GetParam().refreshRate;
    if (GetParam().localServerFile)
        rig.dir.Write("Corv2.ini", *GetParam().localServerFile);
    schedule.OnStart();
    EXPECT_THAT(Tick(), ElementsAre("Timer", GetParam().firstTick));
}

INSTANTIATE_TEST_SUITE_P(
    Schedule, StartInterval,
    ::testing::Values(
        IntervalCase{"RefreshTen", "10", std::nullopt, "Seconds until next capture...599"},
        IntervalCase{"RefreshOne", "1", std::nullopt, "Seconds until next capture...59"},
        IntervalCase{"ZeroCountsAsFiveSoNoPassOnEveryTick", "0", std::nullopt,
                     "Seconds until next capture...299"},
        IntervalCase{"ServerFileSlowsItDown", "5", "Refresh Rate = 7\r\n",
                     "Seconds until next capture...419"},
        IntervalCase{"HugeRefreshSaturates", "99999999999", std::nullopt,
                     "Seconds until next capture...2147483646"}),
    [](const auto& info) { return std::string(info.param.name); });

// A second Start runs a pass but keeps elapsed at 100, so the next tick shows 300 - 101 = 199.
TEST_F(ScheduleTest, StartDuringTheCountdownRunsAPassAndResetsNothing) {
    schedule.OnStart();
    Tick(100);

    schedule.OnStart();

    EXPECT_EQ(Passes(), 2);
    EXPECT_EQ(rig.values.g_nElapsed, 100);
    EXPECT_EQ(rig.values.g_nImageCount, 2);
    EXPECT_THAT(Tick(), ElementsAre("Timer", "Seconds until next capture...199"));
}

struct EnrolCase {
    const char* name;
    std::string accountId;
    bool enrols;
};

class EnrolmentBranch : public ScheduleTest, public ::testing::WithParamInterface<EnrolCase> {};

// Enrolment runs only for an account ID that is exactly "Unregistered" or empty, compared
// case-sensitively. It comes after the load and before the host is set.
TEST_P(EnrolmentBranch, RunsOnlyWithoutARealAccountAndBeforeTheHostIsSet) {
    rig.settings.onDisk.accountId = GetParam().accountId;
    schedule.OnStart();
    const long enrol = IndexOf("enrol");
    if (GetParam().enrols) {
        ASSERT_GE(enrol, 0);
        EXPECT_GT(enrol, IndexOf("settings.load"));
        EXPECT_LT(enrol, IndexOf(kHostPut));
    } else {
        EXPECT_EQ(enrol, -1);
    }
    EXPECT_EQ(Passes(), 1);
}

INSTANTIATE_TEST_SUITE_P(Schedule, EnrolmentBranch,
                         ::testing::Values(EnrolCase{"Unregistered", "Unregistered", true},
                                           EnrolCase{"LowerCase", "unregistered", false},
                                           EnrolCase{"Empty", "", true},
                                           EnrolCase{"Registered", "cam42", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A false return from enrolment ends Start before the host is set and leaves the timer stopped.
TEST_F(ScheduleTest, NoPassWhenEnrolmentGivesUp) {
    rig.settings.onDisk.accountId = "Unregistered";
    enrolGoesOn = false;

    schedule.OnStart();

    EXPECT_EQ(Passes(), 0);
    EXPECT_EQ(IndexOf(kHostPut), -1);
    EXPECT_FALSE(rig.timer.running);
}

// Ticks past a whole interval and a nested Start, made while enrolment is still open, neither
// start a pass nor enrol a second time.
TEST_F(ScheduleTest, TicksWhileEnrolmentsBoxesAreOpenStartNoPassUnderThePlaceholder) {
    rig.settings.onDisk.accountId = "Unregistered";
    // The user leaves the welcome box open past a whole interval, and clicks
    // Start again behind it.
    duringEnrol = [&] {
        for (int i = 0; i < 400; ++i)
            schedule.OnTimer(1);
        schedule.OnStart();
    };

    schedule.OnStart();

    EXPECT_EQ(std::count(rig.log.entries().begin(), rig.log.entries().end(), std::string("enrol")),
              1);
    EXPECT_EQ(Passes(), 1); // only Start's own, after enrolment
    EXPECT_LT(IndexOf("enrol"), IndexOf("video.call 19 \"Corvalen.jpg\" 100"));
}

// With no enrolment callback, an empty account skips enrolment; the pass still captures, but the
// FTP put checked for never appears.
TEST_F(ScheduleTest, WithoutEnrolmentAnEmptyAccountRunsAPassThatSendsNothing) {
    Schedule bare{
        {rig.cycle, rig.settings, rig.ftpWrapper, rig.status, rig.timer, rig.values, nullptr}};
    rig.settings.onDisk.accountId = "";
    bare.OnStart();
    EXPECT_EQ(Passes(), 1);
    EXPECT_EQ(IndexOf("ftp.put 2 6s"), -1);
}

// Start handles a load failure itself instead of throwing it: the log ends at the timer stop and
// the status line shows the FileError's text.
TEST_F(ScheduleTest, UnreadableSettingsStopTheTimerAndSayWhy) {
    rig.settings.failLoad = true;

    schedule.OnStart();

    EXPECT_THAT(rig.log.entries(), ElementsAre("timer.start 1000", "settings.load", "timer.stop"));
    EXPECT_THAT(rig.status.texts, ElementsAre("tamblix.ini was not found."));
    EXPECT_FALSE(rig.timer.running);
}

// Before its pass, Start has no account to publish under yet (enrolment
// failed) or no host to publish to: no countdown may be left running to
// publish later, and the status line says what went wrong.
TEST_F(ScheduleTest, AnErrorBeforeStartsPassStopsTheCountdownAndSaysWhy) {
    // Unlike a load failure, errors from enrolment or from setting the host propagate out of
    // Start, and the timer is left stopped.
    rig.settings.onDisk.accountId = "Unregistered";
    duringEnrol = [] { throw FileError(FileError::Cause::DiskFull, "tamblix.ini"); };

    EXPECT_THROW(schedule.OnStart(), FileError);

    EXPECT_FALSE(rig.timer.running);
    EXPECT_EQ(Passes(), 0);
    EXPECT_THAT(rig.status.texts, ElementsAre("The disk is full while writing tamblix.ini."));

    rig.settings.onDisk.accountId = "cam42";
    // With a registered account enrolment is skipped, so the first host put is the call that
    // fails.
    rig.ftp.FailOn(CFtpClient::kHostName, CallKind::PropertyPut, 1);
    EXPECT_THROW(schedule.OnStart(), ComponentError);
    EXPECT_FALSE(rig.timer.running);
    EXPECT_EQ(Passes(), 0);
}

TEST_F(ScheduleTest, ErrorInStartsPassLeavesTheCountdownRunning) {
    // A failure inside Start's own pass propagates, but the timer is left running, so the
    // countdown carries on from 0.
    rig.settings.failSave = true;
    EXPECT_THROW(schedule.OnStart(), FileError);
    EXPECT_TRUE(rig.timer.running);
    EXPECT_THAT(Tick(), ElementsAre("Timer", "Seconds until next capture...299"));
}

// Tick 301 shows -1 and runs the failing pass. Elapsed is still reset, so the retry waits another
// full 300 s instead of firing on every tick.
TEST_F(ScheduleTest, ErrorInAScheduledPassRetriesAFullIntervalLater) {
    schedule.OnStart();
    Tick(300);
    rig.settings.failSave = true;

    EXPECT_THROW(schedule.OnTimer(1), FileError);

    EXPECT_EQ(Passes(), 2);
    EXPECT_TRUE(rig.timer.running);
    EXPECT_EQ(rig.values.g_nElapsed, 0);
    EXPECT_THAT(Tick(), ElementsAre("Timer", "Seconds until next capture...299"));
    EXPECT_EQ(Passes(), 2);
}

// Inside the pass elapsed is forced to 1000, and two ticks raise it to 1002, shown as 300 - 1002 =
// -702. Those overdue ticks start no pass and the nested Start loads nothing. The pass's end then
// resets elapsed to 0.
TEST_F(ScheduleTest, TicksDuringAPassCountButStartNoPassAndStartIsIgnored) {
    schedule.OnStart();
    Tick(300);
    // The fetch fails, which restarts the timer while the pass still runs; a
    // transfer that lets events through then delivers ticks and a click.
    rig.failingTransfers = {"Corv2.ini"};
    rig.onTransfer = [&] {
        rig.values.g_nElapsed = 1000;
        schedule.OnTimer(1);
        schedule.OnTimer(1);
        schedule.OnStart();
    };
    const long loadsBefore = std::count(rig.log.entries().begin(), rig.log.entries().end(),
                                        std::string("settings.load"));

    const auto shown = Tick();

    EXPECT_EQ(Passes(), 2);
    EXPECT_EQ(std::count(rig.log.entries().begin(), rig.log.entries().end(),
                         std::string("settings.load")),
              loadsBefore);
    // Every tick shows and counts, but the overdue ones start nothing.
    EXPECT_GT(std::count(shown.begin(), shown.end(), std::string("Timer")), 1);
    EXPECT_THAT(shown, ::testing::Contains("Seconds until next capture...-702"));
    EXPECT_EQ(shown.back(), "2");
    EXPECT_EQ(rig.values.g_nElapsed, 0);
}

} // namespace

namespace {

// A machine that slept through the countdown: the first tick after waking
// stands for the time asleep, and the pass that fell due runs at once.
TEST_F(ScheduleTest, ATickAfterASleepRunsThePassThatFellDue) {
    // The second argument to OnTimer is the seconds that tick stands for. 10 + 3600 = 3610 elapsed
    // shows 300 - 3610 = -3310 and runs the pass. After the reset and one tick, 120 more give 121,
    // shown as 179.
    schedule.OnStart();
    Tick(10);
    rig.status.texts.clear();
    schedule.OnTimer(1, 3600);
    ASSERT_GE(rig.status.texts.size(), 3u);
    EXPECT_EQ(rig.status.texts[1], "Seconds until next capture...-3310");
    EXPECT_EQ(rig.status.texts[2], "Capturing...");
    EXPECT_EQ(Passes(), 2);
    EXPECT_EQ(rig.values.g_nElapsed, 0);
    // A shorter sleep only moves the countdown on.
    EXPECT_THAT(Tick(), ElementsAre("Timer", "Seconds until next capture...299"));
    schedule.OnTimer(1, 120);
    EXPECT_EQ(rig.status.texts.back(), "Seconds until next capture...179");
    EXPECT_EQ(Passes(), 2);
    // Adding INT32_MAX to INT32_MAX - 5 saturates instead of wrapping negative, so the pass still
    // falls due.
    rig.values.g_nElapsed = INT32_MAX - 5;
    schedule.OnTimer(1, INT32_MAX); // never wraps round
    EXPECT_EQ(Passes(), 3);
}

// Publish now does nothing before Start. Once the countdown runs, it performs a pass between a
// timer stop and a restart and resets elapsed, so the next tick shows 299.
TEST_F(ScheduleTest, PublishNowRunsAPassAsADueTickDoesOnceTheCountdownRuns) {
    EXPECT_FALSE(schedule.CanPublishNow());
    schedule.OnPublishNow(); // before Start: nothing to publish with
    EXPECT_EQ(Passes(), 0);

    schedule.OnStart();
    Tick(100);
    ASSERT_TRUE(schedule.CanPublishNow());
    rig.log.Clear();
    schedule.OnPublishNow();
    EXPECT_EQ(Passes(), 2);
    EXPECT_EQ(rig.values.g_nElapsed, 0) << "the countdown starts afresh";
    EXPECT_EQ(rig.Calls().front(), "timer.stop");
    EXPECT_EQ(rig.Calls().back(), "timer.start 1000");
    EXPECT_THAT(Tick(), ElementsAre("Timer", "Seconds until next capture...299"));

    // Not inside a running pass.
    rig.onTransfer = [&] {
        // Inside a pass CanPublishNow is false and OnPublishNow starts no nested pass, so only the
        // outer pass adds to the count.
        EXPECT_FALSE(schedule.CanPublishNow());
        schedule.OnPublishNow();
    };
    schedule.OnPublishNow();
    rig.onTransfer = nullptr;
    EXPECT_EQ(Passes(), 3);
}

} // namespace
