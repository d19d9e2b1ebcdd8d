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

// Turns the device's pictures into BGRx frames with GStreamer's own
// converter, set as the videoconvert element sets it, so a picture converted
// here is the one that element would give. The converter and a pool of
// output buffers are kept while the picture's format stays the same. Not
// thread-safe: one converter per thread.
class FrameConverter {
public:
    FrameConverter();
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // `frame` with BGRx pixels and no raw picture, keeping its sequence:
    // converted when it has none yet. Nothing when the picture cannot be
    // converted.
    std::optional<VideoFrame> ToBgrx(const VideoFrame& frame);

    // How many pictures this converter has converted; any thread may read it.
    uint64_t conversions() const { return m_conversions.load(std::memory_order_relaxed); }

private:
    bool Prepare(const RawPicture& raw);
    void Release();

    GstVideoConverter* m_converter = nullptr;
    GstBufferPool* m_pool = nullptr;
    struct Formats;
    std::unique_ptr<Formats> m_formats; // what m_converter was made for
    std::atomic<uint64_t> m_conversions{0};
};
