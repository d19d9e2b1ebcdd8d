// The program's own processes, as a desktop runs them: installed with the
// launcher in a prefix of the test's making, started in work folders, at
// "login" through the autostart entry it wrote, ended by SIGTERM, and shown
// in a tray on a private session bus under Xvfb. The program is the real
// one, publishing to the test's FTP server on loopback (LoopbackProgram).
#include "FtpServer.h"
#include "RecordingNotifications.h"
#include "RecordingTrayHost.h"
#include "SessionBus.h"
#include "WaitUntil.h"
#include "XvfbDisplay.h"
#include "controls/CommandLine.h"
#include "controls/XdgClasses.h"
#include "settings/SettingsLayouts.h"
#include "settings/SettingsRecord.h"
#include "unattended/AutostartEntry.h"
#include "unattended/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <gmock/gmock.h>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// A prefix as `cmake --install` lays it out: the launcher in bin/, the
// program in libexec/corvalen-controller/; a home with its XDG folders.
class Desktop {
public:
    Desktop()
        : m_prefix(QStringLiteral(CORVALEN_TEST_PREFIX_PARENT "/prefix-XXXXXX")) {
        Place(CORVALEN_LAUNCHER, launcher());
        Place(CORVALEN_LOOPBACK_PROGRAM, program());
        for (const char* folder : {"config", "state", "data", "runtime"})
            fs::create_directories(home() + "/" + folder);
        fs::permissions(home() + "/runtime", fs::perms::owner_all);
    }

    std::string launcher() const {
        return m_prefix.path().toStdString() + "/bin/corvalen-controller";
    }
    std::string program() const {
        return m_prefix.path().toStdString() + "/libexec/corvalen-controller/corvalen-controller";
    }
    std::string home() const { return m_home.path().toStdString(); }
    std::string configHome() const { return home() + "/config"; }
    std::string runtimeDir() const { return home() + "/runtime"; }

    // A work folder with the settings of a registered account.
    std::string WorkFolder(const std::string& name, const std::string& account = "garden42") {
        const std::string folder = home() + "/cams/" + name;
        fs::create_directories(folder);
        SettingsRecord record;
        record.accountId = account;
        record.regCode = "REG-42";
        record.refreshRate = "1";
        Write(folder + "/tamblix.ini", MainLayout(record, 0));
        return folder;
    }
    // A work folder whose program publishes to `server`, with these lines in
    // options.ini.
    std::string PublishingFolder(const FtpServer& server, const std::string& options) {
        server.WriteFile("Corv2.ini", "Refresh Rate = 1\r\n");
        ftpPort = server.port();
        const std::string folder = WorkFolder("garden");
        Write(folder + "/options.ini", "[Unattended]\n" + options);
        return folder;
    }
    static void Write(const std::string& path, const std::string& bytes) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path;
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    // What the desktop session hands the programs it starts.
    QProcessEnvironment Environment() const {
        QProcessEnvironment env;
        env.insert("PATH", qEnvironmentVariable("PATH", "/usr/bin:/bin"));
        env.insert("HOME", QString::fromStdString(home()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(configHome()));
        env.insert("XDG_STATE_HOME", QString::fromStdString(home() + "/state"));
        env.insert("XDG_DATA_HOME", QString::fromStdString(home() + "/data"));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtimeDir()));
        env.insert("TZ", "UTC");
        // Never the user's bus: a private one, or none at all.
        env.insert("DBUS_SESSION_BUS_ADDRESS",
                   busAddress.isEmpty() ? QString::fromStdString("unix:path=" + home() + "/no-bus")
                                        : busAddress);
        if (display.isEmpty()) {
            env.insert("QT_QPA_PLATFORM", "offscreen");
        } else {
            env.insert("QT_QPA_PLATFORM", "xcb");
            env.insert("DISPLAY", display);
        }
        if (ftpPort)
            env.insert("CORVALEN_TEST_FTP_PORT", QString::number(ftpPort));
        return env;
    }

    QString busAddress;
    QString display;
    int ftpPort = 0;

private:
    static void Place(const std::string& from, const std::string& to) {
        fs::create_directories(fs::path(to).parent_path());
        // The program finds the launcher by its own path: a link of the file
        // itself, not a symbolic one.
        std::error_code error;
        fs::create_hard_link(from, to, error);
        if (error)
            fs::copy_file(from, to);
    }

    QTemporaryDir m_prefix;
    QTemporaryDir m_home;
};

