#include "FtpTestSupport.h"
#include "ProftpdServer.h"
#include "components/ComponentError.h"

#include <QDir>
#include <gmock/gmock.h>
#include <memory>
#include <optional>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

using Fault = FtpServer::Fault;
using Habit = ProftpdServer::Habit;

// How a call failed: its error text and whether it ran out of time.
struct CallError {
    std::string text;
    bool timedOut = false;
};

std::ostream& operator<<(std::ostream& os, const CallError& e) {
    return os << e.text;
}

// One publication as the capture cycle makes it: connect, fetch the server
// settings, send the image and the page file, disconnect. A failed call keeps
// its error.
struct Pass {
    std::optional<CallError> connect, fetch, image, page;
    std::vector<int> imagePercents;
    std::vector<std::string> warnings; // of the whole pass
};

Pass RunPass(FtpComponent& component, ProgressRecorder& events, int16_t timeout,
             const std::function<void()>& afterConnect) {
    CFtpClient ftp(&component);
    component.Advise(&events, 1000);
    Pass pass;
    auto call = [&](std::optional<CallError>& error, const std::function<void()>& work) {
        try {
            work();
        } catch (const ComponentError& e) {
            error = CallError{e.what(), e.code() == ComponentError::Timeout};
        }
    };
    call(pass.connect, [&] {
        ftp.SetHostName(FtpServer::kHost);
        ftp.SetOptionFlag(true);
        ftp.SetOptionValue(timeout);
        if (!ftp.GetConnected())
            ftp.Connect();
    });
    if (afterConnect)
        afterConnect();
    call(pass.fetch, [&] {
        ftp.SetLocalFile("Corv2.ini");
        ftp.SetRemoteFile("Corv2.ini");
        ftp.SetTransferAction(CFtpClient::kFetch);
    });
    events.percents.clear();
    call(pass.image, [&] {
        ftp.SetLocalFile("corvalen.jpg");
        ftp.SetRemoteFile("10001.jpg");
        ftp.SetTransferAction(CFtpClient::kSend);
    });
    pass.imagePercents = events.percents;
    call(pass.page, [&] {
        ftp.SetLocalFile("tamblix.ini");
        ftp.SetRemoteFile("10001.log");
        ftp.SetTransferAction(CFtpClient::kSend);
    });
    std::optional<CallError> ignored;
    call(ignored, [&] { ftp.Disconnect(); });
    pass.warnings = events.warnings;
    return pass;
}

enum class Outcome {
    Published, // both files land whole, nothing else is left
    Leftover,  // both land whole; the image's temporary file stays, with a warning
    Refused,   // neither file is replaced; each send names the cause
    Silent,    // the server stops answering: every step fails on its timeout
};

struct Mode {
    const char* name;
    std::vector<Fault> faults;                 // pyftpdlib
    std::optional<std::vector<Habit>> proftpd; // none: proftpd cannot act so
    Outcome outcome = Outcome::Published;
    bool faultsAfterConnect = false;
    std::string cause = {};
};

void PrintTo(const Mode& m, std::ostream* os) {
    *os << m.name;
}

