#include "FtpTestSupport.h"
#include "components/ComponentError.h"

#include <QDir>
#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

using Fault = FtpServer::Fault;
enum class Operation { Connect, Send, Fetch, GetFile, DeleteFile };

struct FaultCase {
    const char* name;
    Fault fault;
    Operation operation;
    bool timesOut; // the failure is the timeout, not a refusal
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

// Each fault of a real server either raises or returns a non-zero status,
// as a timeout where the server went quiet (ctest's own limit catches a
// hang), loses nothing on either side, leaves no connection open and no
// temporary file behind, and the next pass works again.
class ServerFaults : public ::testing::TestWithParam<FaultCase> {};

constexpr int16_t kTimeout = 2;

TEST_P(ServerFaults, FailCleanlyWithinTheTimeout) {
    const FaultCase& c = GetParam();
    const bool atConnect = c.operation == Operation::Connect;
    const bool atStart = c.fault == Fault::RefuseConnections || c.fault == Fault::HangConnect;
    FtpFixture f(atStart ? std::initializer_list<Fault>{c.fault} : std::initializer_list<Fault>{},
                 kTimeout);
    const std::string oldJpeg = MakeJpeg(20000, 1), newJpeg = MakeJpeg(300000, 2);
    f.server.WriteFile("1.jpg", oldJpeg, 3600);
    f.dir.Write("local.jpg", oldJpeg);
    f.dir.Write("new.jpg", newJpeg);
    if (atConnect)
        f.server.SetFaults({c.fault});
    else {
        f.Connect();
        f.server.SetFaults({c.fault});
    }

    const ComponentError::Code expected =
        c.timesOut ? ComponentError::Timeout : ComponentError::Failed;
    // A status, as GetFile and DeleteFile return: libcurl's own for a timeout.
    auto fails = [&](int16_t status) {
        EXPECT_NE(status, 0);
        if (c.timesOut) {
            EXPECT_EQ(status, 28) << "libcurl's timeout status";
        }
    };
    auto raises = [&](auto&& call) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const ComponentError& e) {
            EXPECT_EQ(e.code(), expected) << e.what();
        }
    };
    switch (c.operation) {
    case Operation::Connect:
        raises([&] { f.Connect(); });
        EXPECT_FALSE(f.ftp.GetConnected());
        EXPECT_EQ(f.ftp.GetIPAddress(), "");
        break;
    case Operation::Send:
        f.ftp.SetLocalFile("new.jpg");
        f.ftp.SetRemoteFile("1.jpg");
        raises([&] { f.ftp.SetTransferAction(CFtpClient::kSend); });
        break;
    case Operation::Fetch:
        f.ftp.SetLocalFile("local.jpg");
        f.ftp.SetRemoteFile("1.jpg");
        raises([&] { f.ftp.SetTransferAction(CFtpClient::kFetch); });
        break;
    case Operation::GetFile:
        fails(f.ftp.GetFile("local.jpg", "1.jpg"));
        break;
    case Operation::DeleteFile:
        fails(f.ftp.DeleteFile("1.jpg"));
        break;
    }

    if (!atStart) {
        EXPECT_TRUE(SameBytes(f.server.ReadFile("1.jpg"), oldJpeg));
        EXPECT_EQ(f.server.Files(), std::vector<std::string>{"1.jpg"});
    }
    EXPECT_TRUE(SameBytes(f.dir.Read("local.jpg"), oldJpeg));
    EXPECT_EQ(QDir::current().entryList(QDir::Files | QDir::Hidden),
              (QStringList{"local.jpg", "new.jpg"}));
    f.ftp.Disconnect();
    EXPECT_FALSE(f.ftp.GetConnected());
    if (atStart)
        return;
    EXPECT_EQ(f.server.ConnectionsOpen(), 0);

    // The next pass works on a fresh connection.
    f.server.SetFaults({});
    f.Connect();
    f.ftp.SetLocalFile("new.jpg");
    f.ftp.SetRemoteFile("1.jpg");
    f.ftp.SetTransferAction(CFtpClient::kSend);
    f.ftp.Disconnect();
    EXPECT_TRUE(SameBytes(f.server.ReadFile("1.jpg"), newJpeg));
    EXPECT_EQ(f.server.ConnectionsOpen(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ftp, ServerFaults,
    ::testing::Values(
        FaultCase{"NothingListening", Fault::RefuseConnections, Operation::Connect, false},
        FaultCase{"ConnectNeverAccepted", Fault::HangConnect, Operation::Connect, true},
        FaultCase{"SilentBanner", Fault::StallBanner, Operation::Connect, true},
        FaultCase{"LoginRefused", Fault::RefuseLogin, Operation::Connect, false},
        FaultCase{"StoreRefused", Fault::RefuseStor, Operation::Send, false},
        FaultCase{"DropDuringSend", Fault::DropMidTransfer, Operation::Send, false},
        FaultCase{"DropDuringFetch", Fault::DropMidTransfer, Operation::Fetch, false},
        FaultCase{"DropDuringGetFile", Fault::DropMidTransfer, Operation::GetFile, false},
        FaultCase{"StalledSend", Fault::StallData, Operation::Send, true},
        FaultCase{"StalledFetch", Fault::StallData, Operation::Fetch, true},
        FaultCase{"StalledGetFile", Fault::StallData, Operation::GetFile, true},
        FaultCase{"SilentDuringSend", Fault::StopAnswering, Operation::Send, true},
        FaultCase{"SilentDuringDelete", Fault::StopAnswering, Operation::DeleteFile, true},
        FaultCase{"DeleteRefused", Fault::RefuseDele, Operation::DeleteFile, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A change of faults applies from the next command on, however quickly it
// follows the last one: the server never serves a list it has replaced,
// even when the two lists have the same size and the same time stamp.
TEST(FtpFaultSwitch, AppliesToTheNextCommand) {
    FtpFixture f;
    f.Connect();
    for (int i = 0; i < 10; ++i) {
        f.server.WriteFile("x", "x");
        f.server.SetFaults({Fault::RefuseDele});
        EXPECT_NE(f.ftp.DeleteFile("x"), 0) << "round " << i;
        f.server.SetFaults({Fault::RefuseStor}); // as long a name as the last
        EXPECT_EQ(f.ftp.DeleteFile("x"), 0) << "round " << i;
    }
}

} // namespace
