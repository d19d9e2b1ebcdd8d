/*
 * Tests PassLog, which turns a finished PassReport into one log line: local time with offset,
 * outcome, duration, bytes sent and each failure or warning. When the pass was not ok, the FTP
 * transcript follows that line, indented, and any listed secret is masked in both. Append writes
 * these lines into a file whose folders it creates with private modes. Before the file would grow
 * past kMaxBytes, Append moves it to a single ".1" file. Append reports anything that is not a
 * regular file under the log's name. FileNameFor gives each work folder its own log name.
 */
#include "OddFiles.h"
#include "TestDir.h"
#include "capture/PassReport.h"
#include "unattended/PassLog.h"

#include <QDir>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gmock/gmock.h>
#include <sys/stat.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class PassLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // In POSIX TZ syntax, "-2" means two hours ahead of UTC, so kNoon's 10:00 UTC is written
        // as 12:00+0200. This shows that lines carry local time with its offset.
        setenv("TZ", "XST-2", 1); // two hours east of UTC
        tzset();
    }
    void TearDown() override {
        // Restores UTC for whatever runs after this test in the same process.
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

constexpr int64_t kNoon = 1714557600; // 2024-05-01 10:00:00 UTC

// The pass spans two seconds here, yet the lines show the duration passed to Format or Append
// (1204 becomes "1.204s"). The duration therefore comes from that argument, not from Begin and
// End.
PassReport Pass(const std::function<void(PassReport&)>& steps) {
    PassReport pass;
    pass.Begin(kNoon);
    steps(pass);
    pass.End(kNoon + 2);
    return pass;
}

// The account's REG code appears inside the server's 550 reply. Passing "REG-42" as a secret
// should turn it into "****" there too.
const std::vector<std::string> kTranscript = {
    "> USER anonymous", "> PASS ****", "< 230 Login successful.", "> STOR acc42.part-1a2b3c4d.jpg",
    "< 550 Permission denied (REG-42 refused)."};

struct LineCase {
    const char* name;
    std::function<void(PassReport&)> steps;
    const char* line;
    bool keepsTranscript;
};

class Line : public PassLogTest, public ::testing::WithParamInterface<LineCase> {};

// The first line is always compared. The transcript follows, indented two spaces, only for passes
// that were not ok. The secret must appear nowhere in the text.
TEST_P(Line, HoldsTimeOutcomeDurationBytesAndEachFailure) {
    const std::string text =
        PassLog::Format(Pass(GetParam().steps), 1204, kTranscript, {"REG-42", "s3cret"});
    const std::string first = text.substr(0, text.find('\n'));
    EXPECT_EQ(first, GetParam().line);
    if (GetParam().keepsTranscript) {
        EXPECT_THAT(text, HasSubstr("\n  > USER anonymous\n  > PASS ****\n"));
        EXPECT_THAT(text, HasSubstr("\n  < 550 Permission denied (**** refused).\n"));
    } else {
        EXPECT_EQ(text, first + "\n");
    }
    EXPECT_THAT(text, Not(HasSubstr("REG-42")));
}

// Traced: 71234 + 612 = 71846B. SendLog is labelled "send-page". A failed page makes the pass
// "partial", with only the image's bytes counted. A failure with no message is just its label
// ("fetch"). CR LF become two spaces and a tab one, and the secret becomes ****.
const LineCase kLines[] = {
    {"AllWent",
     [](PassReport& p) {
         p.Sent(PassReport::Step::SendImage, 71234);
         p.Sent(PassReport::Step::SendLog, 612);
     },
     "2024-05-01T12:00:00+0200 ok 1.204s 71846B", false},
    {"PageFileFailed",
     [](PassReport& p) {
         p.Sent(PassReport::Step::SendImage, 71234);
         p.Failed(PassReport::Step::SendLog, "the server refuses to replace acc42.log");
         p.Warned("acc42.jpg is sent, but acc42.part-1.jpg stays");
     },
     "2024-05-01T12:00:00+0200 partial 1.204s 71234B send-page: the server refuses to replace "
     "acc42.log; warning: acc42.jpg is sent, but acc42.part-1.jpg stays",
     true},
    {"NothingReachedTheServer",
     [](PassReport& p) {
         p.Failed(PassReport::Step::Connect, "cannot connect to www.corvalen.com:21");
         p.Failed(PassReport::Step::Fetch);
         p.Failed(PassReport::Step::SendImage, "no account ID");
         p.Failed(PassReport::Step::SendLog, "line one\r\nline two\tand REG-42");
     },
     "2024-05-01T12:00:00+0200 failed 1.204s 0B connect: cannot connect to www.corvalen.com:21; "
     "fetch; send-image: no account ID; send-page: line one  line two and ****",
     true},
    {"StoppedByAnError", [](PassReport& p) { p.Stopped("Corvalen.jpg could not be written"); },
     "2024-05-01T12:00:00+0200 failed 1.204s 0B stopped: Corvalen.jpg could not be written", true},
};

INSTANTIATE_TEST_SUITE_P(PassLog, Line, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

// Both appends return nullopt, meaning no fault. The missing folders are created along the way,
// and the second line is added after the first. The created folder gets mode 0700 and the file
// 0600.
TEST_F(PassLogTest, LinesAreAppendedInAPrivateFolderMadeOnTheWay) {
    ScopedTestDir dir;
    const PassLog log(dir.File("state/corvalen-controller/passes.log"));
    const PassReport ok = Pass([](PassReport& p) { p.Sent(PassReport::Step::SendImage, 10); });
    ASSERT_EQ(log.Append(ok, 5, kTranscript, {}), std::nullopt);
    ASSERT_EQ(log.Append(ok, 6, kTranscript, {}), std::nullopt);
    EXPECT_EQ(dir.Read("state/corvalen-controller/passes.log"),
              "2024-05-01T12:00:00+0200 ok 0.005s 10B\n2024-05-01T12:00:00+0200 ok 0.006s 10B\n");
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("state/corvalen-controller").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(log.Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The padding leaves room for exactly one record, so the first append ends at kMaxBytes, which is
// allowed. The second would pass that limit, so the full file replaces passes.log.1, and
// passes.log restarts with only the new record.
TEST_F(PassLogTest, RotatesBeforePassingOneMebibyteAndKeepsOneOldFile) {
    ScopedTestDir dir;
    const PassLog log(dir.File("passes.log"));
    const PassReport failed = Pass([](PassReport& p) { p.Failed(PassReport::Step::Connect); });
    const std::string oneRecord = PassLog::Format(failed, 1, kTranscript, {});
    dir.Write("passes.log.1", "the oldest, to be replaced\n");
    dir.Write("passes.log", std::string(PassLog::kMaxBytes - oneRecord.size(), 'x'));
    ASSERT_EQ(log.Append(failed, 1, kTranscript, {}), std::nullopt); // just fits
    EXPECT_EQ(std::filesystem::file_size(log.Path()), static_cast<uintmax_t>(PassLog::kMaxBytes));
    ASSERT_EQ(log.Append(failed, 1, kTranscript, {}), std::nullopt); // would pass it
    EXPECT_EQ(dir.Read("passes.log"), oneRecord);
    EXPECT_EQ(std::filesystem::file_size(dir.File("passes.log.1")),
              static_cast<uintmax_t>(PassLog::kMaxBytes));
}

// Only the odd files whose cause is NotAFile are tried. Each one gets a fresh folder, and Append
// is expected to return a fault naming the log's path.
TEST_F(PassLogTest, SomethingElseUnderTheNameIsReportedNotFollowedNorWaitedOn) {
    const PassReport ok = Pass([](PassReport&) {});
    for (const OddFile& odd : kOddFiles) {
        if (odd.cause != FileError::Cause::NotAFile)
            continue;
        ScopedTestDir dir;
        odd.make(dir.File("passes.log"));
        const std::optional<std::string> fault =
            PassLog(dir.File("passes.log")).Append(ok, 1, {}, {});
        ASSERT_TRUE(fault.has_value()) << odd.name;
        EXPECT_THAT(*fault, HasSubstr(dir.File("passes.log"))) << odd.name;
    }
}

// The launcher's own data folder, with or without a trailing slash, gets plain passes.log. Any
// other folder gets its name, with the space turned into "_", followed by eight hex digits. Two
// folders differ, and a symbolic link gives the same name as the folder it points to.
TEST_F(PassLogTest, EachWorkFolderHasAFileNamedAfterIt) {
    ScopedTestDir dir;
    QDir().mkpath(QString::fromStdString(dir.File("data/corvalen-controller")));
    QDir().mkpath(QString::fromStdString(dir.File("cams/garden cam")));
    QDir().mkpath(QString::fromStdString(dir.File("cams/street")));
    std::filesystem::create_directory_symlink(dir.File("cams/street"), dir.File("street-link"));
    const std::string launchers = dir.File("data/corvalen-controller");

    EXPECT_EQ(PassLog::FileNameFor(launchers, launchers), "passes.log");
    EXPECT_EQ(PassLog::FileNameFor(launchers + "/", launchers), "passes.log");
    const std::string garden = PassLog::FileNameFor(dir.File("cams/garden cam"), launchers);
    EXPECT_THAT(garden, ::testing::MatchesRegex("passes-garden_cam-[0-9a-f]{8}\\.log"));
    const std::string street = PassLog::FileNameFor(dir.File("cams/street"), launchers);
    EXPECT_NE(street, garden);
    EXPECT_EQ(PassLog::FileNameFor(dir.File("street-link"), launchers), street);
}

} // namespace
