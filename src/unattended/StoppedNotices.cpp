/*
 * Decides from an already updated PublishingRecord whether this pass brings a desktop notice. It
 * remembers whether the last notice was Stopped and when one last went out.
 */
#include "unattended/StoppedNotices.h"

#include "unattended/PublishingRecord.h"

#include <utility>

std::optional<Notice> StoppedNotices::AfterPass(const PublishingRecord& record, int64_t now) {
    if (record.Publishing()) {
        if (!std::exchange(m_toldStopped, false))
            return std::nullopt;
        return Notice{Notice::Kind::WorksAgain, "Publishing works again",
                      record.LastPublishedLine()};
    }
    // A clock set back counts as no time passed since the last notice.
    if (m_lastStopped && now < *m_lastStopped)
        m_lastStopped = now;
    // Example: the third failure at 1000 sends Stopped and sets m_lastStopped to 1000. A publish
    // then sends WorksAgain. Three more failures by 2000 are held back, since only 1000 s have
    // passed. The next failing pass, at 4700, sends Stopped.
    if (m_toldStopped || record.FailedInARow() < kFailedPasses ||
        (m_lastStopped && now - *m_lastStopped < kMinGapSeconds))
        return std::nullopt;
    m_toldStopped = true;
    m_lastStopped = now;
    std::string body = record.FailingSinceLine() + "\n" + record.LastPublishedLine();
    if (const std::string failure = record.LastFailureLine(); !failure.empty())
        body += "\n" + failure;
    return Notice{Notice::Kind::Stopped, "Publishing has stopped", body};
}
