/*
 * Runs a GStreamer capture pipeline for a video source and hands each decoded picture to a
 * FrameStore, tagged with the epoch the store gave at Open, calling notify whenever the store
 * takes a frame or a loss. Open builds the pipeline and readies it, Play and Stop switch it
 * between PLAYING and READY, and Close, also run by the destructor, tears it down. Errors and end
 * of stream reach Lost from GStreamer's threads; Open and Play fold the recorded error text into
 * their exceptions.
 */
#include "components/video/CapturePipeline.h"

#include "components/ComponentError.h"

#include <algorithm>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/colorbalance.h>
#include <gst/video/video.h>
#include <strings.h>
#include <utility>

namespace {

// Waiting longer than this for a device means it hangs; we give up cleanly.
constexpr GstClockTime kStateTimeout = 5 * GST_SECOND;

// Bounds for a camera whose modes are unknown, so that it does not pick a
// huge or slow mode on its own.
constexpr const char* kBoundedSize =
    "width=(int)[160,1280],height=(int)[120,720],framerate=(fraction)[15/1,60/1]";

[[noreturn]] void Raise(const std::string& text) {
    throw ComponentError(ComponentError::Failed, text);
}

} // namespace

CapturePipeline::CapturePipeline(FrameStore& store, std::function<void()> notify)
    : m_store(store)
    , m_notify(std::move(notify)) {
    EnsureGStreamer();
}

CapturePipeline::~CapturePipeline() {
    Close();
}

// The caps are exact when mode indexes source.modes: a 640x480 YUY2 mode at 30 fps gives
// video/x-raw,format=YUY2,width=640,height=480,framerate=30/1, and a JPEG mode asks for
// image/jpeg. Any other mode falls back to fixed test-picture caps or to the bounded raw range.
std::string CapturePipeline::DescribeSource(const VideoSource& source, int mode) {
    std::string caps;
    if (mode >= 0 && mode < static_cast<int>(source.modes.size())) {
        const VideoMode& m = source.modes[mode];
        caps = (m.isJpeg() ? std::string("image/jpeg") : "video/x-raw,format=" + m.format) +
               ",width=" + std::to_string(m.width) + ",height=" + std::to_string(m.height) +
               ",framerate=" + std::to_string(m.fps) + "/1";
    } else if (source.isTestPicture) {
        caps = "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1";
    } else {
        caps = std::string("video/x-raw,") + kBoundedSize;
    }
    return source.element + " name=src ! " + caps;
}

std::string CapturePipeline::Describe(const VideoSource& source, int mode) {
    const bool jpeg =
        mode >= 0 && mode < static_cast<int>(source.modes.size()) && source.modes[mode].isJpeg();
    // A JPEG mode gets jpegdec so the sink always receives raw video; the sink holds at most two
    // buffers and drops older ones instead of blocking the source.
    return DescribeSource(source, mode) + " ! " + (jpeg ? "jpegdec ! " : "") +
           "appsink name=sink caps=video/x-raw sync=false drop=true max-buffers=2";
}

void CapturePipeline::Open(const VideoSource& source, int mode) {
    Close();
    // Frames and losses of this pipeline carry the epoch that Reset returns; TakeError drops text
    // left by the previous pipeline, so it is not blamed on this one.
    m_epoch = m_store.Reset();
    TakeError();
    GError* error = nullptr;
    const std::string description = Describe(source, mode);
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    // gst_parse_launch can report an error yet still return a partial pipeline; that pipeline is
    // released here, so m_pipeline stays null.
    if (error) {
        std::string text = error->message;
        g_clear_error(&error);
        if (pipeline)
            gst_object_unref(pipeline);
        Raise("cannot build the video pipeline for " + source.name + ": " + text);
    }
    m_pipeline = pipeline;

    // A sync handler runs on the thread that posts the message, so Lost may run on streaming
    // threads, hence its mutex.
    GstBus* bus = gst_element_get_bus(m_pipeline);
    // Every message is read here and dropped, so none pile up on the bus.
    gst_bus_set_sync_handler(
        bus, reinterpret_cast<GstBusSyncHandler>(&CapturePipeline::OnBusMessage), this, nullptr);
    gst_object_unref(bus);

    // new_sample also runs on the streaming thread, with this object as user data; Close stops the
    // pipeline before the object goes.
    GstElement* sink = gst_bin_get_by_name(GST_BIN(m_pipeline), "sink");
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample =
        reinterpret_cast<GstFlowReturn (*)(GstAppSink*, gpointer)>(&CapturePipeline::OnNewSample);
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    gst_object_unref(sink);

    // Reaching READY makes the source element claim its device, so a failure here closes the
    // pipeline before raising.
    if (gst_element_set_state(m_pipeline, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        std::string text = TakeError();
        Close();
        Raise("cannot open " + source.name + (text.empty() ? "" : ": " + text));
    }
}

// Waits up to kStateTimeout; a change still ASYNC after that counts as a hang, and success also
// needs the pipeline to actually be in the asked state.
bool CapturePipeline::WaitForState(int state) {
    GstState current = GST_STATE_NULL;
    const GstStateChangeReturn r =
        gst_element_get_state(m_pipeline, &current, nullptr, kStateTimeout);
    return r != GST_STATE_CHANGE_FAILURE && r != GST_STATE_CHANGE_ASYNC && current == state;
}

void CapturePipeline::Play() {
    if (!m_pipeline)
        Raise("no video device is connected");
    if (m_playing)
        return;
    // On failure or timeout the pipeline falls back to READY, so Play can be tried again.
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE ||
        !WaitForState(GST_STATE_PLAYING)) {
        std::string text = TakeError();
        gst_element_set_state(m_pipeline, GST_STATE_READY);
        Raise("the video device does not start" + (text.empty() ? "" : ": " + text));
    }
    m_playing = true;
}

