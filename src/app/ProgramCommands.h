#pragma once

#include "app/ServiceAddress.h"
#include "capture/CaptureCycle.h"
#include "capture/Schedule.h"
#include "controls/LinkTarget.h"
#include "enrol/Enrolment.h"
#include "platform/Clock.h"
#include "platform/QtFileChooser.h"
#include "platform/Random.h"
#include "skins/SkinCommand.h"

#include <functional>
#include <string>

class CControllerDlg;

// Connects the main window's commands to the subsystems that carry them out:
// Start and timer 1 to the schedule, the capture cycle and enrolment,
// Settings to the Setup dialog, Skin to the skin chooser. It lives as long as
// the window's run.
class ProgramCommands {
public:
    struct Options {
        std::string serviceHost = CORVALEN_SERVICE_HOST;
        std::string webAddress = ServiceWebAddress(); // where the sign-up page is
        std::string folder = ".";                     // where "tamblix.ini" lives
    };

    explicit ProgramCommands(CControllerDlg& dlg)
        : ProgramCommands(dlg, Options{}) {}
    ProgramCommands(CControllerDlg& dlg, Options options);

    CaptureCycle& Cycle() { return m_cycle; }
    Schedule& TheSchedule() { return m_schedule; }
    Enrolment& TheEnrolment() { return m_enrolment; }

    // "Publish now" from the tray: a pass at once, as a due tick runs it;
    // its errors are shown as a scheduled pass's are.
    void PublishNow();

private:
    // The window's link label, which exists once the window is created.
    class WindowLink : public ILinkTarget {
    public:
        explicit WindowLink(CControllerDlg& dlg)
            : m_dlg(dlg) {}
        void SetTarget(const std::string& target) override;
        void Open() override;

    private:
        CControllerDlg& m_dlg;
    };

    void OnStart();
    void OnTimer(int seconds);
    // Runs a pass of the schedule, then shows how it went in the tooltip.
    void RunScheduled(const std::function<void()>& pass);
    void OnSettings();
    void ShowLastPass();

    CControllerDlg& m_dlg;
    Options m_options;
    SystemClock m_clock;
    QtFileChooser m_chooser;
    CRandom m_random;
    WindowLink m_link;
    QtFileChooser m_skinChooser;
    SkinCommand m_skinCommand;
    CaptureCycle m_cycle;
    Enrolment m_enrolment;
    Schedule m_schedule;
};
