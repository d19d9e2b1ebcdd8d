#include "components/video/FrameConverter.h"

#include <gst/gst.h>
#include <gst/video/video.h>
#include <libyuv.h>

struct RawPicture {
    GstSample* sample = nullptr;
    GstVideoInfo info{};
    ~RawPicture() { gst_sample_unref(sample); }
};

struct FrameConverter::Formats {
    GstVideoInfo in{};
    GstVideoInfo out{};
    bool fast = false; // libyuv converts this format
};

namespace {

// An output buffer, mapped for reading for as long as a frame holds it; the
// buffer goes back to its pool when the last frame lets go.
struct MappedFrame {
    GstVideoFrame frame{};
    bool mapped = false;
    ~MappedFrame() {
        if (mapped)
            gst_video_frame_unmap(&frame);
    }
};

// libyuv's constants for the picture's colours, if it has them.
const libyuv::YuvConstants* YuvConstantsOf(const GstVideoInfo& info) {
    if (info.colorimetry.matrix != GST_VIDEO_COLOR_MATRIX_BT601)
        return nullptr;
    return info.colorimetry.range == GST_VIDEO_COLOR_RANGE_0_255 ? &libyuv::kYuvJPEGConstants
                                                                 : &libyuv::kYuvI601Constants;
}

// Whether FastConvert takes pictures of this format and these colours:
// BT.601 only, where libyuv's fixed-point constants stay within a level or
// two of the exact conversion (its BT.709 blue falls short by more than a
// dozen), and its packed formats exist for limited range only.
bool FastFormat(const GstVideoInfo& info) {
    const libyuv::YuvConstants* k = YuvConstantsOf(info);
    switch (GST_VIDEO_INFO_FORMAT(&info)) {
    case GST_VIDEO_FORMAT_YUY2:
    case GST_VIDEO_FORMAT_UYVY:
        return k == &libyuv::kYuvI601Constants;
    case GST_VIDEO_FORMAT_I420:
    case GST_VIDEO_FORMAT_YV12:
    case GST_VIDEO_FORMAT_Y42B:
    case GST_VIDEO_FORMAT_NV12:
    case GST_VIDEO_FORMAT_NV21:
        return k == &libyuv::kYuvI601Constants || k == &libyuv::kYuvJPEGConstants;
    default:
        return false;
    }
}

bool FastConvert(const GstVideoFrame& in, GstVideoFrame& out) {
    const GstVideoInfo& info = in.info;
    const libyuv::YuvConstants* k = YuvConstantsOf(info);
    // Planes of the packed and semi-planar formats, whose components start
    // inside them (the Y of UYVY at byte 1); components of the planar ones.
    auto plane = [&](int i) {
        return static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&in, i));
    };
    auto planeStride = [&](int i) { return GST_VIDEO_FRAME_PLANE_STRIDE(&in, i); };
    auto data = [&](int comp) {
        return static_cast<const uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(&in, comp));
    };
    auto stride = [&](int comp) { return GST_VIDEO_FRAME_COMP_STRIDE(&in, comp); };
    auto* dst = static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&out, 0));
    const int dstStride = GST_VIDEO_FRAME_PLANE_STRIDE(&out, 0);
    const int w = GST_VIDEO_INFO_WIDTH(&info);
    const int h = GST_VIDEO_INFO_HEIGHT(&info);
    // libyuv's ARGB is a little-endian word: bytes blue, green, red, alpha.
    switch (GST_VIDEO_INFO_FORMAT(&info)) {
    case GST_VIDEO_FORMAT_YUY2:
        return libyuv::YUY2ToARGB(plane(0), planeStride(0), dst, dstStride, w, h) == 0;
    case GST_VIDEO_FORMAT_UYVY:
        return libyuv::UYVYToARGB(plane(0), planeStride(0), dst, dstStride, w, h) == 0;
    case GST_VIDEO_FORMAT_I420:
    case GST_VIDEO_FORMAT_YV12:
        return libyuv::I420ToARGBMatrix(data(GST_VIDEO_COMP_Y), stride(GST_VIDEO_COMP_Y),
                                        data(GST_VIDEO_COMP_U), stride(GST_VIDEO_COMP_U),
                                        data(GST_VIDEO_COMP_V), stride(GST_VIDEO_COMP_V), dst,
                                        dstStride, k, w, h) == 0;
    case GST_VIDEO_FORMAT_Y42B:
        return libyuv::I422ToARGBMatrix(data(GST_VIDEO_COMP_Y), stride(GST_VIDEO_COMP_Y),
                                        data(GST_VIDEO_COMP_U), stride(GST_VIDEO_COMP_U),
                                        data(GST_VIDEO_COMP_V), stride(GST_VIDEO_COMP_V), dst,
                                        dstStride, k, w, h) == 0;
    case GST_VIDEO_FORMAT_NV12:
        return libyuv::NV12ToARGBMatrix(plane(0), planeStride(0), plane(1), planeStride(1), dst,
                                        dstStride, k, w, h) == 0;
    case GST_VIDEO_FORMAT_NV21:
        return libyuv::NV21ToARGBMatrix(plane(0), planeStride(0), plane(1), planeStride(1), dst,
                                        dstStride, k, w, h) == 0;
    default:
        return false;
    }
}

} // namespace

