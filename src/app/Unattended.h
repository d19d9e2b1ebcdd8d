#pragma once

#include "capture/CaptureCycle.h"
#include "options/Options.h"
#include "platform/BootClock.h"
#include "platform/Clock.h"
#include "unattended/AutostartEntry.h"
#include "unattended/PublishingRecord.h"
#include "unattended/StoppedNotices.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CControllerDlg;
class INotifier;
class PassLog;
class ProgramCommands;
class TrayIcon;

// The program left alone for months: the options of options.ini put into
// effect for the run. It starts at login through an autostart entry, keeps
// an icon in the tray that tells how publishing goes, presses Start by
// itself once the camera shows a picture, tells the desktop when
// publishing has stopped and when it works again, and keeps a log of every
// pass. The work belongs to the objects it holds; this only wires them to
// the window and to the passes of the cycle.
class Unattended : public QObject, private IPassObserver {
    Q_OBJECT
public:
    // Where the run takes place; OfProcess() is the real one.
    struct Environment {
        std::string workFolder;          // absolute: the current folder
        std::string configHome;          // for the autostart entry; empty: none can be made
        std::string logFolder;           // of the pass logs; empty: none can be kept
        std::string defaultWorkFolder;   // the launcher's own, whose log is "passes.log"
        AutostartEntry::Starter starter; // what the autostart entry starts
        bool startedAtLogin = false;     // the launcher's flag
        std::function<bool()> trayAvailable;
        // Shows a folder in the file manager; returns a fault, or empty.
        std::function<std::string(const std::string& folder)> openFolder;
        INotifier* notifier = nullptr;         // null: the desktop's, over D-Bus
        const IClock* clock = nullptr;         // null: the system's
        const IBootClock* bootClock = nullptr; // null: the system's

        static Environment OfProcess(bool startedAtLogin);
    };

    Unattended(CControllerDlg& dlg, ProgramCommands& commands, Environment environment);
    ~Unattended() override;

    // Reads options.ini and puts it into effect, before the window opens;
    // a file with faults is named in one box once the window is up.
    void Begin();
    // Puts `options` into effect: the autostart entry, the tray, the
    // notifications and the log. Returns a fault to tell, or empty.
    std::string Apply(const Options& options);

    // The window to the front, shown if it was in the tray.
    void ShowWindow();
    // The "Options..." command.
    void OpenOptions();
    // Shows the folder of the pass log, making it first if need be.
    void OpenLogFolder();

    const Options& CurrentOptions() const { return m_options; }
    const PublishingRecord& Record() const { return m_record; }
    TrayIcon* Tray() const { return m_tray.get(); }
    std::string LogPath() const;
    // The tray's state and tooltip now.
    void UpdateTray();

private:
    void PassBegun() override;
    void PassEnded(const PassReport& pass) override;
    void OnPictureArrived();
    void ApplyTray(bool wanted);
    std::string ApplyAutostart(bool wanted);
    void WriteToLog(const PassReport& pass, int64_t durationMs);
    bool eventFilter(QObject* watched, QEvent* event) override;
    int64_t Now() const;

    CControllerDlg& m_dlg;
    ProgramCommands& m_commands;
    Environment m_env;
    SystemClock m_systemClock;
    SystemBootClock m_systemBootClock;
    Options m_options;
    bool m_begun = false;

    PublishingRecord m_record;
    StoppedNotices m_notices;
    std::unique_ptr<INotifier> m_ownNotifier;
    std::unique_ptr<TrayIcon> m_tray;
    QTimer m_trayTicks;
    int64_t m_passStartMs = 0;
    bool m_logFaultShown = false;
    bool m_startPressed = false;
};
