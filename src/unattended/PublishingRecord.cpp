/*
 * Keeps the publishing state across passes: when the picture was last published, how many passes
 * in a row failed, since when, and the last failure text, and turns these into status lines.
 */
#include "unattended/PublishingRecord.h"

#include "capture/PassReport.h"

#include <limits>

void PublishingRecord::PassEnded(bool published, const std::string& problems, int64_t at) {
    m_anyPass = true;
    // The failure text is kept even after a pass that published.
    if (!problems.empty())
        m_lastFailure = problems;
    if (published) {
        m_failedInARow = 0;
        m_lastPublished = at;
        m_failingSince.reset();
        return;
    }
    // The count stops at the largest int instead of overflowing.
    if (m_failedInARow < std::numeric_limits<int>::max())
        ++m_failedInARow;
    // Only the first failure of a run sets the time; a published pass clears it.
    if (!m_failingSince)
        m_failingSince = at;
}

void PublishingRecord::PassEnded(const PassReport& pass) {
    PassEnded(pass.PicturePublished(), pass.ProblemsText(), pass.EndedAt());
}

std::string PublishingRecord::LastPublishedLine() const {
    return "Last published: " +
           (m_lastPublished ? FormatLocalDateTime(*m_lastPublished) : std::string("never")) + ".";
}

std::string PublishingRecord::FailingSinceLine() const {
    return m_failingSince ? "Failing since " + FormatLocalDateTime(*m_failingSince) + "." : "";
}

std::string PublishingRecord::LastFailureLine() const {
    return m_lastFailure.empty() ? "" : "Last failure: " + m_lastFailure;
}
