/*
 * Puts the options file into effect for an unattended run and keeps the tray, the autostart entry,
 * desktop notices and the pass log in step with the passes. The object observes the capture cycle
 * (PassBegun, then PassEnded). It filters the window's events to send a minimised window to the
 * tray, and it listens for the window's picture signal to press Start. Begin reads the file and
 * calls Apply; the first Apply always writes or removes the autostart entry. Every outside service
 * comes through Environment, whose null members fall back to the system clocks, an own desktop
 * notifier, or no tray.
 */
#include "app/Unattended.h"

#include "app/AppIcon.h"
#include "app/ControllerDlg.h"
#include "app/DialogTemplates.h"
#include "app/ProcessValues.h"
#include "app/ProgramCommands.h"
#include "components/ftp/FtpTranscript.h"
#include "controls/LinkLauncher.h"
#include "options/OptionsDlg.h"
#include "options/OptionsFile.h"
#include "platform/MessageBoxes.h"
#include "platform/ProcessStarter.h"
#include "platform/UserFolders.h"
#include "unattended/DesktopNotifications.h"
#include "unattended/PassLog.h"
#include "unattended/TrayIcon.h"
#include "unattended/TrayStatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

// While the icon is shown, its state and tooltip are refreshed once a second, so the countdown
// they tell stays current.
constexpr int kTrayTickMs = 1000;

// What the autostart entry starts: the launcher installed beside the
// program, or the one in the build folder; the program itself when there is
// neither.
AutostartEntry::Starter FindStarter() {
    // The first candidate that is an executable file wins, and the flag in the result says a
    // launcher was found.
    const std::filesystem::path folder =
        QCoreApplication::applicationDirPath().toLocal8Bit().toStdString();
    for (const char* relative : {CORVALEN_LAUNCHER_FROM_PROGRAM, "launcher/corvalen-controller"}) {
        const std::filesystem::path launcher = (folder / relative).lexically_normal();
        if (::access(launcher.c_str(), X_OK) == 0)
            return {launcher.string(), true};
    }
    return {QCoreApplication::applicationFilePath().toLocal8Bit().toStdString(), false};
}

std::string OpenWithFileManager(const std::string& folder) {
    ProcessStarter starter;
    // xdg-open's outcome is converted to a launch code, where a value above 32 counts as success
    // and gives an empty fault.
    const int code = LaunchCodes::FromOpener(starter.Start({"xdg-open", folder}, 2000));
    if (code > 32)
        return {};
    return "Cannot open the folder " + folder + " in the file manager (xdg-open failed).";
}

} // namespace

Unattended::Environment Unattended::Environment::OfProcess(bool startedAtLogin) {
    Environment env;
    env.workFolder = QDir::currentPath().toLocal8Bit().toStdString();
    env.configHome = UserFolders::ConfigHome();
    // A missing state or data folder leaves logFolder or defaultWorkFolder empty; an empty
    // logFolder turns the pass log and the log-folder command into faults.
    if (const std::string state = UserFolders::StateHome(); !state.empty())
        env.logFolder = PassLog::FolderIn(state);
    if (const std::string data = UserFolders::DataHome(); !data.empty())
        env.defaultWorkFolder = data + "/corvalen-controller";
    env.starter = FindStarter();
    env.startedAtLogin = startedAtLogin;
    env.trayAvailable = &TrayIcon::Available;
    env.openFolder = &OpenWithFileManager;
    return env;
}

Unattended::Unattended(CControllerDlg& dlg, ProgramCommands& commands, Environment environment)
    : m_dlg(dlg)
    , m_commands(commands)
    , m_env(std::move(environment)) {
    // A missing tray probe counts as no tray, so ApplyTray can call it without a check.
    if (!m_env.trayAvailable)
        m_env.trayAvailable = [] { return false; };
    // The destructor undoes this registration, the options command and the event filter, so no
    // callback reaches a destroyed object.
    m_commands.Cycle().SetObserver(this);
    m_dlg.SetOptionsCommand([this] { OpenOptions(); });
    m_trayTicks.setTimerType(Qt::CoarseTimer);
    connect(&m_trayTicks, &QTimer::timeout, this, &Unattended::UpdateTray);
    connect(&m_dlg, &CControllerDlg::PictureArrived, this, &Unattended::OnPictureArrived);
    m_dlg.installEventFilter(this);
}

Unattended::~Unattended() {
    m_dlg.removeEventFilter(this);
    m_dlg.SetOptionsCommand(nullptr);
    m_commands.Cycle().SetObserver(nullptr);
}

int64_t Unattended::Now() const {
    // An injected clock replaces the system clock.
    return (m_env.clock ? *m_env.clock : m_systemClock).NowSeconds();
}

std::string Unattended::LogPath() const {
    if (m_env.logFolder.empty())
        return {};
    return m_env.logFolder + "/" + PassLog::FileNameFor(m_env.workFolder, m_env.defaultWorkFolder);
}

