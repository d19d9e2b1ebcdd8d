// One fault per row, end to end: the real window offscreen, the real
// components (the test picture, libcurl), a real FTP server on loopback.
// Start runs a pass with the fault in place; the fault then goes, and the
// next pass, started by the countdown, must publish as if nothing happened.
//
// Every row keeps the same promises: no crash, no wait on the server beyond
// the timeout, at most one error box, a tooltip that names the step that
// failed, the countdown running again, the settings file whole, nothing
// half-written on the server, and a normal publication once the fault is
// gone.

#include "FileSizeLimit.h"
#include "FtpServer.h"
#include "ProgramRig.h"
#include "app/DialogTemplates.h"
#include "components/CFtpClient.h"
#include "components/ClassIds.h"
#include "components/ftp/FtpComponent.h"
#include "settings/SettingsLayouts.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <gmock/gmock.h>
#include <map>
#include <optional>

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::IsSubsetOf;
using ::testing::Matcher;
using ::testing::SizeIs;
using ::testing::StartsWith;

namespace {

constexpr const char* kAccount = "garden42";
constexpr const char* kServerParams = "Service parameters\r\nRefresh Rate = 7\r\n";

// The real file transfer component, seen by the test at two points. The
// pass sets a 60 s timeout; 2 s keeps a row with a stall at seconds. And each
// remote name the pass sets is announced, so that a row can put its fault in
// place just before that transfer.
class WatchedFtp : public FtpComponent {
public:
    WatchedFtp(int port, std::function<void(const std::string&)> onRemoteName)
        : FtpComponent(port)
        , m_onRemoteName(std::move(onRemoteName)) {}

    Variant Invoke(DispId id, CallKind kind, std::span<const Variant> args) override {
        if (kind == CallKind::PropertyPut && args.size() == 1) {
            if (id == CFtpClient::kOptionValue) {
                const Variant shorter = Variant::Int16(kTimeoutSeconds);
                return FtpComponent::Invoke(id, kind, {&shorter, 1});
            }
            if (id == CFtpClient::kRemoteFile && m_onRemoteName)
                m_onRemoteName(args[0].toText());
        }
        return FtpComponent::Invoke(id, kind, args);
    }

    static constexpr int16_t kTimeoutSeconds = 2;

private:
    std::function<void(const std::string&)> m_onRemoteName;
};

class FaultMatrix;

struct FaultRow {
    const char* name;
    std::function<void(FaultMatrix&)> inject; // before Start
    std::function<void(FaultMatrix&)> clear;  // before the next pass
    std::vector<std::string> statuses;        // each shows during the faulty pass
    const char* last;                         // the status line after it
    const char* box;                          // the one error box, or null for none
    std::vector<std::string> failed;          // what the tooltip names, in order
};

// What the tooltip says went wrong in the last pass, one entry a problem:
// "Last pass <date> <time>: could not connect; could not send ... (cause)."
std::vector<std::string> FailuresIn(const std::string& tooltip) {
    std::vector<std::string> failures;
    const size_t start = tooltip.find(": ");
    if (start == std::string::npos)
        return failures;
    std::string rest = tooltip.substr(start + 2);
    for (size_t end; (end = rest.find("; ")) != std::string::npos; rest.erase(0, end + 2))
        failures.push_back(rest.substr(0, end));
    failures.push_back(rest);
    return failures;
}

void PrintTo(const FaultRow& row, std::ostream* os) {
    *os << row.name;
}

class FaultMatrix : public ::testing::TestWithParam<FaultRow>, public ProgramRig {
public:
    // Runs `act` when the pass sets the remote name `name` (once).
    void BeforeTransferOf(const std::string& name, std::function<void()> act) {
        m_beforeTransfer[name] = std::move(act);
    }
    FtpComponent& Ftp() {
        return dynamic_cast<FtpComponent&>(*dlg->HostedComponent(ControlIds::kFtp));
    }
    // What OK in the Source dialog and the Source command then do when the
    // user picks `source`, the only camera there is.
    void PickCamera(VideoSource source) {
        sources = {std::move(source)};
        Video().capture().ConnectDevice(0);
        Video().capture().SetStreaming(true);
    }
    bool SignalLost() {
        return WaitFor(
            [this] { return Video().showing() == VideoCaptureWidget::Showing::NoSignal; });
    }

