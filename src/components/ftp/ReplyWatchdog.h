#pragma once

#include <algorithm>
#include <chrono>

// Bounds each wait on the server, and the whole operation. The budget for a
// wait starts again whenever the server shows a sign of life (a reply line,
// or bytes of a transfer moving): a server that answers every command just
// in time keeps working; one that stops answering fails one budget after its
// last word. The total bounds the operation however lively the server is, so
// that a transfer kept moving at a trickle cannot hold a pass for ever.
//
// Takes the time as an argument, so it is checked without waiting.
class ReplyWatchdog {
public:
    using Clock = std::chrono::steady_clock;

    ReplyWatchdog(std::chrono::milliseconds budget, std::chrono::milliseconds total)
        : m_budget(budget)
        , m_total(total) {}

    // An operation begins: its first wait gets a whole budget.
    void Start(Clock::time_point now) {
        m_started = m_lastSign = now;
        m_expired = m_overTotal = false;
    }
    // The server spoke, or data moved.
    void Heard(Clock::time_point now) {
        if (!m_expired)
            m_lastSign = now;
    }
    // Once expired, stays expired until the next Start: a late reply does not
    // revive an operation that has been given up.
    bool Expired(Clock::time_point now) {
        if (!m_expired && now - m_started >= m_total)
            m_expired = m_overTotal = true;
        if (!m_expired && now - m_lastSign >= m_budget)
            m_expired = true;
        return m_expired;
    }
    // Whether it expired on the total rather than on a silence.
    bool OverTotal() const { return m_overTotal; }
    // How long the running wait may still last (0 when expired).
    std::chrono::milliseconds Left(Clock::time_point now) const {
        using std::chrono::duration_cast;
        using std::chrono::milliseconds;
        const auto left = std::min(m_budget - duration_cast<milliseconds>(now - m_lastSign),
                                   m_total - duration_cast<milliseconds>(now - m_started));
        return m_expired || left.count() < 0 ? milliseconds(0) : left;
    }
    std::chrono::milliseconds budget() const { return m_budget; }
    std::chrono::milliseconds total() const { return m_total; }

private:
    std::chrono::milliseconds m_budget;
    std::chrono::milliseconds m_total;
    Clock::time_point m_started{};
    Clock::time_point m_lastSign{};
    bool m_expired = false;
    bool m_overTotal = false;
};
