#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a pass of the cycle achieved: the status line's tooltip (the
// countdown overwrites the status texts every second, so this is where a
// user sees whether publishing works), the pass log and the tray read it.
class PassReport {
public:
    enum class Step { Connect, Fetch, SendImage, SendLog };

    // One thing that went wrong in a pass: a guarded step that failed or was
    // skipped, or (without a step) the error that stopped the pass.
    struct Problem {
        std::optional<Step> step;
        std::string cause; // what the failure said, or why the step was skipped; may be empty
    };

    // A new pass begins at `startedAt` (seconds since the epoch): forget
    // the last one's outcome.
    void Begin(int64_t startedAt = 0);
    // A guarded step failed, or was skipped; `cause` is what the failure
    // said, or why the step was skipped.
    void Failed(Step step, const std::string& cause = {});
    // A send went through; `bytes` is the size of the file sent.
    void Sent(Step step, int64_t bytes);
    // A step succeeded, but left something the user should know of (a
    // temporary file that the server would not let go, say).
    void Warned(std::string warning);
    // The pass ended by an error that stops it.
    void Stopped(std::string error);
    // The pass is over, at `endedAt` (seconds since the epoch).
    void End(int64_t endedAt);

    bool HasEnded() const { return m_endedAt.has_value(); }
    // True when the last pass ended and every transfer of it succeeded.
    bool AllSucceeded() const { return HasEnded() && m_last.problems.empty(); }
    // True when the last pass put the picture on the server, whatever else
    // went wrong in it.
    bool PicturePublished() const { return HasEnded() && m_last.pictureSent; }
    // Of the last pass that ended.
    int64_t StartedAt() const { return m_last.startedAt; }
    int64_t EndedAt() const { return m_endedAt.value_or(0); }
    int64_t BytesSent() const { return m_last.bytesSent; }
    const std::vector<Problem>& Problems() const { return m_last.problems; }
    const std::vector<std::string>& Warnings() const { return m_last.warnings; }

    // The tooltip text, e.g.
    //   "Last pass 2024-05-01 12:00:00: all transfers succeeded."
    //   "Last pass 2024-05-01 12:00:00: could not connect; could not send the image."
    //   "Last pass 2024-05-01 12:00:00: could not send the image (the server
    //    refuses to replace acc42.jpg)."
    //   "Last pass 2024-05-01 12:00:00: all transfers succeeded; warning: acc42.jpg
    //    is sent, but the server refuses to remove the temporary file ..."
    std::string Text() const;
    // What went wrong in the last pass, in the same words, as one sentence
    // ("could not send the image (...)."); empty when nothing did.
    std::string ProblemsText() const;

    // A problem in the tooltip's words: "could not connect (...)".
    static std::string Describe(const Problem& problem);
    // A step's short name, for the log: "connect", "fetch", "send-image",
    // "send-page".
    static const char* StepName(Step step);

private:
    struct Pass {
        std::vector<Problem> problems;
        std::vector<std::string> warnings;
        bool pictureSent = false;
        int64_t bytesSent = 0;
        int64_t startedAt = 0;
    };

    Pass m_pending;
    Pass m_last;
    std::optional<int64_t> m_endedAt;
};

// Seconds since the epoch as local date and time, "yyyy-MM-dd HH:mm:ss".
std::string FormatLocalDateTime(int64_t seconds);