    FtpServer server;
    std::optional<FtpServer> down; // a port where nothing listens
    std::optional<ScopedFileSizeLimit> fileSizeLimit;
    std::vector<VideoSource> sources{TestPictureSource()};

protected:
    void SetUp() override {
        server.WriteFile("Corv2.ini", kServerParams);
        WriteSettings(kAccount);
        registry.Register(ClassIds::FtpClient, [this] {
            return std::make_unique<WatchedFtp>(server.port(), [this](const std::string& name) {
                auto it = m_beforeTransfer.find(name);
                if (it == m_beforeTransfer.end())
                    return;
                const std::function<void()> act = std::move(it->second);
                m_beforeTransfer.erase(it);
                act();
            });
        });
        registry.Register(ClassIds::VideoCapture, [this] {
            return std::make_unique<VideoCaptureWidget>([this] { return sources; });
        });
    }
    // The window goes before the server, the sources and the hooks it uses.
    void TearDown() override {
        commands.reset();
        dlg.reset();
    }

    // The settings file as the program wrote it, or as it was: never a part.
    void ExpectSettingsWhole(const std::string& before) {
        const std::string now = dir.Read("tamblix.ini");
        EXPECT_TRUE(now == before || now == MainLayout(settings.Record(), values.g_nVideoDriver))
            << now;
        const QStringList entries =
            QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : entries)
            EXPECT_THAT((std::vector<std::string>{"tamblix.ini", "Corvalen.jpg", "Corv2.ini"}),
                        Contains(name.toStdString()))
                << "left behind in the program's folder";
    }

    // A wait on a server that has gone quiet ends on the timeout: from the
    // first thing the server hears of the pass to the last, it is never
    // left in silence for much longer.
    void ExpectNoWaitBeyondTheTimeout(size_t linesBefore) {
        constexpr double kSlack = 4; // for a busy machine to notice, and close
        server.ConnectionsOpen();    // the server logs a close a moment after it
        const std::vector<FtpServer::TimedLine> lines = server.Timeline();
        for (size_t i = linesBefore + 1; i < lines.size(); ++i) {
            EXPECT_LE(lines[i].at - lines[i - 1].at, WatchedFtp::kTimeoutSeconds + kSlack)
                << "silence after \"" << lines[i - 1].text << "\", until \"" << lines[i].text
                << "\"";
        }
    }

    // Only whole files under their final names: each published file is
    // exactly what the program has locally.
    void ExpectServerWhole() {
        const std::string jpg = std::string(kAccount) + ".jpg";
        const std::string log = std::string(kAccount) + ".log";
        EXPECT_THAT(server.Files(), IsSubsetOf(std::vector<std::string>{"Corv2.ini", jpg, log}));
        for (const auto& [remote, local] : {std::pair{jpg, "Corvalen.jpg"}, {log, "tamblix.ini"}}) {
            if (server.HasFile(remote)) {
                EXPECT_TRUE(server.ReadFile(remote) == dir.Read(local))
                    << remote << " is not what the program has: " << server.ReadFile(remote).size()
                    << " bytes against " << dir.Read(local).size();
            }
        }
    }

private:
    std::map<std::string, std::function<void()>> m_beforeTransfer;
};

