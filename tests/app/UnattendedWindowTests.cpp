// The program left alone, in one process: the real window under the offscreen
// platform with the real components and a real FTP server, the options of
// options.ini in effect through Unattended, the desktop's side (autostart
// folder, state folder, notifications, tray) of the test's own. The real
// program's processes, its tray on a bus and its signals: ProgramProcessTests.
#include "FtpServer.h"
#include "ProgramRig.h"
#include "WaitUntil.h"
#include "app/ControllerDlg.h"
#include "app/DialogTemplates.h"
#include "app/ProgramCommands.h"
#include "app/Unattended.h"
#include "options/OptionsDlg.h"
#include "options/OptionsFile.h"
#include "options/UnattendedSection.h"
#include "platform/BootClock.h"
#include "unattended/AutostartEntry.h"
#include "unattended/DesktopNotifications.h"
#include "unattended/PassLog.h"
#include "unattended/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <sstream>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// The outcome word of each pass in a pass log.
std::vector<std::string> Outcomes(const std::string& log) {
    std::vector<std::string> outcomes;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == ' ')
            continue;
        std::istringstream words(line);
        std::string time, outcome;
        words >> time >> outcome;
        outcomes.push_back(outcome);
    }
    return outcomes;
}

struct RecordingNotifier : INotifier {
    void Show(const Notice& notice) override { shown.push_back(notice.summary); }
    std::vector<std::string> shown;
};

// A boot clock that moves with the real one, and jumps when told to, as it
// does for a machine that wakes up.
struct JumpingBootClock : IBootClock {
    int64_t NowMs() const override { return real.NowMs() + jumped; }
    SystemBootClock real;
    int64_t jumped = 0;
};

