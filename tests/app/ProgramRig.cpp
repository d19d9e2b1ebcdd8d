/*
 * Builds the program for tests that drive the real window: it writes the settings file into the
 * rig's folder, wires the window and its commands to the rig's values, settings, boxes and boot
 * clock, and records every status text. The status connection is made before Create, so texts
 * shown while the window is created are kept too. WaitFor keeps Qt's events running, so tests can
 * wait on real timers and sockets.
 */
#include "ProgramRig.h"

#include "app/DefaultComponents.h"
#include "app/DialogTemplates.h"
#include "components/ClassIds.h"
#include "components/ftp/FtpComponent.h"
#include "settings/SettingsLayouts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

// Written in the main layout with video driver 0 and a refresh rate of "2".
void ProgramRig::WriteSettings(const std::string& account) {
    SettingsRecord record;
    record.accountId = account;
    record.regCode = "REG-42";
    record.refreshRate = "2";
    record.category = 3;
    record.heading = "Garden";
    record.pageText = "The view from the window";
    record.login = "gardener";
    dir.Write("tamblix.ini", MainLayout(record, 0));
}

void ProgramRig::UseFtpPort(int port) {
    // The factory captures the port by value, so each FTP client made from the registry after this
    // call uses it.
    registry.Register(ClassIds::FtpClient, [port] { return std::make_unique<FtpComponent>(port); });
}

bool ProgramRig::OpenWindow() {
    dlg = std::make_unique<CControllerDlg>(CControllerDlg::Services{.registry = registry,
                                                                    .values = values,
                                                                    .settings = settings,
                                                                    .boxes = boxes,
                                                                    .bootClock = bootClock});
    commands = std::make_unique<ProgramCommands>(
        *dlg, ProgramCommands::Options{.serviceHost = "127.0.0.1"});
    QObject::connect(dlg.get(), &CControllerDlg::StatusShown,
                     [this](const QString& text) { statuses.push_back(text.toStdString()); });
    if (!dlg->Create())
        return false;
    dlg->show();
    return true;
}

VideoCaptureWidget& ProgramRig::Video() {
    // A reference dynamic_cast throws std::bad_cast if the component hosted at kVideo is not a
    // VideoCaptureWidget.
    return dynamic_cast<VideoCaptureWidget&>(*dlg->HostedComponent(ControlIds::kVideo));
}

bool ProgramRig::WaitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    // The condition is checked before any events run, so one that already holds returns true at
    // once.
    while (!done()) {
        if (clock.elapsed() > 60000)
            return false;
        // Runs events for at most 20 ms per round, so `done` is checked again about every 20 ms.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool ProgramRig::PictureArrived() {
    return WaitFor([this] { return Video().showing() == VideoCaptureWidget::Showing::Picture; });
}

void ProgramRig::Click(int controlId) {
    QTest::mouseClick(dlg->ControlWidget(controlId), Qt::LeftButton);
}

void ProgramRig::ClickStart() {
    // Clearing first leaves only the texts shown from this click on.
    statuses.clear();
    Click(ControlIds::kStart);
}

std::string ProgramRig::Tooltip() const {
    return dlg->ControlWidget(ControlIds::kStatusLine)->toolTip().toStdString();
}