TEST_P(FaultMatrix, KeepsItsPromisesAndTheNextPassPublishes) {
    const FaultRow& row = GetParam();
    const std::string settingsBefore = dir.Read("tamblix.ini");
    ASSERT_TRUE(OpenWindow());
    ASSERT_TRUE(PictureArrived());
    if (row.inject)
        row.inject(*this);

    // The faulty pass, from Start.
    const size_t linesBefore = server.Timeline().size();
    ClickStart();
    ASSERT_EQ(commands->Cycle().PassesBegun(), 1);
    EXPECT_FALSE(commands->Cycle().IsRunning());
    for (const std::string& status : row.statuses)
        EXPECT_THAT(statuses, Contains(status));
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), row.last) << ::testing::PrintToString(statuses);
    if (row.box) {
        ASSERT_THAT(boxes.shown, SizeIs(1));
        EXPECT_EQ(boxes.shown[0].text, row.box);
        EXPECT_EQ(boxes.shown[0].type, unsigned(MB_OK | MB_ICONSTOP));
    } else {
        EXPECT_THAT(boxes.shown, IsEmpty());
    }
    EXPECT_TRUE(dlg->Timer1().IsRunning()) << "the countdown stopped";
    std::vector<Matcher<std::string>> named;
    for (const std::string& step : row.failed)
        named.push_back(StartsWith(step));
    EXPECT_THAT(FailuresIn(Tooltip()), ElementsAreArray(named)) << Tooltip();
    ExpectSettingsWhole(settingsBefore);
    ExpectServerWhole();
    ExpectNoWaitBeyondTheTimeout(linesBefore);

    // The fault goes; the countdown's next tick runs the next pass.
    fileSizeLimit.reset();
    if (row.clear)
        row.clear(*this);
    const size_t boxesBefore = boxes.shown.size();
    statuses.clear();
    values.g_nElapsed = values.g_nInterval;
    ASSERT_TRUE(WaitFor([this] {
        return commands->Cycle().PassesBegun() == 2 && !commands->Cycle().IsRunning();
    })) << "no pass came from the countdown";

    // The countdown ticked on: the tick that ran the pass counted down first.
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], "Timer");
    EXPECT_EQ(statuses[1], "Seconds until next capture...-1");
    const std::vector<std::string> clean{"Capturing...",
                                         "Capturing...",
                                         "Done...",
                                         "Sending To Web...",
                                         "Sending To Web...",
                                         "Completed...",
                                         std::to_string(values.g_nImageCount)};
    EXPECT_NE(std::search(statuses.begin(), statuses.end(), clean.begin(), clean.end()),
              statuses.end())
        << ::testing::PrintToString(statuses);
    EXPECT_EQ(boxes.shown.size(), boxesBefore);
    EXPECT_THAT(Tooltip(), HasSubstr("all transfers succeeded"));
    EXPECT_TRUE(dlg->Timer1().IsRunning());
    EXPECT_EQ(values.g_nInterval, 420) << "the server's value was read";
    EXPECT_EQ(dir.Read("tamblix.ini"), MainLayout(settings.Record(), values.g_nVideoDriver));
    ExpectServerWhole();
    EXPECT_TRUE(server.HasFile(std::string(kAccount) + ".jpg"));
    EXPECT_TRUE(server.HasFile(std::string(kAccount) + ".log"));
    EXPECT_EQ(server.ConnectionsOpen(), 0);
}

const std::string kImage = std::string(kAccount) + ".jpg";
const std::string kPage = std::string(kAccount) + ".log";