void Unattended::Begin() {
    // The file's own faults come first, then Apply's, separated by a blank line, all in one box.
    const OptionsFile::Reading reading = OptionsFile::Read();
    std::string fault = Apply(reading.options);
    // Started at login with a tray to go to, the window waits there.
    if (m_env.startedAtLogin && m_tray)
        m_dlg.SetShowOnOpen(false);
    const std::string faults = reading.Message();
    if (!faults.empty())
        fault = fault.empty() ? faults : faults + "\n\n" + fault;
    if (!fault.empty())
        QTimer::singleShot(0, &m_dlg, [this, fault] {
            m_dlg.MessageBoxes().Show(fault, MB_OK | MB_ICONEXCLAMATION);
        });
}

std::string Unattended::Apply(const Options& options) {
    // m_begun tells the first Apply, from Begin, apart from later ones made from the Options
    // dialog.
    const bool firstTime = !m_begun;
    m_begun = true;
    const Options before = std::exchange(m_options, options);
    ApplyTray(options.trayIcon);
    // Notices restart only when the option is turned on; left on, the counting goes on. The own
    // notifier is made once and kept, even if the option is turned off later.
    if (options.notifyStopped && !before.notifyStopped) {
        // Counted from now: what went before was not watched.
        m_notices = StoppedNotices{};
        if (!m_env.notifier && !m_ownNotifier)
            m_ownNotifier = std::make_unique<DesktopNotifications>();
    }
    // The entry follows the option, also when options.ini was edited by hand.
    if (firstTime || options.startAtLogin || before.startAtLogin)
        return ApplyAutostart(options.startAtLogin);
    return {};
}

std::string Unattended::ApplyAutostart(bool wanted) {
    // Without a configuration folder, turning start-at-login off is not a fault.
    if (m_env.configHome.empty())
        return wanted ? "Cannot start at login: there is no configuration folder "
                        "($XDG_CONFIG_HOME or a home folder)."
                      : "";
    const AutostartEntry entry(m_env.configHome, m_env.workFolder);
    try {
        if (!wanted) {
            entry.Remove();
            return {};
        }
        // An entry that says the same is left as it is.
        QFile existing(QString::fromStdString(entry.Path()));
        // At most 64 KiB are read, and only an exact match of the entry's text skips the write.
        if (existing.open(QIODevice::ReadOnly) &&
            existing.read(64 * 1024).toStdString() == entry.Text(m_env.starter))
            return {};
        entry.Write(m_env.starter);
    } catch (const std::exception& e) {
        return std::string(wanted ? "Cannot set up the start at login: "
                                  : "Cannot remove the start at login: ") +
               e.what();
    }
    return {};
}

void Unattended::ApplyTray(bool wanted) {
    // The tray icon is made once and kept; later calls only refresh it, show it and restart the
    // tick timer.
    if (wanted && m_env.trayAvailable()) {
        if (!m_tray)
            m_tray = std::make_unique<TrayIcon>(
                ApplicationIcon(),
                TrayIcon::Actions{.showWindow = [this] { ShowWindow(); },
                                  .publishNow = [this] { m_commands.PublishNow(); },
                                  .quit = [this] { m_dlg.CloseFromOutside(); }});
        UpdateTray();
        m_tray->Show();
        m_trayTicks.start(kTrayTickMs);
        return;
    }
    // The ticks stop first, so UpdateTray is not driven once the icon is gone.
    m_trayTicks.stop();
    if (!m_tray)
        return;
    m_tray.reset();
    // Without the tray a hidden window would be out of reach.
    if (m_dlg.isHidden())
        ShowWindow();
}

void Unattended::UpdateTray() {
    if (!m_tray)
        return;
    const ProcessValues& values = m_dlg.Values();
    TrayStatus::Schedule schedule;
    schedule.counting = m_dlg.Timer1().IsRunning();
    schedule.passRunning = m_commands.Cycle().IsRunning();
    // Seconds left is interval minus elapsed, computed in 64 bits and clamped to 0..INT32_MAX.
    // Example: interval 300 with elapsed 310 gives 0.
    schedule.secondsLeft = static_cast<int>(
        std::clamp<int64_t>(int64_t{values.g_nInterval} - values.g_nElapsed, 0, INT32_MAX));
    m_tray->Update(TrayStatus::Of(m_record, schedule), m_commands.TheSchedule().CanPublishNow());
}

void Unattended::ShowWindow() {
    m_dlg.showNormal();
    m_dlg.raise();
    m_dlg.activateWindow();
}

bool Unattended::eventFilter(QObject* watched, QEvent* event) {
    // With an icon in the tray, minimising puts the window there.
    if (watched == &m_dlg && event->type() == QEvent::WindowStateChange && m_tray &&
        m_dlg.isMinimized())
        QTimer::singleShot(0, &m_dlg, [this] {
            // This is checked again when the timer fires, because the tray may have been removed
            // or the window restored since the event.
            if (m_tray && m_dlg.isMinimized())
                m_dlg.HideIntoTray();
        });
    // The event is never consumed; the window still handles its own state change.
    return QObject::eventFilter(watched, event);
}

