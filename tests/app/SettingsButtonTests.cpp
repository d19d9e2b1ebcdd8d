// The Settings button of the real window, with the real Setup dialog, the
// real components and a real FTP server on loopback: what OK ends, what a
// missing settings file shows, and how a pass that falls due behind the open
// dialog meets OK's write.

#include "FtpServer.h"
#include "ProgramRig.h"
#include "app/ControllerApp.h"
#include "app/DialogTemplates.h"
#include "settings/CSetupDlg.h"
#include "settings/SettingsLayouts.h"
#include "skins/SkinLabel.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <optional>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const char* const kChanges =
    "Changes will take effect next time you start the Corvalen controller!";

// What the Setup dialog writes for ProgramRig::WriteSettings("garden42")
// when nothing is changed.
SetupRecord GardenCopy() {
    SetupRecord r;
    r.accountId = "garden42";
    r.regCode = "REG-42";
    r.refreshMinutes = 2;
    r.category = 3;
    r.heading = "Garden";
    r.pageText = "The view from the window";
    r.login = "gardener";
    return r;
}

// Runs `inside` in the next modal loop that runs (the Setup dialog's, once
// the button has opened it); not at all once the test is over.
void InTheNextModalLoop(QObject* test, std::function<void(CSetupDlg&)> inside) {
    QTimer::singleShot(0, test, [inside = std::move(inside)] {
        auto* setup = qobject_cast<CSetupDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(setup, nullptr) << "no Setup dialog is open";
        inside(*setup);
    });
}

void ClickOk(CSetupDlg& setup) {
    QTest::mouseClick(setup.Control(CSetupDlg::IDC_OK), Qt::LeftButton);
}

class SettingsButton : public ::testing::Test, protected ProgramRig {
protected:
    QObject thisTest;
};

// Settings, then OK: the Setup layout is written, the user is told, and the
// main window closes, which ends the program.
TEST(SettingsButtonOk, EndsTheProgram) {
    ProgramRig rig; // for its folder and its settings file
    rig.WriteSettings("garden42");
    auto boxes = std::make_unique<ScriptedBoxes>();
    ScriptedBoxes* shown = boxes.get();
    int argc = 1;
    char name[] = "corvalen-controller";
    char* argv[] = {name, nullptr};
    CControllerApp app(argc, argv, MakeDefaultRegistry(), nullptr, std::move(boxes));
    QObject thisTest;
    std::optional<int> windowResult;
    app.SetWindowSetup([&](CControllerDlg& dlg) {
        QObject::connect(&dlg, &QDialog::finished, &thisTest,
                         [&](int result) { windowResult = result; });
        // Once the window runs: Settings, and OK in the dialog it opens.
        QTimer::singleShot(0, &thisTest, [&] {
            ASSERT_TRUE(dlg.isVisible());
            InTheNextModalLoop(&thisTest, ClickOk);
            QTest::mouseClick(dlg.ControlWidget(ControlIds::kSettings), Qt::LeftButton);
        });
    });

    EXPECT_EQ(app.InitInstance(), 0);

    EXPECT_EQ(windowResult, QDialog::Accepted);
    EXPECT_EQ(rig.dir.Read("tamblix.ini"), SetupLayout(GardenCopy(), 0));
    ASSERT_EQ(shown->shown.size(), 1u);
    EXPECT_EQ(shown->shown[0].text, kChanges);
    EXPECT_EQ(shown->shown[0].type, unsigned(MB_OK | MB_ICONEXCLAMATION));
}

// The dialog cannot read the settings file: it does not open, and the
// status line keeps "Setup Dialog..."; the window goes on as it was.
TEST_F(SettingsButton, WithoutTheSettingsFileNoDialogOpens) {
    WriteSettings("garden42");
    ASSERT_TRUE(OpenWindow());
    QFile::remove(QString::fromStdString(dir.File("tamblix.ini")));
    bool dialogOpened = false;
    QTimer::singleShot(0, &thisTest, [&] {
        if (auto* setup = qobject_cast<CSetupDlg*>(QApplication::activeModalWidget())) {
            dialogOpened = true;
            setup->reject();
        }
    });
    statuses.clear();

    Click(ControlIds::kSettings);
    QApplication::processEvents(); // the check above runs, dialog or not

    EXPECT_FALSE(dialogOpened);
    EXPECT_THAT(statuses, ElementsAre("Setup Dialog..."));
    EXPECT_EQ(dynamic_cast<SkinLabel&>(*dlg->HostedComponent(ControlIds::kStatusLine)).text(),
              "Setup Dialog...");
    EXPECT_THAT(boxes.shown, IsEmpty());
    EXPECT_TRUE(dlg->isVisible()) << "the window closed";
    EXPECT_FALSE(dir.Exists("tamblix.ini")) << "a settings file was made up";
}

// The countdown goes on behind the open dialog, and the pass that falls due
// there writes and publishes the main layout. OK comes later and writes the
// Setup layout over it, with the values the dialog read when it opened: the
// file ends whole, in the layout of the last write.
TEST_F(SettingsButton, APassDueBehindTheOpenDialogRunsAndOkWritesLast) {
    FtpServer server;
    server.WriteFile("Corv2.ini", "Service parameters\r\nRefresh Rate = 7\r\n");
    WriteSettings("garden42");
    UseFtpPort(server.port());
    ASSERT_TRUE(OpenWindow());
    ASSERT_TRUE(PictureArrived());
    ClickStart();
    ASSERT_EQ(commands->Cycle().PassesBegun(), 1);
    values.g_nElapsed = values.g_nInterval - 1; // the second tick runs a pass
    statuses.clear();

    bool checked = false;
    InTheNextModalLoop(&thisTest, [&](CSetupDlg& setup) {
        ASSERT_TRUE(WaitFor([&] {
            return commands->Cycle().PassesBegun() == 2 && !commands->Cycle().IsRunning();
        })) << "no pass came from the countdown";
        EXPECT_THAT(statuses,
                    ElementsAre("Setup Dialog...", "Timer", "Seconds until next capture...0",
                                "Timer", "Seconds until next capture...-1", "Capturing...",
                                "Capturing...", "Done...", "Sending To Web...", "Sending To Web...",
                                "Completed...", "2"));
        const std::string mainLayout = MainLayout(settings.Record(), values.g_nVideoDriver);
        EXPECT_EQ(dir.Read("tamblix.ini"), mainLayout);
        EXPECT_EQ(server.ReadFile("garden42.log"), mainLayout);
        EXPECT_TRUE(setup.isVisible());
        EXPECT_EQ(qobject_cast<QLineEdit*>(setup.Control(CSetupDlg::IDC_REFRESH))->text(), "2");
        checked = true;
        ClickOk(setup);
    });

    Click(ControlIds::kSettings);

    EXPECT_TRUE(checked);
    EXPECT_EQ(dir.Read("tamblix.ini"), SetupLayout(GardenCopy(), values.g_nSetupVideoDriver));
    EXPECT_THAT(boxes.shown, ElementsAre(::testing::Field(&ScriptedBoxes::Box::text, kChanges)));
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_THAT(server.Files(), ElementsAre("Corv2.ini", "garden42.jpg", "garden42.log"));
    EXPECT_EQ(server.ConnectionsOpen(), 0);
}

} // namespace
