// A server that the program does not control: whatever it sends, a download
// stays within what the readers take, no transfer lasts for ever, and no
// command can carry a second one.

#include "FtpTestSupport.h"
#include "components/ComponentError.h"
#include "components/ftp/FtpSession.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

using Fault = FtpServer::Fault;

constexpr size_t kBound = TextFile::kMaxFileBytes;
const std::string kOldIni = "Refresh Rate = 5\r\n";

// The largest file in the current folder, temporary ones included: what the
// download put on the user's disk at most, once it is over.
qint64 LargestLocalFile() {
    qint64 largest = 0;
    for (const QFileInfo& f : QDir::current().entryInfoList(QDir::Files | QDir::Hidden))
        largest = std::max(largest, f.size());
    return largest;
}

struct Oversized {
    const char* name;
    std::string served; // what the server holds; empty with EndlessData
    bool endless;
};

void PrintTo(const Oversized& c, std::ostream* os) {
    *os << c.name;
}

class OversizedDownload : public ::testing::TestWithParam<Oversized> {};

// The server parameter file is fetched on every pass, an identity file at
// each attempt of enrolment; neither may grow past the bound on the user's
// disk, and the local copy from before stays as it was.
TEST_P(OversizedDownload, StopsAtTheReadersBoundAndKeepsThePreviousFile) {
    const Oversized& c = GetParam();
    FtpFixture f;
    f.server.WriteFile("Corv2.ini", c.endless ? kOldIni : c.served);
    f.dir.Write("Corv2.ini", kOldIni);
    f.Connect();
    if (c.endless)
        f.server.SetFaults({Fault::EndlessData});

    f.ftp.SetLocalFile("Corv2.ini");
    f.ftp.SetRemoteFile("Corv2.ini");
    try {
        f.ftp.SetTransferAction(CFtpClient::kFetch);
        ADD_FAILURE() << "the fetch succeeded";
    } catch (const ComponentError& e) {
        EXPECT_THAT(e.what(), HasSubstr("larger than 1 MiB")) << e.what();
    }
    EXPECT_TRUE(SameBytes(f.dir.Read("Corv2.ini"), kOldIni));
    EXPECT_NE(f.ftp.GetFile("newUID7.ini", "Corv2.ini"), 0);
    EXPECT_FALSE(f.dir.Exists("newUID7.ini"));
    EXPECT_LE(LargestLocalFile(), static_cast<qint64>(kBound));
    EXPECT_EQ(QDir::current().entryList(QDir::Files | QDir::Hidden), QStringList{"Corv2.ini"});

    // A file of just the bound is still taken whole, on a fresh connection.
    f.server.SetFaults({});
    const std::string atBound(kBound, 'x');
    f.server.WriteFile("Corv2.ini", atBound);
    EXPECT_TRUE(SameBytes(f.Fetch("Corv2.ini", "Corv2.ini"), atBound));
    f.ftp.Disconnect();
    EXPECT_EQ(f.server.ConnectionsOpen(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ftp, OversizedDownload,
    ::testing::Values(Oversized{"OneByteTooMany", std::string(kBound + 1, 'x'), false},
                      Oversized{"SixtyFourMiB", std::string(size_t{64} << 20, 'x'), false},
                      Oversized{"Endless", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Direction { Fetch, Send };

class Trickle : public ::testing::TestWithParam<Direction> {};

// A server that keeps every transfer moving, just slowly, never lets the
// silence timeout fire; the total deadline (ten timeouts) ends it instead.
// At 32 KB/s the megabyte would take half a minute.
TEST_P(Trickle, EndsAtTheTotalDeadline) {
    const Direction direction = GetParam();
    constexpr int16_t kTimeout = 1;
    FtpFixture f({}, kTimeout);
    const std::string big = MakeJpeg(kBound - 4096, 3);
    f.server.WriteFile("big.jpg", big);
    f.server.WriteFile("10001.jpg", "old", 3600);
    f.dir.Write("corvalen.jpg", big);
    f.Connect();
    f.server.SetDataRate(32 * 1024);
    f.server.SetFaults({Fault::SlowData});

    if (direction == Direction::Fetch) {
        f.ftp.SetLocalFile("fetched.jpg");
        f.ftp.SetRemoteFile("big.jpg");
    } else {
        f.ftp.SetLocalFile("corvalen.jpg");
        f.ftp.SetRemoteFile("10001.jpg");
    }
    try {
        f.ftp.SetTransferAction(direction == Direction::Fetch ? CFtpClient::kFetch
                                                              : CFtpClient::kSend);
        ADD_FAILURE() << "the transfer ended by itself";
    } catch (const ComponentError& e) {
        EXPECT_EQ(e.code(), ComponentError::Timeout) << e.what();
        EXPECT_THAT(e.what(), HasSubstr("not over within 10 s")) << e.what();
    }
    EXPECT_FALSE(f.dir.Exists("fetched.jpg"));
    EXPECT_TRUE(SameBytes(f.server.ReadFile("10001.jpg"), "old"));

    f.server.SetFaults({});
    f.ftp.Disconnect();
    EXPECT_EQ(f.server.ConnectionsOpen(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ftp, Trickle, ::testing::Values(Direction::Fetch, Direction::Send),
                         [](const auto& info) {
                             return std::string(info.param == Direction::Fetch ? "Fetch" : "Send");
                         });

struct Smuggled {
    const char* name;
    std::string command;
};

void PrintTo(const Smuggled& c, std::ostream* os) {
    *os << c.name;
}

class SmuggledCommand : public ::testing::TestWithParam<Smuggled> {};

// The session is where commands are built: whoever calls it, a command with
// a line break or a NUL in it never reaches the server, and nothing of it is
// sent.
TEST_P(SmuggledCommand, IsRefusedByTheSessionItself) {
    FtpServer server;
    server.WriteFile("x", "x");
    server.WriteFile("Corv2.ini", kOldIni);
    FtpSession session;
    session.Connect({FtpServer::kHost, server.port(), true, 2});

    EXPECT_THROW(session.Commands({"NOOP", GetParam().command}), FtpError);
    EXPECT_THROW(session.Command(GetParam().command), FtpError);

    EXPECT_EQ(server.ReadFile("Corv2.ini"), kOldIni);
    EXPECT_EQ(server.ReadFile("x"), "x");
    for (const std::string& line : server.Commands())
        EXPECT_THAT(line, Not(StartsWith("DELE"))) << "sent: " << line;
    // The connection is still good for honest commands.
    EXPECT_TRUE(session.Command("NOOP").positive());
    session.Quit();
}

INSTANTIATE_TEST_SUITE_P(Ftp, SmuggledCommand,
                         ::testing::Values(Smuggled{"CrLf", "DELE x\r\nDELE Corv2.ini"},
                                           Smuggled{"Lf", "DELE x\nDELE Corv2.ini"},
                                           Smuggled{"Cr", "DELE x\rDELE Corv2.ini"},
                                           Smuggled{"Nul", std::string("DELE x\0DELE y", 13)}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
