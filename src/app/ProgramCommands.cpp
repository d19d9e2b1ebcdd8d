/*
 * Builds the subsystems behind the main window's commands and gives the window callbacks into
 * them. Members are constructed in declaration order, so the clock, random source, choosers and
 * link exist before the cycle, enrolment and schedule that hold references to them. The schedule
 * comes last because it takes the cycle and a callback into enrolment. Every pass started from
 * Start, the timer or the tray ends by writing the cycle's last-pass text into the status line's
 * tooltip, whether the pass finished or threw.
 */
#include "app/ProgramCommands.h"

#include "app/ControllerDlg.h"
#include "app/DialogTemplates.h"
#include "app/ProcessValues.h"
#include "controls/LinkLabel.h"
#include "platform/MessageBoxes.h"
#include "platform/PlainToolTip.h"
#include "settings/CSetupDlg.h"
#include "skins/SkinFolders.h"

#include <QCoreApplication>
#include <exception>

// The skin chooser is given the shipped skin folders under the program's own directory; after a
// skin change, rebinding goes through the window's BindSkinControls.
ProgramCommands::ProgramCommands(CControllerDlg& dlg, Options options)
    : m_dlg(dlg)
    , m_options(std::move(options))
    , m_chooser(&dlg)
    , m_link(dlg)
    , m_skinChooser(&dlg, ShippedSkinFolders(
                              QCoreApplication::applicationDirPath().toLocal8Bit().toStdString()))
    , m_skinCommand(m_skinChooser, dlg.Settings(), dlg.SkinFormControl(),
                    [&dlg] { dlg.BindSkinControls(); })
    , m_cycle({dlg.Video(), dlg.Ftp(), dlg.Settings(), dlg, dlg.Timer1(), dlg.Values(), m_clock})
    , m_enrolment({.ftp = dlg.Ftp(),
                   .settings = dlg.Settings(),
                   .status = dlg,
                   .boxes = dlg.MessageBoxes(),
                   .link = m_link,
                   .random = m_random,
                   .clock = m_clock,
                   .values = dlg.Values(),
                   .endWindow = [&dlg] { dlg.QDialog::reject(); },
                   .webAddress = m_options.webAddress,
                   .host = m_options.serviceHost,
                   .folder = m_options.folder})
    , m_schedule({m_cycle, dlg.Settings(), dlg.Ftp(), dlg, dlg.Timer1(), dlg.Values(),
                  [this] { return m_enrolment.RunStartBranch(); }, m_options.serviceHost}) {
    // The window's callbacks capture this, so they must not run after this object is destroyed.
    dlg.SetCommands({
        .start = [this] { OnStart(); },
        .timer = [this](int seconds) { OnTimer(seconds); },
        .settings = [this] { OnSettings(); },
        .skin = [this] { m_skinCommand.OnSkin(); },
        .transferWarning =
            [this](const std::string& warning) { m_cycle.OnTransferWarning(warning); },
    });
}

void ProgramCommands::OnStart() {
    // Comparing the pass count before and after tells a failure of the click itself from a failure
    // of a pass it began. Example: the count is 3 before; if an exception leaves it at 3, it goes
    // back to the button; at 4, it goes through Errors().Run and OnStart returns normally.
    const int passesBefore = m_cycle.PassesBegun();
    try {
        m_schedule.OnStart();
    } catch (...) {
        ShowLastPass();
        if (m_cycle.PassesBegun() == passesBefore)
            throw; // back to the button, as a click's errors always go
        // A pass that ends by an error keeps the countdown running; the user
        // hears of it as from a scheduled pass, in one stop box.
        m_dlg.Errors().Run([error = std::current_exception()] { std::rethrow_exception(error); });
        return;
    }
    ShowLastPass();
}

void ProgramCommands::OnTimer(int seconds) {
    // Timer 1 drives the schedule, which gets the elapsed seconds with the timer's number.
    RunScheduled([this, seconds] { m_schedule.OnTimer(1, seconds); });
}

void ProgramCommands::PublishNow() {
    // RunScheduled rethrows after setting the tooltip; the window's error runner around it is what
    // reports the error.
    m_dlg.Errors().Run([this] { RunScheduled([this] { m_schedule.OnPublishNow(); }); });
}

// The tooltip is set on both paths, and on failure it is set before the exception leaves.
void ProgramCommands::RunScheduled(const std::function<void()>& pass) {
    try {
        pass();
    } catch (...) {
        ShowLastPass();
        throw; // the window reports it
    }
    ShowLastPass();
}

void ProgramCommands::OnSettings() {
    // Context help requested in the Setup dialog goes to the window's help with the template id.
    // An IDOK result accepts the main window, which ends its run.
    if (CSetupDlg::RunSettingsCommand(
            &m_dlg, m_dlg, m_dlg.Values(), m_dlg.MessageBoxes(), m_chooser, m_options.folder,
            [this](int templateId) { m_dlg.Help().ContextHelp(templateId); }) == IDOK)
        m_dlg.QDialog::accept(); // the timer ends with the window
}

void ProgramCommands::WindowLink::SetTarget(const std::string& target) {
    // The label may not exist yet; until it does, requests to set the target or open the link are
    // dropped.
    if (CLinkLabel* label = m_dlg.LinkLabel())
        label->SetTarget(target);
}

void ProgramCommands::WindowLink::Open() {
    if (CLinkLabel* label = m_dlg.LinkLabel())
        label->Open();
}

// If the status control is not found, no tooltip is set.
void ProgramCommands::ShowLastPass() {
    // The countdown overwrites the status texts every second; the tooltip
    // keeps how the last pass went.
    if (QWidget* status = m_dlg.ControlWidget(ControlIds::kStatusLine))
        status->setToolTip(PlainToolTip(QString::fromLocal8Bit(m_cycle.LastPassText())));
}
