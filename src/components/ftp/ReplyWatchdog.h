#pragma once

#include <chrono>

// Bounds each wait on the server, not a whole operation: the budget starts
// again whenever the server shows a sign of life (a reply line, or bytes of
// a transfer moving). A server that answers every command just in time keeps
// working; one that stops answering fails one budget after its last word.
//
// Takes the time as an argument, so it is checked without waiting.
class ReplyWatchdog {
public:
    using Clock = std::chrono::steady_clock;

    explicit ReplyWatchdog(std::chrono::milliseconds budget)
        : m_budget(budget) {}

    // An operation begins: its first wait gets a whole budget.
    void Start(Clock::time_point now) {
        m_lastSign = now;
        m_expired = false;
    }
    // The server spoke, or data moved.
    void Heard(Clock::time_point now) {
        if (!m_expired)
            m_lastSign = now;
    }
    // Once expired, stays expired until the next Start: a late reply does not
    // revive an operation that has been given up.
    bool Expired(Clock::time_point now) {
        if (!m_expired && now - m_lastSign >= m_budget)
            m_expired = true;
        return m_expired;
    }
    // How long the running wait may still last (0 when expired).
    std::chrono::milliseconds Left(Clock::time_point now) const {
        const auto left =
            m_budget - std::chrono::duration_cast<std::chrono::milliseconds>(now - m_lastSign);
        return m_expired || left.count() < 0 ? std::chrono::milliseconds(0) : left;
    }
    std::chrono::milliseconds budget() const { return m_budget; }

private:
    std::chrono::milliseconds m_budget;
    Clock::time_point m_lastSign{};
    bool m_expired = false;
};
