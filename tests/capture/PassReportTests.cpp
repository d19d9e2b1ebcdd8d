/*
 * Checks PassReport, which gathers one pass's outcome between Begin and End: bytes sent, failures
 * by step, a stop error with no step, and warnings. Text, ProblemsText and the accessors show that
 * outcome only once End has stamped the time. FormatLocalDateTime turns epoch seconds into local
 * "YYYY-MM-DD hh:mm:ss" text, so every fixture here pins TZ before checking dates.
 */
#include "capture/PassReport.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace {

struct ZoneCase {
    const char* name;
    const char* tz;
    int64_t seconds;
    const char* expected;
};

// TearDown puts TZ back to UTC and calls tzset, so the zone a case set does not leak into later
// tests in the same process.
class LocalDateTime : public ::testing::TestWithParam<ZoneCase> {
protected:
    void TearDown() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

TEST_P(LocalDateTime, IsShownInTheLocalZone) {
    setenv("TZ", GetParam().tz, 1);
    tzset();
    EXPECT_EQ(FormatLocalDateTime(GetParam().seconds), GetParam().expected);
}

// POSIX TZ offsets count west as positive, so "XST-2" is two hours east and 12:00 UTC shows as
// 14:00. The west case's instant is 43200 s before the Utc case's, which is midnight UTC, so five
// hours west lands at 19:00 on the previous day.
INSTANTIATE_TEST_SUITE_P(
    PassReport, LocalDateTime,
    ::testing::Values(ZoneCase{"Utc", "UTC", 1714564800, "2024-05-01 12:00:00"},
                      ZoneCase{"EastOfUtc", "XST-2", 1714564800, "2024-05-01 14:00:00"},
                      ZoneCase{"WestAcrossMidnight", "YST5", 1714521600, "2024-04-30 19:00:00"},
                      ZoneCase{"Epoch", "UTC", 0, "1970-01-01 00:00:00"}),
    [](const auto& info) { return std::string(info.param.name); });

class Report : public ::testing::Test {
protected:
    // With UTC pinned, End(0) shows as the epoch and End(60) as one minute past it.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    PassReport report;
};

// Failed only adds to the pass under way; Text keeps reporting the earlier state until End closes
// the pass.
TEST_F(Report, FailuresOfAnUnfinishedPassDoNotShowYet) {
    report.Begin();
    report.Failed(PassReport::Step::Connect);
    EXPECT_FALSE(report.HasEnded());
    EXPECT_EQ(report.Text(), "No pass has run yet.");
    report.End(0);
    EXPECT_EQ(report.Text(), "Last pass 1970-01-01 00:00:00: could not connect.");
}

// Begin drops the previous pass's failures, so a following pass with none reads as all succeeded.
TEST_F(Report, ANewPassStartsClean) {
    report.Begin();
    report.Failed(PassReport::Step::SendLog);
    report.End(0);
    report.Begin();
    report.End(60);
    EXPECT_TRUE(report.AllSucceeded());
    EXPECT_EQ(report.Text(), "Last pass 1970-01-01 00:01:00: all transfers succeeded.");
}

// Each failure shows as its step's phrase with the cause in parentheses, and failures are joined
// with "; " in the order reported.
TEST_F(Report, AFailedSendNamesItsCause) {
    report.Begin();
    report.Failed(PassReport::Step::SendImage, "the server refuses to replace acc42.jpg");
    report.Failed(PassReport::Step::SendLog, "no account ID");
    report.End(0);
    EXPECT_FALSE(report.AllSucceeded());
    EXPECT_EQ(report.Text(), "Last pass 1970-01-01 00:00:00: could not send the image (the server "
                             "refuses to replace acc42.jpg); could not send the page file (no "
                             "account ID).");
}

// A send that landed but left a file behind is a success with a warning.
TEST_F(Report, AWarningKeepsThePassSuccessfulAndFollowsTheProblems) {
    report.Begin();
    report.Warned("acc42.jpg is sent, but the server refuses to remove the temporary file x");
    report.End(0);
    EXPECT_TRUE(report.AllSucceeded());
    EXPECT_EQ(report.Text(), "Last pass 1970-01-01 00:00:00: all transfers succeeded; warning: "
                             "acc42.jpg is sent, but the server refuses to remove the temporary "
                             "file x.");
    // Even when Warned comes before Failed, warnings are shown after the problems, and the next
    // clean pass drops the warning.
    report.Begin();
    report.Warned("w");
    report.Failed(PassReport::Step::SendLog, "no account ID");
    report.End(0);
    EXPECT_EQ(report.Text(), "Last pass 1970-01-01 00:00:00: could not send the page file (no "
                             "account ID); warning: w.");
    report.Begin();
    report.End(0);
    EXPECT_EQ(report.Text(), "Last pass 1970-01-01 00:00:00: all transfers succeeded.");
}

// An empty stop text is shown as "unknown error".
TEST_F(Report, AnErrorWithoutTextStillSaysWhatHappened) {
    report.Begin();
    report.Stopped("");
    report.End(0);
    EXPECT_EQ(report.Text(), "Last pass 1970-01-01 00:00:00: stopped by an error: unknown error.");
}

} // namespace

namespace {

// PicturePublished becomes true only after End, and only when a SendImage was reported as sent;
// BytesSent sums what Sent reported.
TEST(PassReportParts, TellWhatTheLogAndTheTrayNeed) {
    PassReport report;
    report.Begin(100);
    report.Sent(PassReport::Step::SendImage, 70000);
    report.Failed(PassReport::Step::SendLog, "the server refuses to replace acc42.log");
    report.Warned("a temporary file stays");
    EXPECT_FALSE(report.PicturePublished()) << "not before the pass ends";
    report.End(103);
    EXPECT_TRUE(report.PicturePublished());
    EXPECT_FALSE(report.AllSucceeded());
    EXPECT_EQ(report.StartedAt(), 100);
    EXPECT_EQ(report.EndedAt(), 103);
    EXPECT_EQ(report.BytesSent(), 70000);
    ASSERT_EQ(report.Problems().size(), 1u);
    EXPECT_EQ(report.Problems()[0].step, PassReport::Step::SendLog);
    EXPECT_EQ(report.ProblemsText(),
              "could not send the page file (the server refuses to replace acc42.log).");
    EXPECT_EQ(report.Warnings(), std::vector<std::string>{"a temporary file stays"});

    report.Begin(200);
    report.Failed(PassReport::Step::Connect);
    report.Stopped("Corvalen.jpg could not be written");
    report.End(201);
    EXPECT_FALSE(report.PicturePublished());
    EXPECT_EQ(report.BytesSent(), 0);
    EXPECT_TRUE(report.Warnings().empty());
    // Begin(200) cleared the bytes and warnings, and Stopped records a problem with no step, so
    // the second entry's step is nullopt.
    EXPECT_EQ(report.Problems()[1].step, std::nullopt);
    EXPECT_EQ(report.ProblemsText(),
              "could not connect; stopped by an error: Corvalen.jpg could not be written.");
    EXPECT_STREQ(PassReport::StepName(PassReport::Step::SendImage), "send-image");
}

} // namespace
