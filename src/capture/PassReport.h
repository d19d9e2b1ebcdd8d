#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the last pass of the cycle achieved, for the status line's tooltip:
// the countdown overwrites the status texts every second, so this is where a
// user sees whether publishing works.
class PassReport {
public:
    enum class Step { Connect, Fetch, SendImage, SendLog };

    // A new pass begins: forget the last one's outcome.
    void Begin();
    // A guarded step failed, or was skipped; `cause` is what the failure
    // said, or why the step was skipped.
    void Failed(Step step, const std::string& cause = {});
    // A step succeeded, but left something the user should know of (a
    // temporary file that the server would not let go, say).
    void Warned(std::string warning);
    // The pass ended by an error that stops it.
    void Stopped(std::string error);
    // The pass is over, at `endedAt` (seconds since the epoch).
    void End(int64_t endedAt);

    bool HasEnded() const { return m_endedAt.has_value(); }
    // True when the last pass ended and every transfer of it succeeded.
    bool AllSucceeded() const { return HasEnded() && m_problems.empty(); }
    // The tooltip text, e.g.
    //   "Last pass 2024-05-01 12:00:00: all transfers succeeded."
    //   "Last pass 2024-05-01 12:00:00: could not connect; could not send the image."
    //   "Last pass 2024-05-01 12:00:00: could not send the image (the server
    //    refuses to replace acc42.jpg)."
    //   "Last pass 2024-05-01 12:00:00: all transfers succeeded; warning: acc42.jpg
    //    is sent, but the server refuses to remove the temporary file ..."
    std::string Text() const;

private:
    std::vector<std::string> m_problems;
    std::vector<std::string> m_warnings;
    std::vector<std::string> m_pending;
    std::vector<std::string> m_pendingWarnings;
    std::optional<int64_t> m_endedAt;
};

// Seconds since the epoch as local date and time, "yyyy-MM-dd HH:mm:ss".
std::string FormatLocalDateTime(int64_t seconds);
