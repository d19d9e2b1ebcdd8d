/*
 * Records a pass's events in a pending record that End moves into the last-pass record, which
 * every reader uses, so a running pass never changes the reported outcome. Text turns the last
 * record's problems and warnings into one sentence with Describe, and ProblemsText does the same
 * for its problems only.
 */
#include "capture/PassReport.h"

#include <ctime>
#include <utility>

namespace {

const char* Words(PassReport::Step step) {
    switch (step) {
    case PassReport::Step::Connect:
        return "could not connect";
    case PassReport::Step::Fetch:
        return "could not fetch the server settings";
    case PassReport::Step::SendImage:
        return "could not send the image";
    case PassReport::Step::SendLog:
        return "could not send the page file";
    }
    // Reached only by a value outside the enumerators.
    return "failed";
}

// Parts joined into one sentence; error texts usually end one themselves.
std::string Sentence(const std::vector<std::string>& parts) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i ? "; " : "") + parts[i];
    // For example, parts "could not connect" and "could not send the image" become "could not
    // connect; could not send the image."; a text already ending in ".", "!" or "?" is kept, and
    // no parts give an empty string.
    if (!text.empty() && !text.ends_with('.') && !text.ends_with('!') && !text.ends_with('?'))
        text += '.';
    return text;
}

} // namespace

void PassReport::Begin(int64_t startedAt) {
    m_pending = Pass{};
    m_pending.startedAt = startedAt;
}

void PassReport::Failed(Step step, const std::string& cause) {
    m_pending.problems.push_back({step, cause});
}

void PassReport::Sent(Step step, int64_t bytes) {
    if (step == Step::SendImage)
        m_pending.pictureSent = true;
    // A size of 0 or less adds nothing, yet a SendImage still counts as published.
    if (bytes > 0)
        m_pending.bytesSent += bytes;
}

void PassReport::Warned(std::string warning) {
    m_pending.warnings.push_back(std::move(warning));
}

void PassReport::Stopped(std::string error) {
    m_pending.problems.push_back({std::nullopt, std::move(error)});
}

void PassReport::End(int64_t endedAt) {
    // Events reported after End and before the next Begin land in the emptied pending record, and
    // Begin discards them.
    m_last = std::exchange(m_pending, Pass{});
    m_endedAt = endedAt;
}

std::string PassReport::Describe(const Problem& problem) {
    if (!problem.step)
        return "stopped by an error: " + (problem.cause.empty() ? "unknown error" : problem.cause);
    std::string text = Words(*problem.step);
    if (!problem.cause.empty())
        text += " (" + problem.cause + ")";
    return text;
}

const char* PassReport::StepName(Step step) {
    switch (step) {
    case Step::Connect:
        return "connect";
    case Step::Fetch:
        return "fetch";
    case Step::SendImage:
        return "send-image";
    case Step::SendLog:
        return "send-page";
    }
    return "step";
}

std::string PassReport::ProblemsText() const {
    std::vector<std::string> parts;
    for (const Problem& problem : m_last.problems)
        parts.push_back(Describe(problem));
    return Sentence(parts);
}

std::string PassReport::Text() const {
    // Only End sets m_endedAt, so this holds until the first pass ends.
    if (!m_endedAt)
        return "No pass has run yet.";
    std::vector<std::string> parts;
    for (const Problem& problem : m_last.problems)
        parts.push_back(Describe(problem));
    if (parts.empty())
        parts.push_back("all transfers succeeded");
    for (const std::string& warning : m_last.warnings)
        parts.push_back("warning: " + warning);
    return "Last pass " + FormatLocalDateTime(*m_endedAt) + ": " + Sentence(parts);
}

std::string FormatLocalDateTime(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // Falls back to the plain number when conversion or formatting fails.
    if (!localtime_r(&t, &local))
        return std::to_string(seconds);
    char buffer[32];
    const size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return n ? std::string(buffer, n) : std::to_string(seconds);
}
