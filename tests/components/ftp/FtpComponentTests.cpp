/*
 * Exercises the FTP component end to end through its CFtpClient wrapper, against a real local
 * FtpServer that FtpFixture starts in a fresh current folder. Tests set the wrapper's properties,
 * trigger work with SetTransferAction, GetFile or DeleteFile, then inspect the server's files and
 * received commands, the local folder and the progress events kept by ProgressRecorder.
 * Parameterized suites cover refused remote names, fetches over differing local files, and sends
 * under server faults, each case labelled through a PrintTo overload.
 */
#include "CorvalenConfig.h"
#include "FtpTestSupport.h"
#include "components/ClassIds.h"
#include "components/ComponentError.h"
#include "components/ComponentRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <chrono>
#include <gmock/gmock.h>
#include <sys/stat.h>

using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Le;
using ::testing::Not;

namespace {

// CRLF-terminated settings text, served as a remote file and used as the base of the FetchOver
// cases.
const std::string kIni = "[Settings]\r\nRefresh = 5\r\nNewUID = 10001\r\nNewUID = 10002\r\n"
                         "Comment = about a hundred bytes of text\r\n";

// Lists plain and hidden files of the current folder, so a leftover hidden temporary file breaks
// the comparisons; subfolders are left out, and the order is QDir's default name sort ignoring
// case, which puts Corv2.ini before corvalen.jpg.
std::vector<std::string> LocalFiles() {
    std::vector<std::string> names;
    for (const QString& n : QDir::current().entryList(QDir::Files | QDir::Hidden))
        names.push_back(n.toStdString());
    return names;
}

// Creating by class id through the registry must yield an FtpComponent on the configured default
// port, whose wrapper starts disconnected with an empty address.
TEST(FtpComponentHosting, IsCreatedByItsClassId) {
    ComponentRegistry registry;
    RegisterFtpComponent(registry);
    auto component = registry.Create(ClassIds::FtpClient);
    ASSERT_NE(dynamic_cast<FtpComponent*>(component.get()), nullptr);
    EXPECT_EQ(static_cast<FtpComponent*>(component.get())->port(), CORVALEN_FTP_PORT);
    CFtpClient ftp(component.get());
    EXPECT_FALSE(ftp.GetConnected());
    EXPECT_EQ(ftp.GetIPAddress(), "");
}

// Invoke with an unknown member id raises MemberNotFound, and a transfer action outside the known
// ones (7 here) raises even with both file names set.
TEST(FtpComponentHosting, UnknownMemberAndActionRaise) {
    FtpComponent component(1);
    std::vector<Variant> none;
    try {
        component.Invoke(99, CallKind::Method, none);
        FAIL() << "no error";
    } catch (const ComponentError& e) {
        EXPECT_EQ(e.code(), ComponentError::MemberNotFound);
    }
    CFtpClient ftp(&component);
    ftp.SetLocalFile("a");
    ftp.SetRemoteFile("a");
    EXPECT_THROW(ftp.SetTransferAction(7), ComponentError);
}

// Without Connect, the raising entry point throws, the status-returning ones give non-zero, the
// local file keeps its bytes, and Disconnect with nothing open does not throw.
TEST(FtpComponentHosting, TransfersBeforeAnyConnectRaiseOrReportStatus) {
    ScopedTestDir dir;
    dir.Write("a", "x");
    FtpComponent component(1);
    CFtpClient ftp(&component);
    ftp.SetLocalFile("a");
    ftp.SetRemoteFile("a");
    EXPECT_THROW(ftp.SetTransferAction(CFtpClient::kSend), ComponentError);
    EXPECT_NE(ftp.GetFile("a", "a"), 0);
    EXPECT_NE(ftp.DeleteFile("a"), 0);
    EXPECT_EQ(dir.Read("a"), "x");
    EXPECT_NO_THROW(ftp.Disconnect());
}

struct BadName {
    const char* name;
    std::string remote;
};

// Google Test prints parameters through this overload, so a failure shows the case name instead of
// raw bytes such as a CR or NUL.
void PrintTo(const BadName& c, std::ostream* os) {
    *os << c.name;
}

class RemoteNames : public ::testing::TestWithParam<BadName> {};

// Remote names go into raw commands; none of these may reach the server.
TEST_P(RemoteNames, AreRefusedBeforeAnythingIsSent) {
    // Connected first, so a refusal cannot come from a missing connection.
    FtpFixture f;
    f.Connect();
    f.server.WriteFile("victim", "keep");
    f.dir.Write("local", "bytes");
    f.ftp.SetLocalFile("local");
    f.ftp.SetRemoteFile(GetParam().remote);
    EXPECT_THROW(f.ftp.SetTransferAction(CFtpClient::kSend), ComponentError);
    EXPECT_THROW(f.ftp.SetTransferAction(CFtpClient::kFetch), ComponentError);
    // GetFile and DeleteFile report the refusal as a status, where the send and fetch above raise.
    EXPECT_NE(f.ftp.GetFile("out", GetParam().remote), 0);
    EXPECT_NE(f.ftp.DeleteFile(GetParam().remote), 0);
    EXPECT_EQ(f.server.ReadFile("victim"), "keep");
    // The server still holds only the victim file: nothing was created or deleted there.
    EXPECT_EQ(f.server.Files(), std::vector<std::string>{"victim"});
    EXPECT_THAT(f.server.Commands(), Not(Contains("STOR local")));
    // The refused GetFile leaves no local file behind.
    EXPECT_FALSE(f.dir.Exists("out"));
}

// Each case is one reason for refusal: an empty name, a CR or LF that would start a second DELE
// command, a path climbing out through .., and a NUL; the Nul string is built with length 3 so the
// NUL and the b stay in it instead of the literal ending at "a".
INSTANTIATE_TEST_SUITE_P(Ftp, RemoteNames,
                         ::testing::Values(BadName{"Empty", ""},
                                           BadName{"CarriageReturn", "a\rDELE victim"},
                                           BadName{"LineFeed", "a\nDELE victim"},
                                           BadName{"Slash", "../victim"},
                                           BadName{"Nul", std::string("a\0b", 3)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FtpComponent, OneConnectionServesAFetchAndTwoSendsIntact) {
    FtpFixture f;
    f.server.WriteFile("Corv2.ini", kIni);
    const std::string jpeg = MakeJpeg(70000);
    const std::string page(600, 'p');

    EXPECT_FALSE(f.ftp.GetConnected());
    f.Connect();
    EXPECT_TRUE(f.ftp.GetConnected());
    EXPECT_EQ(f.ftp.GetIPAddress(), "127.0.0.1");
    EXPECT_EQ(f.Fetch("Corv2.ini", "Corv2.ini"), kIni);
    f.dir.Write("corvalen.jpg", jpeg);
    f.ftp.SetLocalFile("corvalen.jpg");
    f.ftp.SetRemoteFile("10001.jpg");
    // This send goes through the wrapper directly, while Send below writes its local file first;
    // both reuse the connection opened above.
    f.ftp.SetTransferAction(CFtpClient::kSend);
    f.Send("10001.log", page);
    EXPECT_TRUE(f.ftp.GetConnected());
    f.ftp.Disconnect();

    EXPECT_FALSE(f.ftp.GetConnected());
    EXPECT_EQ(f.ftp.GetIPAddress(), "");
    EXPECT_TRUE(SameBytes(f.server.ReadFile("10001.jpg"), jpeg));
    EXPECT_EQ(f.server.ReadFile("10001.log"), page);
    EXPECT_EQ(f.server.Files(), (std::vector<std::string>{"10001.jpg", "10001.log", "Corv2.ini"}));
    // A single connection served the fetch and both sends, and none is left open after Disconnect,
    // which sent QUIT.
    EXPECT_EQ(f.server.ConnectionsOpened(), 1);
    EXPECT_EQ(f.server.ConnectionsOpen(), 0);
    EXPECT_THAT(f.server.Commands(), Contains("QUIT"));
    // The folder ends with the two sent files and the fetched one and nothing else, so no
    // temporary copy survived.
    EXPECT_THAT(LocalFiles(), (ElementsAre("10001.log", "Corv2.ini", "corvalen.jpg")));
}

// Only a file goes up: a named pipe or a folder under the local name is
// refused at once (a pipe's open would otherwise wait for a writer for ever).
TEST(FtpComponent, ASendOfWhatIsNotAFileRaisesAtOnce) {
    FtpFixture f;
    f.Connect();
    // A named pipe and a folder, each carrying a picture's name, so only their type can cause the
    // refusal.
    ASSERT_EQ(::mkfifo(f.dir.File("pipe.jpg").c_str(), 0600), 0);
    ASSERT_TRUE(QDir(QString::fromStdString(f.dir.path())).mkdir("folder.jpg"));
    for (const char* local : {"pipe.jpg", "folder.jpg"}) {
        f.ftp.SetLocalFile(local);
        f.ftp.SetRemoteFile("10001.jpg");
        EXPECT_THROW(f.ftp.SetTransferAction(CFtpClient::kSend), ComponentError) << local;
    }
    f.ftp.Disconnect();
    // Neither refusal left anything on the server.
    EXPECT_THAT(f.server.Files(), ::testing::IsEmpty());
}

TEST(FtpComponent, ActiveModeTransfersToo) {
    FtpFixture f;
    f.ftp.SetHostName(FtpServer::kHost);
    // Unlike FtpFixture::Connect, the option flag is cleared here, with 5 as the timeout value.
    f.ftp.SetOptionFlag(false);
    f.ftp.SetOptionValue(5);
    f.ftp.Connect();
    f.Send("a.bin", std::string(5000, 'a'));
    EXPECT_EQ(f.server.ReadFile("a.bin"), std::string(5000, 'a'));
    // The server never received EPSV, the extended passive request, so the data took the other
    // mode.
    EXPECT_THAT(f.server.Commands(), Not(Contains("EPSV")));
}

TEST(FtpComponent, GetFileAndDeleteFileReportStatuses) {
    FtpFixture f;
    f.server.WriteFile("10001", "NewUID = 10001\r\n");
    f.Connect();
    f.dir.Write("Corv2.ini", "previous");

    // A remote name that does not exist gives a non-zero status and leaves the previous local
    // bytes and no other file.
    EXPECT_NE(f.ftp.GetFile("Corv2.ini", "missing"), 0);
    EXPECT_EQ(f.dir.Read("Corv2.ini"), "previous"); // a failed fetch loses nothing
    EXPECT_THAT(LocalFiles(), ElementsAre("Corv2.ini"));
    EXPECT_EQ(f.ftp.GetFile("Corv2.ini", "10001"), 0);
    EXPECT_EQ(f.dir.Read("Corv2.ini"), "NewUID = 10001\r\n");

    EXPECT_EQ(f.ftp.DeleteFile("10001"), 0);
    EXPECT_FALSE(f.server.HasFile("10001"));
    // Deleting the same name again fails, since the file is gone.
    EXPECT_NE(f.ftp.DeleteFile("10001"), 0);
    EXPECT_TRUE(f.ftp.GetConnected()); // a refusal keeps the connection
    f.ftp.Disconnect();
    EXPECT_EQ(f.server.ConnectionsOpened(), 1);
}

TEST(FtpComponent, ProgressEndsAtHundredOnTheCallingThread) {
    FtpFixture f;
    f.Connect();
    f.Send("big.jpg", MakeJpeg(300000));
    ASSERT_FALSE(f.events.percents.empty());
    EXPECT_EQ(f.events.percents.front(), 0);
    EXPECT_EQ(f.events.percents.back(), 100);
    // Send percentages never go down: sorted from the first 0 to the final 100.
    EXPECT_TRUE(std::is_sorted(f.events.percents.begin(), f.events.percents.end()));
    // ProgressRecorder clears this when any event arrives off the application's main thread.
    EXPECT_TRUE(f.events.allOnCallingThread);

    f.events.percents.clear();
    f.Fetch("big.jpg");
    ASSERT_FALSE(f.events.percents.empty());
    EXPECT_EQ(f.events.percents.front(), 0);
    EXPECT_EQ(f.events.percents.back(), 100);
    // For a fetch only the ends are checked, and that no percentage passes 100.
    EXPECT_THAT(f.events.percents, Each(Le(100)));

    f.events.percents.clear();
    // GetFile reports progress too, ending at 100.
    EXPECT_EQ(f.ftp.GetFile("small", "big.jpg"), 0);
    ASSERT_FALSE(f.events.percents.empty());
    EXPECT_EQ(f.events.percents.back(), 100);
}

// The kernel takes a whole picture at once; the bar follows what the server
// has received instead, so on a slow line it moves during the upload (and
// the transfer, longer than the timeout, goes on while bytes move).
TEST(FtpComponent, ProgressFollowsTheServerOnASlowLine) {
    // SlowData slows the server's data, and the second argument makes the timeout 1 second.
    FtpFixture f({FtpServer::Fault::SlowData}, 1);
    f.Connect();
    std::vector<std::chrono::steady_clock::time_point> when;
    // Stamps each progress event; the recorder pushes a percentage just before calling onEvent, so
    // when[i] dates p[i].
    f.events.onEvent = [&] { when.push_back(std::chrono::steady_clock::now()); };
    const auto start = std::chrono::steady_clock::now();
    const std::string bytes(64000, 'j');
    f.Send("slow.jpg", bytes);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(SameBytes(f.server.ReadFile("slow.jpg"), bytes));
    EXPECT_GT(took, std::chrono::seconds(1)); // the line is slow: longer than the timeout
    const auto& p = f.events.percents;
    ASSERT_GE(p.size(), 4u) << ::testing::PrintToString(p);
    EXPECT_EQ(p.back(), 100);
    // Half-way in time, the bar is neither empty nor full.
    int middle = -1;
    for (size_t i = 0; i < when.size(); ++i)
        if (when[i] - start <= took / 2)
            middle = p[i];
    EXPECT_GT(middle, 5);
    EXPECT_LT(middle, 95);
}

TEST(FtpComponent, AFetchIntoALinkReplacesTheLinkedFile) {
    FtpFixture f;
    f.server.WriteFile("Corv2.ini", kIni);
    // elsewhere is made in the fixture's fresh current folder, and Corv2.ini then becomes a
    // symbolic link to the file inside it.
    QDir().mkdir("elsewhere");
    f.dir.Write("elsewhere/Corv2.ini", "old");
    ASSERT_TRUE(QFile::link("elsewhere/Corv2.ini", "Corv2.ini"));
    f.Connect();
    EXPECT_EQ(f.Fetch("Corv2.ini", "Corv2.ini"), kIni);
    // The link is kept instead of being replaced by a plain file, and its target receives the
    // server's bytes.
    EXPECT_TRUE(QFileInfo("Corv2.ini").isSymLink());
    EXPECT_EQ(f.dir.Read("elsewhere/Corv2.ini"), kIni);
    // Only the link is listed; the folder elsewhere is not a file.
    EXPECT_THAT(LocalFiles(), ElementsAre("Corv2.ini"));
}

// One FetchOver case: what lies locally before the fetch, and what the server holds.
struct LocalCopy {
    const char* name;
    std::string local, remote;
};

void PrintTo(const LocalCopy& c, std::ostream* os) {
    *os << c.name;
}

class FetchOver : public ::testing::TestWithParam<LocalCopy> {};

// A fetch over an existing local file leaves exactly the server's bytes,
// whether they equal the old ones or differ anywhere.
TEST_P(FetchOver, AnExistingLocalFile) {
    FtpFixture f;
    f.server.WriteFile("Corv2.ini", GetParam().remote);
    f.dir.Write("Corv2.ini", GetParam().local);
    f.Connect();
    EXPECT_EQ(f.Fetch("Corv2.ini", "Corv2.ini"), GetParam().remote);
    EXPECT_THAT(LocalFiles(), ElementsAre("Corv2.ini"));
    ASSERT_FALSE(f.events.percents.empty());
    EXPECT_EQ(f.events.percents.back(), 100);
}

// Cases differ from the server's bytes in size, in content or not at all; MakeJpeg with its
// default seed gives the same bytes on every call, so LargeEqual is truly equal, and
// LargeDifferingAtTheEnd, 300001 bytes on each side, differs only in its last byte.
INSTANTIATE_TEST_SUITE_P(
    Ftp, FetchOver,
    ::testing::Values(LocalCopy{"Equal", kIni, kIni},
                      LocalCopy{"SameSizeOtherBytes", std::string(kIni.size(), 'x'), kIni},
                      LocalCopy{"Longer", kIni + "Extra = 1\r\n", kIni},
                      LocalCopy{"Shorter", kIni.substr(0, 10), kIni},
                      LocalCopy{"EmptyOverBytes", kIni, ""},
                      LocalCopy{"LargeEqual", MakeJpeg(300000), MakeJpeg(300000)},
                      LocalCopy{"LargeDifferingAtTheEnd", MakeJpeg(300000) + "a",
                                MakeJpeg(300000) + "b"}),
    [](const auto& info) { return std::string(info.param.name); });

// A viewer polling the page during a send sees the old image or the new one,
// never part of one; checked from inside the transfer.
struct ServerFaults {
    const char* name;
    std::vector<FtpServer::Fault> faults;
};

void PrintTo(const ServerFaults& c, std::ostream* os) {
    *os << c.name;
}

class WholeSends : public ::testing::TestWithParam<ServerFaults> {};

TEST_P(WholeSends, NeverShowAHalfWrittenFile) {
    FtpFixture f;
    const std::string oldJpeg = MakeJpeg(70000, 1), newJpeg = MakeJpeg(300000, 2);
    f.server.WriteFile("1.jpg", oldJpeg);
    // The faults are set before Connect, so they hold for the whole session.
    f.server.SetFaults(GetParam().faults);
    f.Connect();
    int looks = 0;
    bool allWhole = true;
    // Reads the remote file at each progress event, while the send is still going; one partial or
    // mixed read turns allWhole false for good.
    f.events.onEvent = [&] {
        ++looks;
        const std::string seen = f.server.ReadFile("1.jpg");
        allWhole = allWhole && (seen == oldJpeg || seen == newJpeg);
    };
    f.dir.Write("c.jpg", newJpeg);
    f.ftp.SetLocalFile("c.jpg");
    f.ftp.SetRemoteFile("1.jpg");
    f.ftp.SetTransferAction(CFtpClient::kSend);
    // More than two looks, so the check ran during the transfer and not only at its ends.
    EXPECT_GT(looks, 2);
    EXPECT_TRUE(allWhole);
    EXPECT_TRUE(SameBytes(f.server.ReadFile("1.jpg"), newJpeg));
    // No temporary name is left on the server, whichever route the send took.
    EXPECT_EQ(f.server.Files(), std::vector<std::string>{"1.jpg"});
}

// Each faulted server takes away one step a send might use to swap a finished file into place, and
// the file must still never be seen half written.
INSTANTIATE_TEST_SUITE_P(Ftp, WholeSends,
                         ::testing::Values(ServerFaults{"PlainServer", {}},
                                           ServerFaults{"ServerRefusingDeletes",
                                                        {FtpServer::Fault::RefuseDele}},
                                           ServerFaults{"ServerRefusingRenameOntoExistingFile",
                                                        {FtpServer::Fault::RefuseRenameOver}}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a server refused is remembered for the host, past the connection.
TEST(FtpComponent, AServerWithoutRenamingGetsDirectSendsFromThenOn) {
    FtpFixture f({FtpServer::Fault::RefuseRename});
    f.server.WriteFile("1.jpg", "old", 3600);
    f.Connect();
    f.Send("1.jpg", "first");
    f.ftp.Disconnect();
    // Counts the commands of the first connection, so that only the second connection's commands
    // are checked below.
    const size_t later = f.server.Commands().size();
    f.Connect();
    f.Send("1.log", "second");
    // The first send still put its bytes in place, although the server refuses renames.
    EXPECT_EQ(f.server.ReadFile("1.jpg"), "first");
    EXPECT_EQ(f.server.ReadFile("1.log"), "second");
    EXPECT_EQ(f.server.Files(), (std::vector<std::string>{"1.jpg", "1.log"}));
    const auto commands = f.server.Commands();
    std::vector<std::string> stores;
    // Only STOR and RNFR lines of the second connection are kept; a single STOR 1.log with no RNFR
    // means the upload went straight to its name.
    for (size_t i = later; i < commands.size(); ++i)
        if (commands[i].starts_with("STOR") || commands[i].starts_with("RNFR"))
            stores.push_back(commands[i]);
    EXPECT_THAT(stores, ElementsAre("STOR 1.log"));
}

TEST(FtpComponent, ConnectedNoticesTheServerGoing) {
    FtpFixture f;
    f.Connect();
    EXPECT_TRUE(f.ftp.GetConnected());
    // Stopping the server is enough for GetConnected to report false and for the address to clear,
    // with no call from the test in between.
    f.server.Stop();
    EXPECT_FALSE(f.ftp.GetConnected());
    EXPECT_EQ(f.ftp.GetIPAddress(), "");
    EXPECT_NO_THROW(f.ftp.Disconnect());
}

TEST(FtpComponent, WindowStaysLiveAndReentryRaises) {
    // StallData with a 1 second timeout keeps the fetch waiting long enough for the 50 ms timer
    // and for progress events.
    FtpFixture f({FtpServer::Fault::StallData}, 1);
    f.server.WriteFile("a", "a");
    f.Connect();
    bool timerRan = false;
    QObject thisTest; // the timer goes with the test, fired or not
    QTimer::singleShot(50, &thisTest, [&] { timerRan = true; });
    bool reentryRaised = false;
    // Calling back into the component from its own event during a transfer must raise.
    f.events.onEvent = [&] {
        try {
            f.ftp.GetConnected();
        } catch (const ComponentError&) {
            reentryRaised = true;
        }
    };
    f.ftp.SetLocalFile("a");
    f.ftp.SetRemoteFile("a");
    // The stalled fetch ends with an error once the timeout passes.
    EXPECT_THROW(f.ftp.SetTransferAction(CFtpClient::kFetch), ComponentError);
    // The timer fired during the blocking call, so events were processed while it waited.
    EXPECT_TRUE(timerRan);
    EXPECT_TRUE(reentryRaised);
    EXPECT_NO_THROW(f.ftp.GetConnected()); // free again afterwards
}

} // namespace
