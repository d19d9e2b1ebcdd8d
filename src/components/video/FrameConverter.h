#pragma once

#include "components/video/VideoFrame.h"

#include <atomic>
#include <memory>
#include <optional>

typedef struct _GstSample GstSample;
typedef struct _GstVideoConverter GstVideoConverter;
typedef struct _GstBufferPool GstBufferPool;

// A frame holding the device's picture in `sample` (a reference is taken),
// without pixels; nothing when the sample is not raw video.
std::optional<VideoFrame> RawFrame(GstSample* sample);

// Turns the device's pictures into BGRx frames. The tools for a format and a
// pool of output buffers are kept while the picture's format stays the same.
// Not thread-safe: one converter per thread.
class FrameConverter {
public:
    enum class Fidelity {
        // GStreamer's own converter, set as the videoconvert element sets
        // it: a picture converted here is the one that element would give.
        // For captures.
        Exact,
        // For the live picture, 30 times a second: libyuv's conversions of
        // the usual camera formats (YUY2, UYVY, I420, YV12, Y42B, NV12, NV21
        // in BT.601's colours), several times faster, the chroma taken as it
        // is instead of interpolated; any other picture as Exact.
        Fast,
    };

    explicit FrameConverter(Fidelity fidelity);
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // The frame's raw picture converted, keeping its sequence; the frame's
    // own pixels when it holds no raw picture. The result holds no raw
    // picture. Nothing when the picture cannot be converted.
    std::optional<VideoFrame> ToBgrx(const VideoFrame& frame);

    // How many pictures this converter has converted; any thread may read it.
    uint64_t conversions() const { return m_conversions.load(std::memory_order_relaxed); }

private:
    bool Prepare(const RawPicture& raw);
    void Release();

    Fidelity m_fidelity;
    GstVideoConverter* m_converter = nullptr; // none while libyuv converts
    GstBufferPool* m_pool = nullptr;
    struct Formats;
    std::unique_ptr<Formats> m_formats; // what the tools were made for
    std::atomic<uint64_t> m_conversions{0};
};
