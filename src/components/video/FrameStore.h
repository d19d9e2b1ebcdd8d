#pragma once

#include "components/video/VideoFrame.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

// The latest frame of the current connection, shared between the streaming
// thread that delivers frames and the UI thread that draws and saves them.
//
// Only the newest frame is kept, so at most one frame waits for the UI
// however slow drawing is. Every (re)connection starts a new epoch: frames
// still in flight from an earlier pipeline are refused, so no picture leaks
// from one connection into the next.
class FrameStore {
public:
    // Starts a new epoch with no frame and no loss; returns its number.
    uint64_t Reset();

    // From the streaming thread. Returns true when the UI must be told:
    // the frame was taken, it is news, and no earlier notice is still
    // waiting. Frames of an old epoch are dropped (false).
    bool Put(uint64_t epoch, VideoFrame frame);

    // Whether every frame is news (someone watches the picture), or only the
    // first of an epoch and one of a new size; a loss always is. Nobody
    // needs to wake the UI thread 30 times a second for a hidden picture.
    void NotifyEveryFrame(bool on);

    // From the streaming thread or the bus: the source failed or ended.
    // Returns true when the UI must be told (as for Put).
    bool MarkLost(uint64_t epoch, std::string reason);

    // The UI thread takes the waiting notice; later frames notify again.
    void AcknowledgeNotice();

    FramePtr Latest() const;
    // The latest frame when it is newer than the one last used, else null.
    FramePtr Fresh() const;
    bool IsLost() const;
    std::string LostReason() const;
    uint64_t epoch() const;

    // Blocks until a fresh frame is held or the source is lost, or until
    // `deadline`. Returns whether a fresh frame is held.
    bool WaitForFresh(std::chrono::steady_clock::time_point deadline) const;

    // The sequence number of the frame last used; a frame is fresh when its
    // sequence is above it. 0 makes every frame fresh.
    void MarkSaved(uint64_t sequence);
    uint64_t savedSequence() const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived; // a frame or a loss
    uint64_t m_epoch = 0;
    FramePtr m_latest;
    uint64_t m_sequence = 0;
    uint64_t m_saved = 0;
    bool m_lost = false;
    std::string m_lostReason;
    bool m_noticePending = false;
    bool m_everyFrame = true;
};