// One process of the program (or of the launcher).
class Running {
public:
    Running(const Desktop& desktop, const std::string& executable, const std::string& folder,
            const QStringList& args = {}) {
        m_process.setProcessEnvironment(desktop.Environment());
        m_process.setWorkingDirectory(QString::fromStdString(folder));
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QString::fromStdString(executable), args);
        m_process.waitForStarted(30000);
    }
    ~Running() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(30000);
        }
    }

    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    void Signal(int signal) { ::kill(static_cast<pid_t>(m_process.processId()), signal); }
    // Waits for the end with the event loop running; the exit code, or -1
    // after a crash or when it did not end.
    int Wait(int timeoutMs = 60000) {
        if (!WaitUntil([this] { return !running(); }, timeoutMs))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    std::string Output() { return m_output += m_process.readAll().toStdString(); }

private:
    QProcess m_process;
    std::string m_output;
};

// Whether the first copy in `folder` listens for a second one.
bool Listening(const Desktop& desktop, const std::string& folder) {
    SingleInstance probe(folder, desktop.runtimeDir());
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(probe.SocketPath()));
    return socket.waitForConnected(1000);
}

bool WaitListening(const Desktop& desktop, const std::string& folder) {
    return WaitUntil([&] { return Listening(desktop, folder); });
}

std::string CwdOf(qint64 pid) {
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", error).string();
}

TEST(ProgramProcess, OneCopyPerWorkFolderAndTwoFoldersSideBySide) {
    Desktop desktop;
    const std::string garden = desktop.WorkFolder("garden"), street = desktop.WorkFolder("street");
    Running first(desktop, desktop.program(), garden);
    ASSERT_TRUE(WaitListening(desktop, garden)) << first.Output();

    Running second(desktop, desktop.program(), garden);
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_THAT(second.Output(), HasSubstr("runs in this folder already; its window is brought "
                                           "to the front."));
    EXPECT_TRUE(first.running());

    Running other(desktop, desktop.program(), street);
    ASSERT_TRUE(WaitListening(desktop, street)) << other.Output();
    EXPECT_TRUE(other.running());

    // Ended as the desktop ends them; the folders gained no file of ours.
    first.Signal(SIGTERM);
    other.Signal(SIGINT);
    EXPECT_EQ(first.Wait(), 0) << first.Output();
    EXPECT_EQ(other.Wait(), 0) << other.Output();
    EXPECT_THAT(QDir(QString::fromStdString(garden)).entryList(QDir::Files | QDir::Hidden),
                ElementsAre("tamblix.ini"));
}

TEST(ProgramProcess, ACopyThatCrashedDoesNotStopTheNext) {
    Desktop desktop;
    const std::string garden = desktop.WorkFolder("garden");
    {
        Running crashing(desktop, desktop.program(), garden);
        ASSERT_TRUE(WaitListening(desktop, garden)) << crashing.Output();
        crashing.Signal(SIGKILL);
        EXPECT_EQ(crashing.Wait(), -1);
    }
    ASSERT_FALSE(Listening(desktop, garden));
    Running next(desktop, desktop.program(), garden);
    ASSERT_TRUE(WaitListening(desktop, garden)) << next.Output();
    EXPECT_TRUE(next.running());
    next.Signal(SIGTERM);
    EXPECT_EQ(next.Wait(), 0) << next.Output();
}