void Unattended::OnPictureArrived() {
    // Once a run, and only for an account that needs no enrolment: signing
    // up is the user's to start.
    if (m_startPressed || !m_options.pressStartOnOpen)
        return;
    // The flag is set before the checks, so Start is tried at most once a run. Example: if the
    // first picture comes while timer 1 is already running, nothing is pressed, and later pictures
    // do nothing either.
    m_startPressed = true;
    if (Schedule::NeedsEnrolment(m_dlg.Settings().Record().accountId) ||
        m_dlg.Timer1().IsRunning() || m_commands.Cycle().PassesBegun() > 0)
        return;
    m_dlg.PressStart();
}

void Unattended::PassBegun() {
    // The pass start is taken from the boot clock, the same clock PassEnded reads for the
    // duration.
    m_passStartMs = (m_env.bootClock ? *m_env.bootClock : m_systemBootClock).NowMs();
    // What the last pass left on the line is not this pass's.
    if (auto* transcript = Query<IFtpTranscript>(m_dlg.HostedComponent(ControlIds::kFtp)))
        transcript->TakeTranscript();
    UpdateTray();
}

void Unattended::PassEnded(const PassReport& pass) {
    const int64_t durationMs =
        (m_env.bootClock ? *m_env.bootClock : m_systemBootClock).NowMs() - m_passStartMs;
    // The log is written before the record takes in the pass.
    if (m_options.keepPassLog)
        WriteToLog(pass, durationMs);
    m_record.PassEnded(pass);
    if (m_options.notifyStopped)
        if (const std::optional<Notice> notice = m_notices.AfterPass(m_record, Now())) {
            INotifier* notifier = m_env.notifier ? m_env.notifier : m_ownNotifier.get();
            if (notifier)
                notifier->Show(*notice);
        }
    UpdateTray();
}

void Unattended::WriteToLog(const PassReport& pass, int64_t durationMs) {
    std::vector<std::string> transcript;
    // The transcript is taken only when the log is kept; PassBegun takes whatever is left at the
    // start of each pass.
    if (auto* ftp = Query<IFtpTranscript>(m_dlg.HostedComponent(ControlIds::kFtp)))
        transcript = ftp->TakeTranscript();
    const std::string path = LogPath();
    const SettingsRecord& settings = m_dlg.Settings().Record();
    // Append returns a fault or nothing, and a missing state folder becomes a fault in the same
    // form. The registration code and password go with the record into Append.
    const std::optional<std::string> fault =
        path.empty() ? std::optional<std::string>("Cannot keep the pass log: there is no state "
                                                  "folder ($XDG_STATE_HOME or a home folder).")
                     : PassLog(path).Append(pass, durationMs, transcript,
                                            {settings.regCode, settings.password});
    if (!fault)
        return;
    std::fprintf(stderr, "corvalen-controller: %s\n", fault->c_str());
    // Said once a run; the passes go on either way.
    if (!std::exchange(m_logFaultShown, true))
        QTimer::singleShot(0, &m_dlg, [this, text = *fault] {
            m_dlg.MessageBoxes().Show(text, MB_OK | MB_ICONEXCLAMATION);
        });
}

void Unattended::OpenOptions() {
    // The dialog starts from the current options and applies its choices through Apply, so the
    // rules of the first application hold there too.
    OptionsDialogLogic logic(m_options, DesktopOffers{.tray = m_env.trayAvailable()});
    OptionsDlg dialog(
        &m_dlg, std::move(logic),
        OptionsDlg::Services{
            .boxes = m_dlg.MessageBoxes(),
            .path = OptionsFile::kFileName,
            .apply = [this](const Options& options) { return Apply(options); },
            .contextHelp = [this](int helpId) { m_dlg.Help().ContextHelp(helpId); },
            .sections = {.logFile = LogPath(), .openLogFolder = [this] { OpenLogFolder(); }}});
    // exec is modal and returns when the dialog closes.
    dialog.exec();
}

void Unattended::OpenLogFolder() {
    std::string fault;
    if (m_env.logFolder.empty()) {
        fault = "There is no folder for the pass log ($XDG_STATE_HOME or a home folder).";
    } else {
        std::error_code error;
        // Permissions are set only when the folder was newly made, to owner-only access; an
        // existing folder keeps its own.
        if (std::filesystem::create_directories(m_env.logFolder, error))
            std::filesystem::permissions(m_env.logFolder, std::filesystem::perms::owner_all, error);
        // The error code holds a failure from either the creation or the permission change.
        if (error)
            fault = "Cannot make the folder " + m_env.logFolder + ": " + error.message();
        else if (m_env.openFolder)
            fault = m_env.openFolder(m_env.logFolder);
    }
    if (!fault.empty())
        m_dlg.MessageBoxes().Show(fault, MB_OK | MB_ICONEXCLAMATION);
}
