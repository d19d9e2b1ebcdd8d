#pragma once

#include <cstdint>
#include <optional>
#include <string>

class PassReport;

// Whether publishing works, from the passes that ended: when the picture
// last reached the server, since when it has not, and what went wrong last.
// The tray's tooltip and the notifications say it in the same words.
class PublishingRecord {
public:
    // A pass ended; `published` says whether the picture reached the
    // server, `problems` what went wrong in it (empty: nothing), `at` when.
    void PassEnded(bool published, const std::string& problems, int64_t at);
    void PassEnded(const PassReport& pass);

    bool AnyPassEnded() const { return m_anyPass; }
    // The last pass put the picture on the server.
    bool Publishing() const { return m_anyPass && m_failedInARow == 0; }
    // Passes in a row, up to the last, that did not publish the picture.
    int FailedInARow() const { return m_failedInARow; }
    std::optional<int64_t> LastPublished() const { return m_lastPublished; }
    // The end of the first pass of the current run of failures.
    std::optional<int64_t> FailingSince() const { return m_failingSince; }

    // "Last published: 2024-05-01 12:00:00." or "Last published: never."
    std::string LastPublishedLine() const;
    // "Failing since 2024-05-01 12:05:00."; empty while publishing works.
    std::string FailingSinceLine() const;
    // "Last failure: could not connect (...)."; empty when nothing failed yet.
    std::string LastFailureLine() const;

private:
    bool m_anyPass = false;
    int m_failedInARow = 0;
    std::optional<int64_t> m_lastPublished;
    std::optional<int64_t> m_failingSince;
    std::string m_lastFailure;
};