const Mode kModes[] = {
    {"Plain", {}, std::vector<Habit>{}},
    {"AllowedNamesOnly", {Fault::AllowedNamesOnly}, std::vector<Habit>{Habit::AllowedNamesOnly}},
    {"NoRenaming", {Fault::RefuseRename}, std::vector<Habit>{Habit::NoRename}},
    {"NoOverwriting", {Fault::RefuseOverwrite}, std::vector<Habit>{Habit::NoOverwrite}},
    {"NoDeleting", {Fault::RefuseDele}, std::vector<Habit>{Habit::NoDelete}},
    // Pure-ftpd's genuine anonymous login: the first send leaves its
    // temporary file, and the image is published straight after it.
    {"NeitherRenamesNorDeletes",
     {Fault::RefuseRename, Fault::RefuseDele},
     std::vector<Habit>{Habit::NoRename, Habit::NoDelete},
     Outcome::Leftover},
    // Only deleting is left: the old file goes just before the upload.
    {"DeletesButNeitherRenamesNorOverwrites",
     {Fault::RefuseRename, Fault::RefuseOverwrite},
     std::vector<Habit>{Habit::NoRename, Habit::NoOverwrite}},
    {"SlowUploads", {Fault::SlowData}, std::vector<Habit>{Habit::SlowData}},
    // Each reply comes within the timeout; a call of five commands takes
    // longer than one timeout, and still works.
    {"RepliesJustInTime", {Fault::SlowReplies}, std::nullopt},
    {"StopsAnswering", {Fault::StopAnswering}, std::nullopt, Outcome::Silent, true},
    {"DataFailsAfterEpsv", {Fault::FailEpsvData}, std::nullopt},
    {"AutoRename", {Fault::AutoRename}, std::nullopt},
    {"NeverReplaces",
     {Fault::RefuseRename, Fault::RefuseOverwrite, Fault::RefuseDele},
     std::vector<Habit>{Habit::NoRename, Habit::NoOverwrite, Habit::NoDelete},
     Outcome::Refused,
     false,
     "refuses to replace 10001."},
};

constexpr int16_t kTimeout = 1;

class ServerModes : public ::testing::TestWithParam<std::tuple<Mode, bool>> {
protected:
    void SetUp() override {
        const auto& [mode, proftpd] = GetParam();
        if (proftpd && ProftpdServer::Binary().empty())
            GTEST_SKIP() << "proftpd is not installed (scripts/install-deps installs it)";
    }
};

