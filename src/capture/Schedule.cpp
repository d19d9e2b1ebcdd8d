#include "capture/Schedule.h"

#include "capture/CaptureCycle.h"
#include "capture/CaptureValues.h"
#include "components/CFtpClient.h"
#include "platform/FileError.h"
#include "platform/StatusLine.h"
#include "platform/Timer.h"
#include "settings/AccountName.h"
#include "settings/SettingsRecord.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>

Schedule::Schedule(Parts parts)
    : m_parts(std::move(parts)) {}

bool Schedule::NeedsEnrolment(const std::string& accountId) {
    // An empty ID would publish as ".jpg"; it enrols just as the
    // placeholder name does. The comparison is exact: "unregistered" is a
    // name like any other.
    return accountId.empty() || accountId == AccountName::kPlaceholder;
}

void Schedule::OnStart() {
    // A click that reaches us from a nested event loop during a pass must not
    // reload the settings or move the host under the running transfers.
    if (Busy())
        return;
    m_starting = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_starting};

    m_parts.timer.Start(CaptureCycle::kTimerPeriodMs);
    try {
        m_parts.settings.LoadSettings();
    } catch (const FileError& e) {
        // Publishing on settings that could not be read would send a page
        // file of empty values; wait for the user to mend the file instead.
        StopBeforeThePass(e.what());
        return;
    }
    m_parts.cycle.ComputeInterval();

    try {
        if (NeedsEnrolment(m_parts.settings.Record().accountId) && m_parts.enrol &&
            !m_parts.enrol()) {
            // Enrolment gave up and the window is closing: a pass now would
            // publish under the shared placeholder name.
            m_parts.timer.Stop();
            return;
        }
        m_parts.ftp.SetHostName(m_parts.host);
    } catch (const std::exception& e) {
        StopBeforeThePass(e.what());
        throw;
    } catch (...) {
        StopBeforeThePass("An unexpected error occurred.");
        throw;
    }
    m_starting = false; // the pass guards itself from here on
    m_parts.cycle.CaptureAndPublish();
}

void Schedule::StopBeforeThePass(const std::string& why) {
    // Start could not finish what its pass needs (an account, the host): a
    // countdown left running would publish on it all the same. The user
    // hears why and presses Start again.
    m_parts.timer.Stop();
    m_parts.status.ShowStatus(why);
}

bool Schedule::Busy() const {
    return m_starting || m_parts.cycle.IsRunning();
}

void Schedule::OnTimer(int /*nIDEvent*/, int seconds) {
    CaptureValues& v = m_parts.values;
    m_parts.status.ShowStatus("Timer");
    const int64_t elapsed = int64_t{v.g_nElapsed} + std::max(seconds, 1);
    v.g_nElapsed = static_cast<int32_t>(std::min<int64_t>(elapsed, INT32_MAX));
    const int64_t left = int64_t{v.g_nInterval} - v.g_nElapsed;
    m_parts.status.ShowStatus("Seconds until next capture..." + std::to_string(left));
    // A tick can arrive during a pass (the timer runs again after a failed
    // fetch, and a transfer lets events through) or while Start's boxes are
    // open: it counts, but a second pass must not start inside the first.
    if (v.g_nElapsed <= v.g_nInterval || Busy())
        return;
    RunDuePass();
}

bool Schedule::CanPublishNow() const {
    return m_parts.timer.IsRunning() && !Busy();
}

void Schedule::OnPublishNow() {
    if (CanPublishNow())
        RunDuePass();
}

void Schedule::RunDuePass() {
    CaptureValues& v = m_parts.values;
    try {
        m_parts.cycle.CaptureAndPublish();
    } catch (...) {
        // The pass restarted the timer; count the retry from a full
        // interval rather than starting a pass on every tick.
        v.g_nElapsed = 0;
        throw;
    }
    v.g_nElapsed = 0;
}
