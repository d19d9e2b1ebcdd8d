/*
 * Tests the capture-and-publish cycle through CycleRig, whose video control, FTP client, settings,
 * timer, status line and clock log each call as text. Each test sets up the rig, runs
 * CaptureAndPublish once or more, and checks the status texts, the ordered call log, the interval,
 * the image count and the last-pass report. Parameterised suites cover four things: the interval
 * when a fetch brings no file, which account IDs are published under, guarded steps that fail
 * while the pass goes on, and unguarded steps that throw and end the pass. In every one of these,
 * the timer still restarts.
 */
#include "CycleRig.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

using Texts = std::vector<std::string>;

// The report shows local time; pin the zone so the texts are exact.
class CycleTest : public ::testing::Test {
protected:
    // Calling tzset after setenv makes the C library read TZ again; without it, local-time
    // conversion could keep the zone it started with.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    CycleRig rig;
};

// Index of the first log entry equal to `entry`, or -1.
long IndexOf(const std::vector<std::string>& log, const std::string& entry) {
    auto it = std::find(log.begin(), log.end(), entry);
    // Returning a signed long lets tests check for -1 or ">= 0", and compare two indexes to prove
    // an order, as with the settings save and the page-file send.
    return it == log.end() ? -1 : static_cast<long>(it - log.begin());
}

// A clean pass with a server file. The expected log starts by stopping the timer and ends by
// restarting it. The capture and fresh-frame steps come before any FTP call. The settings are
// saved after the image is sent and before the page file goes.
TEST_F(CycleTest, CleanPassShowsEveryStageAndCallsInOrder) {
    rig.serverIni = "Refresh Rate = 7\r\n";

    rig.cycle.CaptureAndPublish();

    EXPECT_THAT(rig.status.texts,
                ElementsAre("Capturing...", "Capturing...", "Done...", "Sending To Web...",
                            "Sending To Web...", "Completed...", "1"));
    EXPECT_THAT(rig.Calls(), ElementsAre("timer.stop",                         //
                                         "video.call 19 \"Corvalen.jpg\" 100", //
                                         "video.put 35 true",                  //
                                         "ftp.put 4 true",                     //
                                         "ftp.put 19 60s",                     //
                                         "ftp.get 26",                         //
                                         "ftp.call 50",                        //
                                         "ftp.get 32",                         //
                                         "ftp.put 9 \"Corv2.ini\"",            //
                                         "ftp.put 13 \"Corv2.ini\"",           //
                                         "ftp.put 2 5s",                       //
                                         "ftp.put 9 \"corvalen.jpg\"",         //
                                         "ftp.put 13 \"cam42.jpg\"",           //
                                         "ftp.put 2 6s",                       //
                                         "settings.save",                      //
                                         "ftp.put 9 \"tamblix.ini\"",          //
                                         "ftp.put 13 \"cam42.log\"",           //
                                         "ftp.put 2 6s",                       //
                                         "ftp.call 53",                        //
                                         "timer.start 1000"));
    // After the pass the timer is on again, while IsRunning reports false, so the next tick may
    // start a new pass.
    EXPECT_TRUE(rig.timer.running);
    EXPECT_EQ(rig.values.g_nImageCount, 1);
    // The fetched server value applies at once: 7 minutes beats 5.
    EXPECT_EQ(rig.values.g_nInterval, 420);
    // The page file sent carries the address the component reported.
    ASSERT_TRUE(rig.settings.saved);
    EXPECT_EQ(rig.settings.saved->ipText, "192.0.2.7");
    EXPECT_TRUE(rig.cycle.LastPass().AllSucceeded());
    // The time in the report is the rig clock's, formatted in the UTC zone that SetUp pinned.
    EXPECT_EQ(rig.cycle.LastPassText(), "Last pass 2024-05-01 12:00:00: all transfers succeeded.");
    EXPECT_FALSE(rig.cycle.IsRunning());
}

