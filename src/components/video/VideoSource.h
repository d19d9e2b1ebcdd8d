#pragma once

#include <string>
#include <vector>

// A frame size and rate that a source offers. `format` is the raw pixel
// format ("YUY2") or "image/jpeg" for cameras that send MJPEG.
struct VideoMode {
    int width = 0;
    int height = 0;
    int fps = 0;
    std::string format;

    bool isJpeg() const { return format == "image/jpeg"; }
    std::string Describe() const; // "640 x 480, 30 frames/s (YUY2)"
    bool operator==(const VideoMode&) const = default;
};

// One entry of the device list: a V4L2 camera or the built-in test picture.
struct VideoSource {
    std::string name;    // what the Source dialog shows
    std::string element; // the GStreamer source, e.g. "v4l2src device=/dev/video0"
    std::vector<VideoMode> modes;
    bool isTestPicture = false;
    // Which physical camera this is, the same after it was unplugged and
    // plugged in again (VideoDeviceKey); empty for the test picture.
    std::string device;

    // The mode used until the user picks one: 640 x 480 when offered, else
    // the largest mode within 1280 x 720 that runs at 15 frames/s or more,
    // raw before MJPEG. Empty when nothing fits (the caps then only bound
    // the size and rate).
    int PreferredMode() const;
};

VideoSource TestPictureSource();

// What tells one camera from another across unplugging: its name (the node
// of a camera with two, such as a colour and an infrared one, differ in
// name) with its serial number, else the port it is plugged into, else its
// device node. A camera with a serial number is found again in any port;
// one without, only in the same port.
std::string VideoDeviceKey(const std::string& name, const std::string& serial,
                           const std::string& port, const std::string& node);

// Makes sure GStreamer is initialised; raises ComponentError when it cannot be.
void EnsureGStreamer();