const FaultRow kRows[] = {
    {
        .name = "ConnectionRefused",
        .inject =
            [](FaultMatrix& m) {
                m.down.emplace(
                    std::initializer_list<FtpServer::Fault>{FtpServer::Fault::RefuseConnections});
                m.Ftp().SetPort(m.down->port());
            },
        .clear = [](FaultMatrix& m) { m.Ftp().SetPort(m.server.port()); },
        .statuses = {"Unable to connect...", "Unable to send jpeg...", "Unable to send log..."},
        .last = "1",
        .box = nullptr,
        .failed = {"could not connect", "could not fetch the server settings",
                   "could not send the image", "could not send the page file"},
    },
    {
        .name = "BannerStalls",
        .inject = [](FaultMatrix& m) { m.server.SetFaults({FtpServer::Fault::StallBanner}); },
        .clear = [](FaultMatrix& m) { m.server.SetFaults({}); },
        .statuses = {"Unable to connect...", "Unable to send jpeg...", "Unable to send log..."},
        .last = "1",
        .box = nullptr,
        .failed = {"could not connect", "could not fetch the server settings",
                   "could not send the image", "could not send the page file"},
    },
    {
        .name = "StorRefused",
        .inject = [](FaultMatrix& m) { m.server.SetFaults({FtpServer::Fault::RefuseStor}); },
        .clear = [](FaultMatrix& m) { m.server.SetFaults({}); },
        .statuses = {"Unable to send jpeg...", "Unable to send log..."},
        .last = "1",
        .box = nullptr,
        .failed = {"could not send the image", "could not send the page file"},
    },
    {
        .name = "ConnectionDropsDuringTheImageUpload",
        .inject =
            [](FaultMatrix& m) {
                m.BeforeTransferOf(
                    kImage, [&m] { m.server.SetFaults({FtpServer::Fault::DropMidTransfer}); });
                m.BeforeTransferOf(kPage, [&m] { m.server.SetFaults({}); });
            },
        .clear = nullptr,
        .statuses = {"Unable to send jpeg..."},
        .last = "1",
        .box = nullptr,
        .failed = {"could not send the image"},
    },
    {
        .name = "DataChannelStalls",
        .inject = [](FaultMatrix& m) { m.server.SetFaults({FtpServer::Fault::StallData}); },
        .clear = [](FaultMatrix& m) { m.server.SetFaults({}); },
        .statuses = {"Error getting ini ...", "Unable to send jpeg...", "Unable to send log..."},
        .last = "1",
        .box = nullptr,
        .failed = {"could not fetch the server settings", "could not send the image",
                   "could not send the page file"},
    },
    {
        .name = "ServerParameterFileMissing",
        .inject =
            [](FaultMatrix& m) {
                QFile::remove(QString::fromStdString(m.server.root() + "/Corv2.ini"));
            },
        .clear = [](FaultMatrix& m) { m.server.WriteFile("Corv2.ini", kServerParams); },
        .statuses = {"Error getting ini ..."},
        .last = "1",
        .box = nullptr,
        .failed = {"could not fetch the server settings"},
    },
    {
        // A full disk: every write of the process past a few bytes fails,
        // from the image upload on (the capture has written its file).
        .name = "SettingsFileCannotBeWritten",
        .inject =
            [](FaultMatrix& m) {
                m.BeforeTransferOf(kImage, [&m] { m.fileSizeLimit.emplace(64); });
            },
        .clear = nullptr,
        .statuses = {"Sending To Web..."},
        .last = "Sending To Web...",
        .box = "The disk is full while writing tamblix.ini.",
        .failed = {"stopped by an error: The disk is full while writing tamblix.ini."},
    },
    {
        // The camera goes away while the window waits for Start; the user
        // then picks the camera that is plugged in.
        .name = "CameraLostBeforeTheCapture",
        .inject =
            [](FaultMatrix& m) {
                VideoSource unplugged = TestPictureSource();
                unplugged.element = "videotestsrc is-live=true num-buffers=3";
                m.PickCamera(unplugged);
                ASSERT_TRUE(m.SignalLost());
            },
        .clear =
            [](FaultMatrix& m) {
                m.PickCamera(TestPictureSource());
                ASSERT_TRUE(m.PictureArrived());
            },
        .statuses = {"Capturing..."},
        .last = "Capturing...",
        .box = "the video signal is lost: the video device stopped sending pictures",
        .failed = {"stopped by an error: the video signal is lost"},
    },
};

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