// A whole pass on each kind of server that users meet: what lands is whole,
// nothing is left over, the statuses tell the truth, and a server that goes
// quiet is given up on the timeout, step by step.
TEST_P(ServerModes, PublishWholeOrSayWhy) {
    const auto& [mode, useProftpd] = GetParam();
    ScopedTestDir dir;
    std::unique_ptr<FtpServer> pyftpdlib;
    std::unique_ptr<ProftpdServer> proftpd;
    ServedFolder* server = nullptr;
    if (useProftpd) {
        proftpd = std::make_unique<ProftpdServer>(*mode.proftpd);
        server = proftpd.get();
    } else {
        pyftpdlib = std::make_unique<FtpServer>();
        // Half the timeout: late, with a margin that a busy machine keeps.
        pyftpdlib->SetReplyDelay(0.5 * kTimeout);
        if (!mode.faultsAfterConnect)
            pyftpdlib->SetFaults(mode.faults);
        server = pyftpdlib.get();
    }
    const std::string ini = "[Settings]\r\nRefresh = 5\r\n";
    const std::string oldJpeg = MakeJpeg(20000, 1), newJpeg = MakeJpeg(200000, 2);
    const std::string oldPage(600, 'o'), newPage(600, 'n');
    // What an earlier pass, and an earlier run's broken send, left.
    server->WriteFile("Corv2.ini", ini);
    server->WriteFile("10001.jpg", oldJpeg, 3600);
    server->WriteFile("10001.log", oldPage, 3600);
    server->WriteFile("10001.jpg.part", "stale", 3600);
    dir.Write("corvalen.jpg", newJpeg);
    dir.Write("tamblix.ini", newPage);

    ProgressRecorder events;
    FtpComponent component(server->port());
    size_t faultFrom = 0; // in the server's timeline
    const Pass pass = RunPass(component, events, kTimeout, [&] {
        if (mode.faultsAfterConnect) {
            faultFrom = pyftpdlib->Timeline().size();
            pyftpdlib->SetFaults(mode.faults);
        }
    });

    std::vector<std::string> left = server->Files();
    std::erase(left, "Corv2.ini");
    std::erase(left, "10001.jpg.part");
    std::erase(left, "10001.jpg");
    std::erase(left, "10001.log");
    EXPECT_TRUE(server->HasFile("10001.jpg.part")) << "somebody else's file is left alone";
    switch (mode.outcome) {
    case Outcome::Published:
    case Outcome::Leftover:
        EXPECT_FALSE(pass.connect) << *pass.connect;
        EXPECT_FALSE(pass.fetch) << *pass.fetch;
        EXPECT_FALSE(pass.image) << *pass.image;
        EXPECT_FALSE(pass.page) << *pass.page;
        EXPECT_EQ(dir.Read("Corv2.ini"), ini);
        EXPECT_TRUE(SameBytes(server->ReadFile("10001.jpg"), newJpeg));
        EXPECT_EQ(server->ReadFile("10001.log"), newPage);
        if (mode.outcome == Outcome::Published) {
            EXPECT_THAT(left, ::testing::IsEmpty());
            EXPECT_THAT(pass.warnings, ::testing::IsEmpty());
            break;
        }
        ASSERT_EQ(left.size(), 1u);
        EXPECT_THAT(left[0], StartsWith("10001.part-"));
        EXPECT_THAT(pass.warnings,
                    ::testing::ElementsAre("10001.jpg is sent, but the server refuses to remove "
                                           "the temporary file " +
                                           left[0]));
        break;
    case Outcome::Refused:
        ASSERT_TRUE(pass.image && pass.page);
        EXPECT_THAT(pass.image->text, HasSubstr(mode.cause + "jpg"));
        EXPECT_THAT(pass.page->text, HasSubstr(mode.cause + "log"));
        EXPECT_FALSE(pass.image->timedOut || pass.page->timedOut) << "a refusal, not a silence";
        EXPECT_TRUE(SameBytes(server->ReadFile("10001.jpg"), oldJpeg));
        EXPECT_EQ(server->ReadFile("10001.log"), oldPage);
        // The first send learns that the server neither renames nor deletes
        // by leaving its temporary file, which it reports.
        ASSERT_EQ(left.size(), 1u) << ::testing::PrintToString(left);
        EXPECT_THAT(left[0], StartsWith("10001.part-"));
        EXPECT_THAT(pass.image->text, HasSubstr(left[0]));
        break;
    case Outcome::Silent: {
        // Each step gives up on its own timeout, once the server has the
        // command it leaves unanswered.
        for (const auto* step : {&pass.fetch, &pass.image, &pass.page}) {
            ASSERT_TRUE(step->has_value());
            EXPECT_TRUE((*step)->timedOut) << **step;
            EXPECT_THAT((*step)->text, HasSubstr("no answer within"));
        }
        // ... and closes its connection: no connection sends a second
        // command into the silence.
        const std::vector<FtpServer::TimedLine> lines = pyftpdlib->Timeline();
        const auto isCommand = [](const FtpServer::TimedLine& l) {
            return l.text != "CONNECT" && l.text != "DISCONNECT";
        };
        for (size_t i = faultFrom + 1; i < lines.size(); ++i) {
            EXPECT_FALSE(isCommand(lines[i - 1]) && isCommand(lines[i]))
                << "\"" << lines[i].text << "\" after the unanswered \"" << lines[i - 1].text
                << "\"";
        }
        EXPECT_TRUE(SameBytes(server->ReadFile("10001.jpg"), oldJpeg));
        EXPECT_EQ(server->ReadFile("10001.log"), oldPage);
        break;
    }
    }
    if (mode.faults == std::vector<Fault>{Fault::SlowData}) {
        // The bar moves while the server takes the image, and ends empty.
        EXPECT_THAT(pass.imagePercents,
                    ::testing::Contains(::testing::AllOf(::testing::Gt(0), ::testing::Lt(100))));
        ASSERT_FALSE(pass.imagePercents.empty());
        EXPECT_EQ(pass.imagePercents.back(), 100);
    }
}

// Every mode on pyftpdlib; those that proftpd can be set up for on it too.
std::vector<std::tuple<Mode, bool>> ModesOnServers() {
    std::vector<std::tuple<Mode, bool>> rows;
    for (const Mode& mode : kModes) {
        rows.emplace_back(mode, false);
        if (mode.proftpd)
            rows.emplace_back(mode, true);
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Ftp, ServerModes, ::testing::ValuesIn(ModesOnServers()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_proftpd" : "_pyftpdlib");
                         });

} // namespace
