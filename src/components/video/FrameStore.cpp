/*
 * Holds only the newest frame of the current epoch, guarded by one mutex, with a condition
 * variable that wakes waiters on a frame or a loss. Put and MarkLost come from the streaming
 * thread and return whether the UI thread must be told; AcknowledgeNotice lets later news notify
 * again. Sequence numbers rise by one per frame taken, and MarkSaved sets the bar a frame's
 * sequence must pass to count as fresh.
 */
#include "components/video/FrameStore.h"

uint64_t FrameStore::Reset() {
    std::lock_guard lock(m_mutex);
    ++m_epoch;
    m_latest.reset();
    m_sequence = 0;
    m_saved = 0;
    m_lost = false;
    m_lostReason.clear();
    return m_epoch;
}

bool FrameStore::Put(uint64_t epoch, VideoFrame frame) {
    std::lock_guard lock(m_mutex);
    if (epoch != m_epoch || m_lost)
        return false;
    // The frame is stored and numbered even when it is no news. With every-frame news off, the
    // first 640x480 frame returns true; later frames of the same size return false until one of
    // another size arrives.
    const bool news = m_everyFrame || !m_latest || m_latest->width != frame.width ||
                      m_latest->height != frame.height;
    frame.sequence = ++m_sequence;
    m_latest = std::make_shared<const VideoFrame>(std::move(frame));
    m_arrived.notify_all();
    if (!news || m_noticePending)
        return false;
    m_noticePending = true;
    return true;
}

void FrameStore::NotifyEveryFrame(bool on) {
    std::lock_guard lock(m_mutex);
    m_everyFrame = on;
}

bool FrameStore::MarkLost(uint64_t epoch, std::string reason) {
    std::lock_guard lock(m_mutex);
    if (epoch != m_epoch || m_lost)
        return false;
    m_lost = true;
    m_lostReason = std::move(reason);
    m_arrived.notify_all();
    // A loss is always news, so only a pending notice holds back the call.
    const bool notify = !m_noticePending;
    m_noticePending = true;
    return notify;
}

void FrameStore::AcknowledgeNotice() {
    std::lock_guard lock(m_mutex);
    m_noticePending = false;
}

FramePtr FrameStore::Latest() const {
    std::lock_guard lock(m_mutex);
    return m_latest;
}

FramePtr FrameStore::Fresh() const {
    std::lock_guard lock(m_mutex);
    return m_latest && m_latest->sequence > m_saved ? m_latest : nullptr;
}

bool FrameStore::IsLost() const {
    std::lock_guard lock(m_mutex);
    return m_lost;
}

std::string FrameStore::LostReason() const {
    std::lock_guard lock(m_mutex);
    return m_lostReason;
}

uint64_t FrameStore::epoch() const {
    std::lock_guard lock(m_mutex);
    return m_epoch;
}

bool FrameStore::WaitForFresh(std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock lock(m_mutex);
    const auto fresh = [this] { return m_latest && m_latest->sequence > m_saved; };
    // The predicate also stops on a loss, yet only freshness is returned, so a caller that gets
    // false checks IsLost to tell a loss from the deadline.
    m_arrived.wait_until(lock, deadline, [&] { return fresh() || m_lost; });
    return fresh();
}

void FrameStore::MarkSaved(uint64_t sequence) {
    std::lock_guard lock(m_mutex);
    m_saved = sequence;
}

uint64_t FrameStore::savedSequence() const {
    std::lock_guard lock(m_mutex);
    return m_saved;
}