std::optional<VideoFrame> RawFrame(GstSample* sample) {
    GstCaps* caps = gst_sample_get_caps(sample);
    if (!caps || !gst_sample_get_buffer(sample))
        return std::nullopt;
    auto raw = std::make_shared<RawPicture>();
    // Compressed caps parse too (format ENCODED); those are no picture.
    if (!gst_video_info_from_caps(&raw->info, caps) ||
        GST_VIDEO_INFO_FORMAT(&raw->info) == GST_VIDEO_FORMAT_ENCODED ||
        GST_VIDEO_INFO_FORMAT(&raw->info) == GST_VIDEO_FORMAT_UNKNOWN)
        return std::nullopt;
    raw->sample = gst_sample_ref(sample);
    VideoFrame frame;
    frame.width = GST_VIDEO_INFO_WIDTH(&raw->info);
    frame.height = GST_VIDEO_INFO_HEIGHT(&raw->info);
    frame.raw = std::move(raw);
    return frame;
}

FrameConverter::FrameConverter(Fidelity fidelity)
    : m_fidelity(fidelity) {}

FrameConverter::~FrameConverter() {
    Release();
}

void FrameConverter::Release() {
    if (m_converter)
        gst_video_converter_free(m_converter);
    m_converter = nullptr;
    if (m_pool) {
        // Buffers still held by frames are freed when those let go.
        gst_buffer_pool_set_active(m_pool, FALSE);
        gst_object_unref(m_pool);
    }
    m_pool = nullptr;
    m_formats.reset();
}

bool FrameConverter::Prepare(const RawPicture& raw) {
    if (m_formats && gst_video_info_is_equal(&m_formats->in, &raw.info))
        return true;
    Release();
    auto formats = std::make_unique<Formats>();
    formats->in = raw.info;
    // BGRx of the same size; its colorimetry is full-range sRGB, as the
    // element negotiates for "video/x-raw,format=BGRx".
    if (!gst_video_info_set_format(&formats->out, GST_VIDEO_FORMAT_BGRx,
                                   GST_VIDEO_INFO_WIDTH(&raw.info),
                                   GST_VIDEO_INFO_HEIGHT(&raw.info)))
        return false;
    // The converter changes the pixels only; timing and layout must match.
    GST_VIDEO_INFO_FPS_N(&formats->out) = GST_VIDEO_INFO_FPS_N(&raw.info);
    GST_VIDEO_INFO_FPS_D(&formats->out) = GST_VIDEO_INFO_FPS_D(&raw.info);
    GST_VIDEO_INFO_PAR_N(&formats->out) = GST_VIDEO_INFO_PAR_N(&raw.info);
    GST_VIDEO_INFO_PAR_D(&formats->out) = GST_VIDEO_INFO_PAR_D(&raw.info);
    GST_VIDEO_INFO_INTERLACE_MODE(&formats->out) = GST_VIDEO_INFO_INTERLACE_MODE(&raw.info);
    formats->fast = m_fidelity == Fidelity::Fast && FastFormat(raw.info);
    if (!formats->fast) {
        // No options: the converter's defaults are videoconvert's (linear
        // chroma resampling, full matrix and chroma handling, one thread).
        m_converter = gst_video_converter_new(&formats->in, &formats->out, nullptr);
        if (!m_converter)
            return false;
    }
    GstCaps* caps = gst_video_info_to_caps(&formats->out);
    m_pool = gst_buffer_pool_new();
    GstStructure* config = gst_buffer_pool_get_config(m_pool);
    gst_buffer_pool_config_set_params(config, caps, static_cast<guint>(formats->out.size), 2, 0);
    gst_caps_unref(caps);
    if (!gst_buffer_pool_set_config(m_pool, config) || !gst_buffer_pool_set_active(m_pool, TRUE)) {
        Release();
        return false;
    }
    m_formats = std::move(formats);
    return true;
}

std::optional<VideoFrame> FrameConverter::ToBgrx(const VideoFrame& frame) {
    if (!frame.raw) {
        if (!frame.HasPicture())
            return std::nullopt;
        return frame;
    }
    if (!Prepare(*frame.raw))
        return std::nullopt;
    GstBuffer* inBuffer = gst_sample_get_buffer(frame.raw->sample);
    GstVideoFrame in;
    if (!gst_video_frame_map(&in, &frame.raw->info, inBuffer, GST_MAP_READ))
        return std::nullopt;
    GstBuffer* outBuffer = nullptr;
    if (gst_buffer_pool_acquire_buffer(m_pool, &outBuffer, nullptr) != GST_FLOW_OK) {
        gst_video_frame_unmap(&in);
        return std::nullopt;
    }
    GstVideoFrame out;
    if (!gst_video_frame_map(&out, &m_formats->out, outBuffer, GST_MAP_WRITE)) {
        gst_video_frame_unmap(&in);
        gst_buffer_unref(outBuffer);
        return std::nullopt;
    }
    bool converted = true;
    if (m_formats->fast)
        converted = FastConvert(in, out);
    else
        gst_video_converter_frame(m_converter, &in, &out);
    gst_video_frame_unmap(&out);
    gst_video_frame_unmap(&in);
    if (!converted) {
        gst_buffer_unref(outBuffer);
        return std::nullopt;
    }
    m_conversions.fetch_add(1, std::memory_order_relaxed);

    // The frame keeps the buffer mapped and referenced while anyone holds it.
    auto mapped = std::make_shared<MappedFrame>();
    const bool ok = gst_video_frame_map(&mapped->frame, &m_formats->out, outBuffer, GST_MAP_READ);
    gst_buffer_unref(outBuffer); // the mapping holds its own reference
    if (!ok)
        return std::nullopt;
    mapped->mapped = true;
    VideoFrame picture;
    picture.width = GST_VIDEO_FRAME_WIDTH(&mapped->frame);
    picture.height = GST_VIDEO_FRAME_HEIGHT(&mapped->frame);
    picture.stride = GST_VIDEO_FRAME_PLANE_STRIDE(&mapped->frame, 0);
    picture.pixels = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped->frame, 0));
    picture.storage = std::move(mapped);
    picture.sequence = frame.sequence;
    return picture;
}