// When Connected already reads true, Connect is never called, yet Disconnect still runs once at
// the end of the pass.
TEST_F(CycleTest, AlreadyConnectedDoesNotConnectAgain) {
    rig.ftp.SetResult(CFtpClient::kConnected, CallKind::PropertyGet, Variant::Bool(true));
    rig.cycle.CaptureAndPublish();
    EXPECT_EQ(rig.ftp.CallCount(CFtpClient::kConnect, CallKind::Method), 0);
    EXPECT_EQ(rig.ftp.CallCount(CFtpClient::kDisconnect, CallKind::Method), 1);
}

// A fetch that brings no file leaves the local "Corv2.ini" as it was; the
// interval after the pass comes from it, or from the refresh rate alone.
struct LocalFileCase {
    const char* name;
    std::string refreshRate;
    // nullopt means no local Corv2.ini is written before the pass.
    std::optional<std::string> localServerFile;
    // The g_nInterval expected after the pass, in seconds.
    int32_t interval;
};

class LocalServerFile : public CycleTest, public ::testing::WithParamInterface<LocalFileCase> {};

// rig.serverIni is left unset here, so the interval comes only from the refresh rate and any local
// file.
TEST_P(LocalServerFile, DecidesTheIntervalAfterAFetchThatBringsNothing) {
    rig.settings.record.refreshRate = GetParam().refreshRate;
    if (GetParam().localServerFile)
        rig.dir.Write("Corv2.ini", *GetParam().localServerFile);
    rig.cycle.CaptureAndPublish();
    EXPECT_EQ(rig.values.g_nInterval, GetParam().interval);
}