// Start at login: the program writes the entry; the desktop, at the next
// login, runs its command, which publishes with no click.
TEST(ProgramProcess, StartAtLoginPublishesWithNoClick) {
    Desktop desktop;
    FtpServer server;
    const std::string garden =
        desktop.PublishingFolder(server, "StartAtLogin=true\nPressStartOnOpen=true\n");
    const AutostartEntry entry(desktop.configHome(), garden);
    // Both files under their names, and no part of a send under way.
    const auto published = [&] {
        return server.Files() ==
               std::vector<std::string>{"Corv2.ini", "garden42.jpg", "garden42.log"};
    };
    {
        Running setUp(desktop, desktop.program(), garden);
        ASSERT_TRUE(WaitUntil([&] { return entry.Exists(); })) << setUp.Output();
        ASSERT_TRUE(WaitUntil(published)) << setUp.Output();
        setUp.Signal(SIGTERM);
        ASSERT_EQ(setUp.Wait(), 0) << setUp.Output();
    }
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start("desktop-file-validate", {QString::fromStdString(entry.Path())});
    ASSERT_TRUE(validate.waitForFinished(30000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();

    QFile file(QString::fromStdString(entry.Path()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<std::string> exec =
        XdgClasses::DesktopEntryExec(file.readAll().toStdString());
    ASSERT_TRUE(exec.has_value());
    const std::optional<std::vector<std::string>> command = CommandLine::Split(*exec);
    ASSERT_TRUE(command.has_value());
    EXPECT_THAT(*command, ElementsAre(desktop.launcher(), "--at-login", "--work-folder", garden));

    // The login: the session runs the command from the home folder.
    fs::remove(server.root() + "/garden42.jpg");
    fs::remove(server.root() + "/garden42.log");
    QStringList args;
    for (size_t i = 1; i < command->size(); ++i)
        args << QString::fromStdString((*command)[i]);
    Running login(desktop, command->front(), desktop.home(), args);
    ASSERT_TRUE(WaitUntil(published)) << "nothing published with no click: " << login.Output();
    EXPECT_EQ(CwdOf(login.pid()), garden);
    login.Signal(SIGTERM);
    EXPECT_EQ(login.Wait(), 0) << login.Output();
}

// A logout during an upload: the program ends as by its close box, the
// upload is cut off, and the picture under its final name is the old one,
// whole.
TEST(ProgramProcess, SigtermDuringASlowUploadEndsCleanlyAndLeavesTheOldPictureWhole) {
    Desktop desktop;
    FtpServer server;
    const std::string oldPicture(3000, 'o');
    server.WriteFile("garden42.jpg", oldPicture);
    server.SetDataRate(8000);
    server.SetFaults({FtpServer::Fault::SlowData});
    const std::string garden = desktop.PublishingFolder(server, "PressStartOnOpen=true\n");

    Running program(desktop, desktop.program(), garden);
    const auto uploading = [&] {
        for (const std::string& command : server.Commands())
            if (command.starts_with("STOR garden42.part-"))
                return true;
        return false;
    };
    ASSERT_TRUE(WaitUntil(uploading)) << program.Output();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0) << program.Output();
    EXPECT_EQ(server.ReadFile("garden42.jpg"), oldPicture);
    EXPECT_THAT(server.Commands(), ::testing::Not(Contains(StartsWith("RNTO garden42.jpg"))));
}

// The tray of a StatusNotifierItem desktop, and the notifications, on a
// private bus, the program on a private X server; the passes come from the
// tray's "Publish now", as fast as the server answers.
TEST(ProgramProcess, TheTrayTellsAndServesAndTheDesktopHearsWhenPublishingStops) {
    SessionBus bus;
    XvfbDisplay x;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    RecordingTrayHost tray(bus.Connect("tray"));
    RecordingNotifications notifications(bus.Connect("notifications"));
    ASSERT_TRUE(tray.registered());
    ASSERT_TRUE(notifications.registered());

    Desktop desktop;
    FtpServer server({FtpServer::Fault::RefuseStor});
    desktop.busAddress = bus.address();
    desktop.display = x.display();
    const std::string garden = desktop.PublishingFolder(
        server, "TrayIcon=true\nPressStartOnOpen=true\nNotifyStopped=true\n");
    Running program(desktop, desktop.program(), garden);
    ASSERT_TRUE(WaitUntil([&] { return !tray.Items().empty(); }))
        << "no item registered: " << program.Output();
    const RecordingTrayHost::Item item = tray.Items().front();

    const auto title = [&] {
        const auto tooltip = tray.Tooltip(item);
        return tooltip ? tooltip->first.section('\n', 0, 0).toStdString() : std::string();
    };
    const auto canPublish = [&] {
        for (const auto& entry : tray.Menu(item))
            if (QString(entry.label).remove('_') == "Publish now")
                return entry.enabled;
        return false;
    };
    // The first pass came by itself, and failed.
    ASSERT_TRUE(WaitUntil([&] { return title() == "Corvalen Controller: publishing fails"; }))
        << title() << program.Output();
    for (int pass = 2; pass <= 3; ++pass) {
        ASSERT_TRUE(WaitUntil(canPublish));
        ASSERT_TRUE(tray.Click(item, "Publish now"));
        ASSERT_TRUE(WaitUntil([&] { return server.ConnectionsOpened() >= pass; }));
    }
    ASSERT_TRUE(WaitUntil([&] { return !notifications.shown.empty(); })) << program.Output();
    EXPECT_EQ(notifications.shown[0].summary, "Publishing has stopped");
    EXPECT_THAT(notifications.shown[0].body.toStdString(), HasSubstr("Last published: never."));
    EXPECT_THAT(notifications.shown[0].body.toStdString(), HasSubstr("could not send the image"));
    const auto tooltip = tray.Tooltip(item);
    ASSERT_TRUE(tooltip.has_value());
    EXPECT_THAT(tooltip->first.toStdString(),
                HasSubstr("\nLast failure: could not send the image"));

    server.SetFaults({});
    ASSERT_TRUE(WaitUntil(canPublish));
    ASSERT_TRUE(tray.Click(item, "Publish now"));
    ASSERT_TRUE(WaitUntil([&] { return notifications.shown.size() == 2; })) << program.Output();
    EXPECT_EQ(notifications.shown[1].summary, "Publishing works again");
    EXPECT_TRUE(WaitUntil([&] { return title() == "Corvalen Controller: publishing"; }));
    EXPECT_THAT(server.Files(), Contains("garden42.jpg"));

    ASSERT_TRUE(tray.Click(item, "Quit"));
    EXPECT_EQ(program.Wait(), 0) << program.Output();
    EXPECT_EQ(notifications.shown.size(), 2u);
}

} // namespace
