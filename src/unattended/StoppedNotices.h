#pragma once

#include <cstdint>
#include <optional>
#include <string>

class PublishingRecord;

// A desktop notification: its summary and body.
struct Notice {
    enum class Kind { Stopped, WorksAgain };
    Kind kind;
    std::string summary;
    std::string body;

    bool operator==(const Notice&) const = default;
};

// When to tell the user that publishing has stopped, and that it works
// again: after kFailedPasses passes in a row that did not publish the
// picture, once; when a pass publishes it again, once more, at once. A
// server that keeps failing and recovering brings at most one "stopped"
// notice in kMinGapSeconds, with the one "works again" that answers it; a
// "stopped" notice the bound holds back goes out with the first failing pass
// after the bound.
//
//   record.PassEnded(pass);
//   if (auto notice = notices.AfterPass(record, clock.NowSeconds()))
//       notifier.Show(*notice);
class StoppedNotices {
public:
    static constexpr int kFailedPasses = 3;
    static constexpr int64_t kMinGapSeconds = 3600;

    // After each pass, with the record already updated; `now` in seconds
    // since the epoch.
    std::optional<Notice> AfterPass(const PublishingRecord& record, int64_t now);

private:
    bool m_toldStopped = false; // the user's last word from us is "stopped"
    std::optional<int64_t> m_lastStopped;
};