// Worked cases: a refresh rate of 8 and no file gives 8 * 60 = 480. A refresh rate of 5 with a
// local file holding 10 gives 10 * 60 = 600, so the file's value wins over the refresh rate.
INSTANTIATE_TEST_SUITE_P(
    Cycle, LocalServerFile,
    ::testing::Values(LocalFileCase{"NoneAnywhereKeepsTheRefreshRate", "8", std::nullopt, 480},
                      LocalFileCase{"LocalFileIsRead", "5", "NewUID = x\r\nRefresh Rate = 10\r\n",
                                    600}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a plain account name is published under; the placeholder, which
// every user without an account shares, never. A pass with any other ID
// still captures, fetches and writes the settings, and says why it sent
// nothing, in the status line and the tooltip.
struct AccountCase {
    const char* name;
    std::string accountId;
    // Whether "Click Register ..." is expected right after the first "Sending To Web...".
    bool clickRegister;
    std::string whyNotSent; // empty: published
};

class PublishingName : public CycleTest, public ::testing::WithParamInterface<AccountCase> {};

// The expected statuses are the common start, then the optional register hint. A published pass
// then ends normally. Otherwise each skipped send shows its "Unable to send" line followed by
// "Nothing is sent:" and the reason.
TEST_P(PublishingName, IsAPlainAccountNameOrNothingIsSent) {
    const AccountCase& c = GetParam();
    rig.settings.record.accountId = c.accountId;
    rig.cycle.CaptureAndPublish();

    Texts expected = {"Capturing...", "Capturing...", "Done...", "Sending To Web..."};
    if (c.clickRegister)
        expected.push_back("Click Register ...");
    if (c.whyNotSent.empty())
        expected.insert(expected.end(), {"Sending To Web...", "Completed...", "1"});
    else
        expected.insert(expected.end(),
                        {"Unable to send jpeg...", "Nothing is sent: " + c.whyNotSent,
                         "Sending To Web...", "Unable to send log...",
                         "Nothing is sent: " + c.whyNotSent, "Completed...", "1"});
    EXPECT_THAT(rig.status.texts, ElementsAreArray(expected));
    const auto calls = rig.Calls();
    const bool sent = c.whyNotSent.empty();
    EXPECT_EQ(IndexOf(calls, "ftp.put 13 \"" + c.accountId + ".jpg\"") >= 0, sent);
    EXPECT_EQ(IndexOf(calls, "ftp.put 13 \"" + c.accountId + ".log\"") >= 0, sent);
    // A published pass makes three transfers: the fetch, the image and the page file. When nothing
    // is sent, only the fetch remains.
    EXPECT_EQ(rig.ftp.CallCount(CFtpClient::kTransferAction, CallKind::PropertyPut), sent ? 3 : 1);
    ASSERT_TRUE(rig.settings.saved);
    if (!sent) {
        EXPECT_EQ(rig.cycle.LastPassText(),
                  "Last pass 2024-05-01 12:00:00: could not send the image (" + c.whyNotSent +
                      "); could not send the page file (" + c.whyNotSent + ").");
    }
}

// The cases set the rules. 64 characters are accepted and 65 are refused, with the shown ID cut to
// 64 plus "...". Lower-case "unregistered" counts as a name. Only the exact "Unregistered" is the
// placeholder and brings the register hint. A trailing blank, a parent-folder part or a control
// character (shown as "?") makes the ID not plain.
INSTANTIATE_TEST_SUITE_P(
    Cycle, PublishingName,
    ::testing::Values(AccountCase{"Registered", "cam42", false, ""},
                      AccountCase{"LongestPlainName", std::string(64, 'c'), false, ""},
                      AccountCase{"LowerCasePlaceholderIsAName", "unregistered", false, ""},
                      AccountCase{"Placeholder", "Unregistered", true, "no account yet"},
                      AccountCase{"PlaceholderWithTrailingBlank", "Unregistered ", false,
                                  "the account ID \"Unregistered \" is not a plain name"},
                      AccountCase{"ParentFolder", "../cam42", false,
                                  "the account ID \"../cam42\" is not a plain name"},
                      AccountCase{"ControlCharacterShownAsQuestionMark", "cam\x1b", false,
                                  "the account ID \"cam?\" is not a plain name"},
                      AccountCase{"TooLongCutShort", std::string(65, 'c'), false,
                                  "the account ID \"" + std::string(64, 'c') +
                                      "...\" is not a plain name"}),
    [](const auto& info) { return std::string(info.param.name); });

// A guarded step that fails is reported and the pass goes on. The local
// "Corv2.ini" starts missing and the server holds 7 minutes against a refresh
// rate of 6: 420 means the interval was computed after a good fetch, 360 that
// it was computed at a failure point without a server value, and 1234 (the
// value before the pass) that it was not computed at all.
struct GuardedCase {
    const char* name;
    bool failConnected;
    bool failConnect;
    // Remote file names whose transfer the rig makes fail.
    std::set<std::string> failing;
    // The full status sequence expected, checked in order.
    Texts statuses;
    int32_t interval;
    // The report text expected after the timestamp prefix.
    std::string report;
};

class GuardedStep : public CycleTest, public ::testing::WithParamInterface<GuardedCase> {};

TEST_P(GuardedStep, IsReportedAndThePassGoesOn) {
    const GuardedCase& c = GetParam();
    rig.settings.record.refreshRate = "6";
    rig.serverIni = "Refresh Rate = 7\r\n";
    rig.values.g_nInterval = 1234;
    if (c.failConnected)
        rig.ftp.FailOn(CFtpClient::kConnected, CallKind::PropertyGet);
    if (c.failConnect)
        rig.ftp.FailOn(CFtpClient::kConnect, CallKind::Method);
    rig.failingTransfers = c.failing;

    // Guarded failures must never escape CaptureAndPublish.
    ASSERT_NO_THROW(rig.cycle.CaptureAndPublish());

    EXPECT_THAT(rig.status.texts, ElementsAreArray(c.statuses));
    EXPECT_EQ(rig.values.g_nInterval, c.interval);
    EXPECT_EQ(rig.values.g_nImageCount, 1);
    const auto calls = rig.Calls();
    // Every transfer is still attempted, the settings file is written before
    // it is sent, and the pass ends connected to nothing with the timer on.
    EXPECT_EQ(rig.ftp.CallCount(CFtpClient::kTransferAction, CallKind::PropertyPut), 3);
    EXPECT_GE(IndexOf(calls, "ftp.put 13 \"cam42.jpg\""), 0);
    ASSERT_TRUE(rig.settings.saved);
    EXPECT_GE(IndexOf(calls, "settings.save"), 0);
    EXPECT_LT(IndexOf(calls, "settings.save"), IndexOf(calls, "ftp.put 9 \"tamblix.ini\""));
    // end()[-2] is the next-to-last call: the disconnect must come just before the timer restarts.
    EXPECT_EQ(calls.end()[-2], "ftp.call 53");
    EXPECT_EQ(calls.back(), "timer.start 1000");
    EXPECT_EQ(rig.cycle.LastPassText(), "Last pass 2024-05-01 12:00:00: " + c.report);
}

// The three statuses every pass shows before sending starts; Seq appends a case's own tail to
// them.
const Texts kStart = {"Capturing...", "Capturing...", "Done..."};
Texts Seq(std::initializer_list<std::string> tail) {
    Texts t = kStart;
    t.insert(t.end(), tail);
    return t;
}

// Worked intervals, with a refresh rate of 6 and a server value of 7. ConnectFails still gives
// 420, because the fetch runs and succeeds after the failed connect. FetchFails alone leaves 1234,
// since the later sends succeed and compute nothing. A failed fetch plus any other failure gives 6
// * 60 = 360. Report parts appear in pass order, joined by "; ".
INSTANTIATE_TEST_SUITE_P(
    Cycle, GuardedStep,
    ::testing::Values(
        GuardedCase{"ConnectFails",
                    false,
                    true,
                    {},
                    Seq({"Unable to connect...", "Sending To Web...", "Sending To Web...",
                         "Completed...", "1"}),
                    420,
                    "could not connect."},
        GuardedCase{"ReadingConnectedFails",
                    true,
                    false,
                    {},
                    Seq({"Unable to connect...", "Sending To Web...", "Sending To Web...",
                         "Completed...", "1"}),
                    420,
                    "could not connect."},
        GuardedCase{"FetchFails",
                    false,
                    false,
                    {"Corv2.ini"},
                    Seq({"Sending To Web...", "Error getting ini ...", "Sending To Web...",
                         "Completed...", "1"}),
                    1234,
                    "could not fetch the server settings."},
        GuardedCase{"ImageSendFails",
                    false,
                    false,
                    {"cam42.jpg"},
                    Seq({"Sending To Web...", "Unable to send jpeg...", "Sending To Web...",
                         "Completed...", "1"}),
                    420,
                    "could not send the image (550 cam42.jpg: refused)."},
        GuardedCase{"LogSendFails",
                    false,
                    false,
                    {"cam42.log"},
                    Seq({"Sending To Web...", "Sending To Web...", "Unable to send log...",
                         "Completed...", "1"}),
                    420,
                    "could not send the page file (550 cam42.log: refused)."},
        GuardedCase{"ConnectFailsWithoutServerFile",
                    false,
                    true,
                    {"Corv2.ini"},
                    Seq({"Unable to connect...", "Sending To Web...", "Error getting ini ...",
                         "Sending To Web...", "Completed...", "1"}),
                    360,
                    "could not connect; could not fetch the server settings."},
        GuardedCase{"ImageSendFailsWithoutServerFile",
                    false,
                    false,
                    {"Corv2.ini", "cam42.jpg"},
                    Seq({"Sending To Web...", "Error getting ini ...", "Unable to send jpeg...",
                         "Sending To Web...", "Completed...", "1"}),
                    360,
                    "could not fetch the server settings; could not send the image (550 "
                    "cam42.jpg: refused)."},
        GuardedCase{"LogSendFailsWithoutServerFile",
                    false,
                    false,
                    {"Corv2.ini", "cam42.log"},
                    Seq({"Sending To Web...", "Error getting ini ...", "Sending To Web...",
                         "Unable to send log...", "Completed...", "1"}),
                    360,
                    "could not fetch the server settings; could not send the page file (550 "
                    "cam42.log: refused)."},
        GuardedCase{"UnreachableHost",
                    false,
                    true,
                    {"Corv2.ini", "cam42.jpg", "cam42.log"},
                    Seq({"Unable to connect...", "Sending To Web...", "Error getting ini ...",
                         "Unable to send jpeg...", "Sending To Web...", "Unable to send log...",
                         "Completed...", "1"}),
                    360,
                    "could not connect; could not fetch the server settings; could not send "
                    "the image (550 cam42.jpg: refused); could not send the page file (550 "
                    "cam42.log: refused)."}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed fetch starts the timer right after the fetch's transfer, before the image's local name
// is set. The hook records the timer state at each transfer, so the recorded value must show it
// running. The timer is started once more at the end.
TEST_F(CycleTest, FailedFetchRestartsTheTimerAtOnce) {
    rig.failingTransfers = {"Corv2.ini"};
    bool runningDuringImageSend = false;
    rig.onTransfer = [&] { runningDuringImageSend = rig.timer.running; };

    rig.cycle.CaptureAndPublish();

    const auto calls = rig.Calls();
    const long fetch = IndexOf(calls, "ftp.put 2 5s");
    ASSERT_GE(fetch, 0);
    EXPECT_EQ(calls[fetch + 1], "timer.start 1000");
    EXPECT_EQ(calls[fetch + 2], "ftp.put 9 \"corvalen.jpg\"");
    EXPECT_TRUE(runningDuringImageSend);
    EXPECT_EQ(calls.back(), "timer.start 1000");
}

// An unguarded step that fails ends the pass there; the error reaches the
// caller, but the timer runs again so the schedule retries.
struct UnguardedCase {
    const char* name;
    // Makes exactly one rig call fail, or makes the settings save fail.
    std::function<void(CycleRig&)> breakIt;
    int32_t count;           // g_nImageCount afterwards
    std::string lastStatus;  // what the status line keeps
    std::string failingCall; // the last call before the timer restarts
};

class UnguardedStep : public CycleTest, public ::testing::WithParamInterface<UnguardedCase> {};

TEST_P(UnguardedStep, EndsThePassButKeepsTheScheduleAlive) {
    const UnguardedCase& c = GetParam();
    c.breakIt(rig);

    // The failure must reach the caller as an exception, unlike a guarded step.
    EXPECT_ANY_THROW(rig.cycle.CaptureAndPublish());

    EXPECT_TRUE(rig.timer.running);
    // Nothing runs after the failing step, and it is not retried.
    const auto calls = rig.Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.back(), "timer.start 1000");
    // The failing call must be second to last: only the timer restart follows it.
    EXPECT_EQ(IndexOf(calls, c.failingCall), static_cast<long>(calls.size()) - 2);
    EXPECT_EQ(rig.values.g_nImageCount, c.count);
    EXPECT_EQ(rig.status.texts.back(), c.lastStatus);
    EXPECT_FALSE(rig.cycle.IsRunning());
    EXPECT_FALSE(rig.cycle.LastPass().AllSucceeded());
    EXPECT_THAT(rig.cycle.LastPassText(), HasSubstr("stopped by an error: "));
}

// The count stays 0 when the capture or the fresh-frame put fails, and is 1 from the option-flag
// put on. So the count rises between those two steps, after which the status reads "Done...".
INSTANTIATE_TEST_SUITE_P(
    Cycle, UnguardedStep,
    ::testing::Values(
        UnguardedCase{"Capture",
                      [](CycleRig& r) { r.video.FailOn(CXVideoCtlx::kSaveJpeg, CallKind::Method); },
                      0, "Capturing...", "video.call 19 \"Corvalen.jpg\" 100"},
        UnguardedCase{
            "FreshFrame",
            [](CycleRig& r) { r.video.FailOn(CXVideoCtlx::kFreshFrame, CallKind::PropertyPut); }, 0,
            "Done...", "video.put 35 true"},
        UnguardedCase{
            "OptionFlag",
            [](CycleRig& r) { r.ftp.FailOn(CFtpClient::kOptionFlag, CallKind::PropertyPut); }, 1,
            "Done...", "ftp.put 4 true"},
        UnguardedCase{
            "IPAddress",
            [](CycleRig& r) { r.ftp.FailOn(CFtpClient::kIPAddress, CallKind::PropertyGet); }, 1,
            "Sending To Web...", "ftp.get 32"},
        UnguardedCase{
            "LocalFileName",
            [](CycleRig& r) { r.ftp.FailOn(CFtpClient::kLocalFile, CallKind::PropertyPut); }, 1,
            "Sending To Web...", "ftp.put 9 \"Corv2.ini\""},
        UnguardedCase{"SaveSettings", [](CycleRig& r) { r.settings.failSave = true; }, 1,
                      "Sending To Web...", "settings.save"},
        UnguardedCase{"Disconnect",
                      [](CycleRig& r) { r.ftp.FailOn(CFtpClient::kDisconnect, CallKind::Method); },
                      1, "Completed...", "ftp.call 53"}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed settings save throws FileError, and the report keeps that error's message, which names
// tamblix.ini.
TEST_F(CycleTest, SaveSettingsFailureNamesTheFileInTheReport) {
    rig.settings.failSave = true;
    EXPECT_THROW(rig.cycle.CaptureAndPublish(), FileError);
    EXPECT_EQ(rig.cycle.LastPassText(), "Last pass 2024-05-01 12:00:00: stopped by an error: "
                                        "The disk is full while writing tamblix.ini.");
}

// Worked count. Pass 1 has every guarded step failing and still shows "1". Pass 2 fails at the
// capture, so the count stays 1. Pass 3 captures, then fails at the save, giving 2. Pass 4 is
// clean, and its status line shows "3".
TEST_F(CycleTest, CountGoesUpOnEveryPassThatGetsPastTheCapture) {
    rig.ftp.FailOn(CFtpClient::kConnect, CallKind::Method);
    rig.failingTransfers = {"Corv2.ini", "cam42.jpg", "cam42.log"};
    rig.cycle.CaptureAndPublish();
    EXPECT_EQ(rig.status.texts.back(), "1");

    rig.video.FailOn(CXVideoCtlx::kSaveJpeg, CallKind::Method, 1);
    EXPECT_ANY_THROW(rig.cycle.CaptureAndPublish());
    EXPECT_EQ(rig.values.g_nImageCount, 1);

    rig.settings.failSave = true;
    EXPECT_ANY_THROW(rig.cycle.CaptureAndPublish());
    EXPECT_EQ(rig.values.g_nImageCount, 2);

    rig.settings.failSave = false;
    rig.ftp.ClearFailure(CFtpClient::kConnect, CallKind::Method);
    rig.failingTransfers.clear();
    rig.cycle.CaptureAndPublish();
    EXPECT_EQ(rig.status.texts.back(), "3");
}

TEST_F(CycleTest, EmptyAccountIdPublishesNothing) {
    rig.settings.record.accountId = "";
    rig.settings.record.refreshRate = "6";
    rig.values.g_nInterval = 1234;
    // With the fetch failing, only the skipped sends can compute the interval.
    rig.failingTransfers = {"Corv2.ini"}; // so only the skipped sends compute the interval

    rig.cycle.CaptureAndPublish();

    EXPECT_THAT(rig.status.texts,
                ElementsAreArray(Seq({"Sending To Web...", "Error getting ini ...",
                                      "Unable to send jpeg...", "Nothing is sent: no account ID",
                                      "Sending To Web...", "Unable to send log...",
                                      "Nothing is sent: no account ID", "Completed...", "1"})));
    // Only the fetch's transfer runs: with an empty ID the image and page-file sends stop before
    // their remote names are set.
    EXPECT_EQ(rig.ftp.CallCount(CFtpClient::kTransferAction, CallKind::PropertyPut), 1);
    const auto calls = rig.Calls();
    EXPECT_EQ(IndexOf(calls, "ftp.put 13 \".jpg\""), -1);
    EXPECT_EQ(IndexOf(calls, "ftp.put 13 \".log\""), -1);
    // No 6-second transfer ran, so neither send reached the transfer step.
    EXPECT_EQ(IndexOf(calls, "ftp.put 2 6s"), -1);
    EXPECT_GE(IndexOf(calls, "settings.save"), 0);
    // 360 is the refresh rate of 6 times 60, computed at the skipped sends.
    EXPECT_EQ(rig.values.g_nInterval, 360);
    EXPECT_EQ(rig.cycle.LastPassText(),
              "Last pass 2024-05-01 12:00:00: could not fetch the server settings; could not "
              "send the image (no account ID); could not send the page file (no account ID).");
}

// The hook re-enters CaptureAndPublish at each of the pass's three transfers. Each nested call
// must return without capturing, so only one capture happens and the count stays 1.
TEST_F(CycleTest, NoSecondPassStartsInsideARunningOne) {
    int nested = 0;
    rig.onTransfer = [&] {
        ++nested;
        rig.cycle.CaptureAndPublish();
    };
    rig.cycle.CaptureAndPublish();

    EXPECT_EQ(nested, 3);
    EXPECT_EQ(rig.video.CallCount(CXVideoCtlx::kSaveJpeg, CallKind::Method), 1);
    EXPECT_EQ(rig.values.g_nImageCount, 1);
    EXPECT_EQ(rig.status.texts.back(), "1");
    // Once it is over, the next pass runs.
    rig.onTransfer = nullptr;
    rig.cycle.CaptureAndPublish();
    EXPECT_EQ(rig.values.g_nImageCount, 2);
}

// Before any pass the report says none has run. While a pass runs, LastPassText still gives the
// previous finished pass. Afterwards it gives the new one, timed 300 seconds later.
TEST_F(CycleTest, ReportKeepsTheLastFinishedPassWhileTheNextRuns) {
    EXPECT_EQ(rig.cycle.LastPassText(), "No pass has run yet.");
    rig.failingTransfers = {"cam42.jpg"};
    rig.cycle.CaptureAndPublish();

    std::string during;
    rig.clock.now += 300;
    rig.failingTransfers.clear();
    rig.onTransfer = [&] { during = rig.cycle.LastPassText(); };
    rig.cycle.CaptureAndPublish();

    EXPECT_EQ(during, "Last pass 2024-05-01 12:00:00: could not send the image (550 cam42.jpg: "
                      "refused).");
    EXPECT_EQ(rig.cycle.LastPassText(), "Last pass 2024-05-01 12:05:00: all transfers succeeded.");
}

} // namespace

namespace {

// What the pass log, the tray and the notifications hear of each pass.
struct HeardPasses : IPassObserver {
    void PassBegun() override { heard.push_back("begun"); }
    // Records each ended pass as published or not, the bytes sent, and the seconds from start to
    // end.
    void PassEnded(const PassReport& pass) override {
        heard.push_back(std::string(pass.PicturePublished() ? "published " : "not published ") +
                        std::to_string(pass.BytesSent()) + "B " +
                        std::to_string(pass.EndedAt() - pass.StartedAt()) + "s");
    }
    std::vector<std::string> heard;
};

// Worked bytes. Pass 1 sends the image and the page file: 1234 + 27 = 1261. Pass 2 loses the
// image, leaving 27. Pass 3 loses the page file, leaving 1234. Pass 4 stops at the save after the
// image went, so it is published with 1234. The clock does not move, so every pass lasts 0 s.
TEST_F(CycleTest, AnObserverHearsEachPassWithTheBytesSentAndWhetherThePictureWent) {
    HeardPasses observer;
    rig.cycle.SetObserver(&observer);
    rig.dir.Write("Corvalen.jpg", std::string(1234, 'j')); // sent as "corvalen.jpg"
    rig.dir.Write("tamblix.ini", std::string(27, 't'));
    rig.cycle.CaptureAndPublish();
    rig.failingTransfers = {"cam42.jpg"};
    rig.cycle.CaptureAndPublish();
    rig.failingTransfers = {"cam42.log"};
    rig.cycle.CaptureAndPublish();
    rig.settings.failSave = true; // ends the pass after the picture went
    EXPECT_ANY_THROW(rig.cycle.CaptureAndPublish());
    EXPECT_THAT(observer.heard,
                ElementsAre("begun", "published 1261B 0s", "begun", "not published 27B 0s", "begun",
                            "published 1234B 0s", "begun", "published 1234B 0s"));
    // The last pass that ended by an error keeps it in its problems text.
    EXPECT_THAT(rig.cycle.LastPass().ProblemsText(), HasSubstr("stopped by an error: "));
}

} // namespace
