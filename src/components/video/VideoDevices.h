#pragma once

#include "components/video/VideoSource.h"

#include <functional>
#include <memory>
#include <vector>

// A camera that arrived or left, as the system's device monitor reports it.
// `source.device` tells which camera; an arrival carries the whole entry, as
// the device list would show it now (its node may differ from before).
struct DeviceChange {
    enum class Kind { Arrived, Left };
    Kind kind = Kind::Arrived;
    VideoSource source;
};

// Where the video devices come from: the list the Source dialog shows, and
// news of cameras that come and go.
class IVideoDeviceProvider {
public:
    virtual ~IVideoDeviceProvider() = default;

    // Cameras first, then the test picture, so that entry 0 is the first
    // camera, or the test picture when there is none.
    virtual std::vector<VideoSource> List() = 0;

    // From now on `changed` is called, on any thread, for each camera that
    // arrives or leaves, until Unwatch() returns; no call runs after that.
    // One watcher at a time: a second Watch replaces the first.
    virtual void Watch(std::function<void(const DeviceChange&)> changed) = 0;
    virtual void Unwatch() = 0;
};

// The system's cameras, in the device monitor's order, then the test picture.
std::vector<VideoSource> ListVideoSources();

// The system's cameras through GStreamer's device monitor, and the test
// picture.
std::shared_ptr<IVideoDeviceProvider> SystemVideoDevices();

// A fixed way to list devices, with no news of any: for hosts and tests that
// choose the sources themselves.
std::shared_ptr<IVideoDeviceProvider>
ListedVideoDevices(std::function<std::vector<VideoSource>()> list);
