/*
 * Helpers for describing and choosing video sources: a mode's label, the default mode for a
 * device, a key that identifies a physical camera, the built-in test source, and GStreamer
 * start-up.
 */
#include "components/video/VideoSource.h"

#include "components/ComponentError.h"

#include <algorithm>
#include <gst/gst.h>

namespace {

// Bounds a mode must meet for PreferredMode to pick it.
constexpr int kMaxWidth = 1280;
constexpr int kMaxHeight = 720;
constexpr int kMinFps = 15;

} // namespace

std::string VideoMode::Describe() const {
    return std::to_string(width) + " x " + std::to_string(height) + ", " + std::to_string(fps) +
           " frames/s (" + (isJpeg() ? std::string("MJPEG") : format) + ")";
}

// Returns -1 when no mode fits, including when there are no modes. For example, among 1920 x 1080
// at 30, 1280 x 720 at 30 in YUY2 and 640 x 480 at 15 in MJPEG, the first does not fit and 640 x
// 480 wins despite being MJPEG and smaller.
int VideoSource::PreferredMode() const {
    int best = -1;
    auto fits = [](const VideoMode& m) {
        return m.width <= kMaxWidth && m.height <= kMaxHeight && m.fps >= kMinFps;
    };
    auto better = [&](const VideoMode& a, const VideoMode& b) {
        const bool a640 = a.width == 640 && a.height == 480,
                   b640 = b.width == 640 && b.height == 480;
        // The rules are ranked in order: 640 x 480 first, then raw before JPEG, then the larger
        // area, then the higher rate.
        if (a640 != b640)
            return a640;
        if (a.isJpeg() != b.isJpeg())
            return !a.isJpeg();
        if (a.width * a.height != b.width * b.height)
            return a.width * a.height > b.width * b.height;
        return a.fps > b.fps;
    };
    for (int i = 0; i < static_cast<int>(modes.size()); ++i) {
        if (fits(modes[i]) && (best < 0 || better(modes[i], modes[best])))
            best = i;
    }
    return best;
}

std::string VideoDeviceKey(const std::string& name, const std::string& serial,
                           const std::string& port, const std::string& node) {
    // Serial first, then port, then node, each prefixed so that keys of different kinds never
    // match.
    if (!serial.empty())
        return name + "|serial:" + serial;
    if (!port.empty())
        return name + "|port:" + port;
    return name + "|node:" + node;
}

VideoSource TestPictureSource() {
    VideoSource s;
    s.name = "Test picture";
    s.element = "videotestsrc is-live=true pattern=smpte";
    s.isTestPicture = true;
    // Six modes, each of three sizes at 30 then 15 frames/s.
    for (auto [w, h] : {std::pair{320, 240}, {640, 480}, {1280, 720}})
        for (int fps : {30, 15})
            s.modes.push_back({w, h, fps, "YUY2"});
    return s;
}

void EnsureGStreamer() {
    GError* error = nullptr;
    // Can be called again and again; gst_init_check succeeds at once once GStreamer is
    // initialised.
    if (!gst_init_check(nullptr, nullptr, &error)) {
        std::string text = error ? error->message : "unknown error";
        // The message is copied before the error is freed.
        g_clear_error(&error);
        throw ComponentError(ComponentError::Failed, "GStreamer could not start: " + text);
    }
}