void CapturePipeline::Stop() {
    if (m_pipeline && m_playing)
        gst_element_set_state(m_pipeline, GST_STATE_READY);
    m_playing = false;
}

void CapturePipeline::Close() {
    if (m_pipeline) {
        // Joins the streaming thread: no callback runs after this.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
    }
    m_playing = false;
}

// Only the first reason is kept until it is taken, so the cause of a cascade is what gets
// reported; notify runs only when MarkLost returns true.
void CapturePipeline::Lost(const std::string& reason) {
    {
        std::lock_guard lock(m_errorMutex);
        if (m_error.empty())
            m_error = reason;
    }
    if (m_store.MarkLost(m_epoch, reason) && m_notify)
        m_notify();
}

std::string CapturePipeline::TakeError() {
    std::lock_guard lock(m_errorMutex);
    return std::exchange(m_error, {});
}

int CapturePipeline::OnBusMessage(void*, void* message, void* self) {
    auto* pipeline = static_cast<CapturePipeline*>(self);
    auto* msg = static_cast<GstMessage*>(message);
    switch (GST_MESSAGE_TYPE(msg)) {
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gst_message_parse_error(msg, &error, nullptr);
        pipeline->Lost(error ? error->message : "the video device failed");
        g_clear_error(&error);
        break;
    }
    case GST_MESSAGE_EOS:
        pipeline->Lost("the video device stopped sending pictures");
        break;
    default:
        break;
    }
    return GST_BUS_DROP;
}

int CapturePipeline::OnNewSample(void* sink, void* self) {
    auto* pipeline = static_cast<CapturePipeline*>(self);
    GstSample* sample = gst_app_sink_pull_sample(static_cast<GstAppSink*>(sink));
    // A missing sample, or one that RawFrame cannot read, is skipped with GST_FLOW_OK, so
    // streaming carries on.
    if (!sample)
        return GST_FLOW_OK;
    std::optional<VideoFrame> frame = RawFrame(sample);
    gst_sample_unref(sample); // the frame holds its own reference
    if (frame && pipeline->m_convertEveryFrame.load(std::memory_order_relaxed)) {
        // Someone watches: convert here, off the UI thread, and keep the raw
        // picture for a capture. A picture that cannot be converted still
        // counts as a frame for captures to report.
        if (std::optional<VideoFrame> picture = pipeline->m_converter.ToBgrx(*frame)) {
            picture->raw = std::move(frame->raw);
            frame = std::move(picture);
        }
    }
    if (frame && pipeline->m_store.Put(pipeline->m_epoch, std::move(*frame)) && pipeline->m_notify)
        pipeline->m_notify();
    return GST_FLOW_OK;
}

std::vector<PictureControl> CapturePipeline::Controls() const {
    std::vector<PictureControl> controls;
    if (!m_pipeline)
        return controls;
    // Controls come from the first element with the color balance interface; when there is none,
    // the list is empty rather than an error.
    GstElement* element = gst_bin_get_by_interface(GST_BIN(m_pipeline), GST_TYPE_COLOR_BALANCE);
    if (!element)
        return controls;
    GstColorBalance* balance = GST_COLOR_BALANCE(element);
    for (const GList* l = gst_color_balance_list_channels(balance); l; l = l->next) {
        auto* channel = GST_COLOR_BALANCE_CHANNEL(l->data);
        const std::string label = channel->label ? channel->label : "";
        // Only these four channels are offered, matched without regard to case but reported under
        // the device's own label, which SetControl then matches exactly.
        for (const char* wanted : {"brightness", "contrast", "saturation", "hue"}) {
            if (strcasecmp(label.c_str(), wanted) == 0)
                controls.push_back({label, channel->min_value, channel->max_value,
                                    gst_color_balance_get_value(balance, channel)});
        }
    }
    gst_object_unref(element);
    return controls;
}

void CapturePipeline::SetControl(const std::string& name, int value) {
    if (!m_pipeline)
        Raise("no video device is connected");
    GstElement* element = gst_bin_get_by_interface(GST_BIN(m_pipeline), GST_TYPE_COLOR_BALANCE);
    if (!element)
        Raise("the video device has no picture controls");
    GstColorBalance* balance = GST_COLOR_BALANCE(element);
    bool found = false;
    for (const GList* l = gst_color_balance_list_channels(balance); l; l = l->next) {
        auto* channel = GST_COLOR_BALANCE_CHANNEL(l->data);
        if (channel->label && name == channel->label) {
            // Each channel with that exact label is set, clamped into its range: 300 on a 0 to 255
            // channel becomes 255.
            gst_color_balance_set_value(balance, channel,
                                        std::clamp(value, channel->min_value, channel->max_value));
            found = true;
        }
    }
    // Released before the check, since Raise throws.
    gst_object_unref(element);
    if (!found)
        Raise("the video device has no control named " + name);
}