class UnattendedWindow : public ::testing::Test, protected ProgramRig {
protected:
    void Open(const Options& options, int port) {
        OptionsFile::Write(options);
        UseFtpPort(port);
        ASSERT_TRUE(ProgramRig::OpenWindow());
        Begin();
    }
    // The options of options.ini into effect, as the program does before
    // its window opens.
    void Begin() {
        Unattended::Environment env;
        env.workFolder = dir.path();
        env.configHome = config.path().toStdString();
        env.logFolder = state.path().toStdString() + "/corvalen-controller";
        env.defaultWorkFolder = "/nonexistent/corvalen-controller";
        env.starter = {"/usr/bin/corvalen-controller", true};
        env.trayAvailable = [this] { return trayAvailable; };
        env.openFolder = [this](const std::string& folder) {
            openedFolders.push_back(folder);
            return std::string();
        };
        env.notifier = &notifier;
        unattended = std::make_unique<Unattended>(*dlg, *commands, env);
        unattended->Begin();
    }
    // Runs `answer` on the Options dialog once it is open, then closes it.
    void AnswerOptions(std::function<void(OptionsDlg&)> answer) {
        auto* poll = new QTimer(dlg.get());
        QObject::connect(poll, &QTimer::timeout, [poll, answer] {
            if (auto* dialog = qobject_cast<OptionsDlg*>(QApplication::activeModalWidget())) {
                poll->deleteLater();
                poll->stop();
                answer(*dialog);
                if (dialog->isVisible())
                    dialog->reject();
            }
        });
        poll->start(20);
    }
    QAction* MenuItem(const QString& text) const {
        for (QAction* action : dlg->SystemMenu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    std::string LogText() const {
        QFile log(QString::fromStdString(unattended->LogPath()));
        return log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : "";
    }
    bool WaitForPasses(int n) {
        return WaitUntil(
            [&] { return commands->Cycle().PassesBegun() >= n && !commands->Cycle().IsRunning(); });
    }

    QTemporaryDir config, state;
    bool trayAvailable = false;
    std::vector<std::string> openedFolders;
    RecordingNotifier notifier;
    std::unique_ptr<Unattended> unattended;
};

TEST_F(UnattendedWindow, OptionsInTheWindowsMenuTurnsOnStartAtLoginAndTheTray) {
    FtpServer server;
    WriteSettings("garden42");
    trayAvailable = true;
    Open(Options{}, server.port());
    AutostartEntry entry(config.path().toStdString(), dir.path());
    EXPECT_FALSE(entry.Exists());
    EXPECT_EQ(unattended->Tray(), nullptr);

    AnswerOptions([](OptionsDlg& dialog) {
        auto& section = dynamic_cast<UnattendedSection&>(*dialog.Sections().front());
        section.startAtLogin()->click();
        section.trayIcon()->click();
        section.openLogFolder()->click();
        dialog.Buttons()->button(QDialogButtonBox::Ok)->click();
    });
    QAction* options = MenuItem("&Options...");
    ASSERT_NE(options, nullptr);
    options->trigger();

    EXPECT_TRUE(OptionsFile::Read().options.startAtLogin);
    EXPECT_TRUE(OptionsFile::Read().options.trayIcon);
    EXPECT_TRUE(entry.Exists());
    EXPECT_NE(unattended->Tray(), nullptr);
    EXPECT_THAT(openedFolders, ElementsAre(state.path().toStdString() + "/corvalen-controller"));
    EXPECT_THAT(boxes.shown, IsEmpty());

    // And off again: the entry goes, and so does the tray.
    AnswerOptions([](OptionsDlg& dialog) {
        auto& section = dynamic_cast<UnattendedSection&>(*dialog.Sections().front());
        section.startAtLogin()->click();
        section.trayIcon()->click();
        dialog.Buttons()->button(QDialogButtonBox::Ok)->click();
    });
    options->trigger();
    EXPECT_FALSE(entry.Exists());
    EXPECT_EQ(unattended->Tray(), nullptr);
}

// options.ini edited by hand: the entry follows it at the next start.
TEST_F(UnattendedWindow, TheEntryFollowsTheOptionAtEachStart) {
    FtpServer server;
    WriteSettings("garden42");
    const AutostartEntry entry(config.path().toStdString(), dir.path());
    Open(Options{.startAtLogin = true}, server.port());
    EXPECT_TRUE(entry.Exists());
    unattended.reset(); // the next start
    OptionsFile::Write(Options{});
    Begin();
    EXPECT_FALSE(entry.Exists());
    EXPECT_THAT(boxes.shown, IsEmpty());
}

TEST_F(UnattendedWindow, PressesStartOnceTheCameraShowsAPictureForARegisteredAccount) {
    FtpServer server;
    WriteSettings("garden42");
    Open(Options{.pressStartOnOpen = true}, server.port());
    ASSERT_TRUE(WaitUntil([&] { return server.Files().size() == 2; }))
        << "nothing was published without a click";
    EXPECT_THAT(server.Files(), ElementsAre("garden42.jpg", "garden42.log"));
    EXPECT_TRUE(WaitForPasses(1));
    EXPECT_EQ(commands->Cycle().PassesBegun(), 1);
    EXPECT_TRUE(dlg->Timer1().IsRunning());
    EXPECT_THAT(boxes.shown, IsEmpty());
}

TEST_F(UnattendedWindow, AnAccountNotYetRegisteredWaitsForTheUsersClick) {
    FtpServer server;
    WriteSettings("Unregistered");
    Open(Options{.pressStartOnOpen = true}, server.port());
    ASSERT_TRUE(PictureArrived());
    // The picture's news has been handled once the events it brought are.
    QApplication::processEvents();
    EXPECT_EQ(commands->Cycle().PassesBegun(), 0);
    EXPECT_FALSE(dlg->Timer1().IsRunning());
    EXPECT_THAT(boxes.shown, IsEmpty()) << "no welcome box: enrolment is the user's to start";
    EXPECT_THAT(server.Commands(), IsEmpty());
}

// The countdown goes on through a sleep of the machine: a jump of the boot
// clock, the time a machine spends suspended, makes the next tick run the
// pass that fell due.
TEST_F(UnattendedWindow, ASleepThroughTheCountdownRunsThePassOnTheNextTick) {
    FtpServer server;
    JumpingBootClock clock;
    bootClock = &clock;
    WriteSettings("garden42");
    Open(Options{}, server.port());
    ASSERT_TRUE(PictureArrived());
    ClickStart();
    ASSERT_TRUE(WaitForPasses(1));
    ASSERT_TRUE(WaitUntil([&] { return values.g_nElapsed >= 1; }));
    EXPECT_LE(values.g_nElapsed, 5); // the machine's own load at most
    clock.jumped = 3600 * 1000;
    statuses.clear();
    EXPECT_TRUE(WaitForPasses(2)) << "the pass due during the sleep did not run";
    EXPECT_THAT(statuses, Contains("Capturing..."));
    EXPECT_THAT(statuses, Contains(StartsWith("Seconds until next capture...-3")));
}

TEST_F(UnattendedWindow, TheTrayForwardsPublishNowShowWindowAndQuit) {
    FtpServer server;
    WriteSettings("garden42");
    trayAvailable = true;
    Options options;
    options.trayIcon = true;
    Open(options, server.port());
    TrayIcon* tray = unattended->Tray();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->State(), TrayStatus::State::Waiting);
    EXPECT_FALSE(tray->PublishNowAction()->isEnabled()) << "nothing to publish before Start";
    EXPECT_THAT(tray->Icon().toolTip().toStdString(), HasSubstr("waiting for Start"));

    ASSERT_TRUE(PictureArrived());
    ClickStart();
    ASSERT_TRUE(WaitForPasses(1));
    unattended->UpdateTray();
    EXPECT_EQ(tray->State(), TrayStatus::State::Publishing);
    EXPECT_THAT(tray->Icon().toolTip().toStdString(), HasSubstr("\nNext capture in "));
    EXPECT_THAT(tray->Icon().toolTip().toStdString(), HasSubstr("\nLast published: 20"));
    ASSERT_TRUE(tray->PublishNowAction()->isEnabled());
    tray->PublishNowAction()->trigger();
    EXPECT_EQ(commands->Cycle().PassesBegun(), 2);
    EXPECT_EQ(values.g_nElapsed, 0);

    // Minimising puts the window into the tray, where it goes on running as
    // the program's window; Show window brings it back; Quit ends it.
    bool hidden = false, shown = false;
    QTimer::singleShot(0, dlg.get(), [&] { dlg->showMinimized(); });
    QTimer::singleShot(300, dlg.get(), [&] {
        hidden = dlg->isHidden();
        tray->Menu()->actions().front()->trigger();
        shown = dlg->isVisible() && !dlg->isMinimized();
        QAction* quit = tray->Menu()->actions().back();
        EXPECT_EQ(quit->text(), "Quit");
        quit->trigger();
    });
    EXPECT_EQ(dlg->exec(), QDialog::Rejected);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(dlg->isVisible());

    // Quit ends the program from the tray too.
    QTimer::singleShot(0, dlg.get(), [&] { dlg->showMinimized(); });
    QTimer::singleShot(300, dlg.get(), [&] {
        hidden = dlg->isHidden();
        tray->Menu()->actions().back()->trigger();
    });
    QTimer::singleShot(20000, dlg.get(), [&] { // a way out, should Quit fail
        dlg->QWidget::setVisible(true);
        dlg->QDialog::reject();
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(dlg->exec(), QDialog::Rejected);
    EXPECT_TRUE(hidden);
    EXPECT_LT(clock.elapsed(), 20000) << "Quit did not end the window's loop";
}

// Started at login with an icon in the tray, the window opens in the tray;
// Show window brings it up.
TEST_F(UnattendedWindow, StartedAtLoginTheWindowWaitsInTheTray) {
    FtpServer server;
    WriteSettings("garden42");
    OptionsFile::Write(Options{.trayIcon = true});
    UseFtpPort(server.port());
    dlg = std::make_unique<CControllerDlg>(CControllerDlg::Services{
        .registry = registry, .values = values, .settings = settings, .boxes = boxes});
    commands = std::make_unique<ProgramCommands>(
        *dlg, ProgramCommands::Options{.serviceHost = "127.0.0.1"});
    Unattended::Environment env;
    env.workFolder = dir.path();
    env.configHome = config.path().toStdString();
    env.startedAtLogin = true;
    env.trayAvailable = [] { return true; };
    unattended = std::make_unique<Unattended>(*dlg, *commands, env);
    unattended->Begin();
    bool hiddenWhileRunning = false;
    QTimer::singleShot(50, dlg.get(), [&] {
        hiddenWhileRunning = dlg->isHidden();
        unattended->Tray()->Menu()->actions().front()->trigger(); // Show window
        QTimer::singleShot(50, dlg.get(), [&] {
            EXPECT_TRUE(dlg->isVisible());
            dlg->reject();
        });
    });
    EXPECT_EQ(dlg->DoModal(), QDialog::Rejected);
    EXPECT_TRUE(hiddenWhileRunning);
}

TEST_F(UnattendedWindow, WithoutATrayMinimisingWorksAsToday) {
    FtpServer server;
    WriteSettings("garden42");
    Options options;
    options.trayIcon = true; // wanted, but the desktop has none
    Open(options, server.port());
    EXPECT_EQ(unattended->Tray(), nullptr);
    dlg->showMinimized();
    QApplication::processEvents();
    EXPECT_TRUE(dlg->isMinimized());
    EXPECT_FALSE(dlg->isHidden());
}

// The log and the notices of a server that refuses every upload, then takes
// them again; passes come from Publish now, as fast as the server answers.
TEST_F(UnattendedWindow, ARefusingServerIsLoggedAndToldOnceAndItsRecoveryToo) {
    FtpServer server({FtpServer::Fault::RefuseStor});
    server.WriteFile("Corv2.ini", "Refresh Rate = 1\r\n");
    WriteSettings("garden42");
    Options options;
    options.notifyStopped = true;
    options.keepPassLog = true;
    Open(options, server.port());
    ASSERT_TRUE(PictureArrived());
    ClickStart();
    ASSERT_TRUE(WaitForPasses(1));
    for (int pass = 2; pass <= 4; ++pass) {
        commands->PublishNow();
        ASSERT_TRUE(WaitForPasses(pass));
    }
    EXPECT_THAT(notifier.shown, ElementsAre("Publishing has stopped"));
    server.SetFaults({});
    commands->PublishNow();
    ASSERT_TRUE(WaitForPasses(5));
    EXPECT_THAT(notifier.shown, ElementsAre("Publishing has stopped", "Publishing works again"));

    const std::string log = LogText();
    EXPECT_EQ(unattended->LogPath(),
              state.path().toStdString() + "/corvalen-controller/" +
                  PassLog::FileNameFor(dir.path(), "/nonexistent/corvalen-controller"));
    const std::vector<std::string> outcomes = Outcomes(log);
    EXPECT_THAT(outcomes, ElementsAre("failed", "failed", "failed", "failed", "ok"));
    EXPECT_THAT(log, HasSubstr(" send-image: "));
    EXPECT_THAT(log, HasSubstr("\n  > PASS ****\n"));
    EXPECT_THAT(log, HasSubstr("\n  < 550 "));
    EXPECT_THAT(log, Not(HasSubstr("REG-42"))) << "the registration code";
    EXPECT_THAT(boxes.shown, IsEmpty());
}

TEST_F(UnattendedWindow, AnOptionsFileWithFaultsIsNamedInOneBox) {
    FtpServer server;
    WriteSettings("garden42");
    dir.Write("options.ini", "[Unattended]\nTrayIcno=true\nPressStartOnOpen=maybe\n");
    UseFtpPort(server.port());
    ASSERT_TRUE(ProgramRig::OpenWindow());
    Unattended::Environment env;
    env.workFolder = dir.path();
    env.configHome = config.path().toStdString();
    unattended = std::make_unique<Unattended>(*dlg, *commands, env);
    unattended->Begin();
    ASSERT_TRUE(WaitUntil([&] { return !boxes.shown.empty(); }));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_THAT(boxes.shown[0].text, StartsWith("options.ini has faults: "));
    EXPECT_THAT(boxes.shown[0].text, HasSubstr("TrayIcno"));
    EXPECT_THAT(boxes.shown[0].text, HasSubstr("PressStartOnOpen"));
    EXPECT_EQ(unattended->CurrentOptions(), Options{});
}

// What SIGTERM does, in one process: a box open over the window and the
// window itself close, as the close box would close the window.
TEST_F(UnattendedWindow, ClosingFromOutsideClosesTheBoxesAndTheWindow) {
    FtpServer server;
    WriteSettings("garden42");
    Open(Options{}, server.port());
    bool boxReturned = false;
    QTimer::singleShot(0, dlg.get(), [&] {
        QMessageBox box(QMessageBox::Warning, "corvalen-controller", "A box nobody answers",
                        QMessageBox::Ok, dlg.get());
        box.exec();
        boxReturned = true;
    });
    QTimer::singleShot(100, dlg.get(), [&] { dlg->CloseFromOutside(); });
    const int result = dlg->exec();
    EXPECT_TRUE(boxReturned);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(dlg->isVisible());
}

} // namespace
