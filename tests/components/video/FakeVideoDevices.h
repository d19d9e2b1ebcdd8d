/*
 * Stands in for the camera list: List gives the plugged cameras followed by the test picture, and
 * Plug and Unplug change that list under m_mutex, then pass an Arrived or Left change to the
 * callback set by Watch. Each change is delivered on a new thread that is joined before Plug or
 * Unplug returns, so a test sees the watcher's reaction as soon as the call ends.
 */
#pragma once

#include "components/video/VideoDevices.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace videotest {

// Cameras that a test plugs in and pulls out. The news reach the watcher
// from a thread of their own, as the device monitor's do, before Plug or
// Unplug returns.
class FakeVideoDevices : public IVideoDeviceProvider {
public:
    // A camera showing the test picture through `element`.
    static VideoSource Camera(std::string name, std::string serial, std::string element) {
        // Starts from the test picture so all other fields keep its values, then makes it a camera
        // keyed by name and serial.
        VideoSource camera = TestPictureSource();
        camera.isTestPicture = false;
        camera.name = std::move(name);
        camera.element = std::move(element);
        camera.device = VideoDeviceKey(camera.name, serial, "", "");
        return camera;
    }

    std::vector<VideoSource> List() override {
        std::lock_guard lock(m_mutex);
        std::vector<VideoSource> list = m_cameras;
        // The test picture is appended on every call after the cameras, so it is always the last
        // entry.
        list.push_back(TestPictureSource());
        return list;
    }
    void Watch(std::function<void(const DeviceChange&)> changed) override {
        std::lock_guard lock(m_mutex);
        m_changed = std::move(changed);
    }
    void Unwatch() override {
        std::lock_guard lock(m_mutex);
        m_changed = nullptr;
    }
    bool watched() {
        std::lock_guard lock(m_mutex);
        return m_changed != nullptr;
    }

    void Plug(const VideoSource& camera) {
        {
            std::lock_guard lock(m_mutex);
            m_cameras.push_back(camera);
        }
        // Reported only after the lock is released, because Report takes m_mutex again and
        // std::mutex is not recursive.
        Report({DeviceChange::Kind::Arrived, camera});
    }
    void Unplug(const std::string& device) {
        VideoSource gone;
        {
            std::lock_guard lock(m_mutex);
            const auto it = std::find_if(m_cameras.begin(), m_cameras.end(),
                                         [&](const VideoSource& c) { return c.device == device; });
            // An unknown device changes nothing and reports nothing.
            if (it == m_cameras.end())
                return;
            gone = *it;
            m_cameras.erase(it);
        }
        Report({DeviceChange::Kind::Left, gone});
    }

private:
    void Report(const DeviceChange& change) {
        // Capturing `change` by reference holds only because of the join below. The callback runs
        // with m_mutex held, so it must not call back into this object.
        std::thread([&] {
            std::lock_guard lock(m_mutex);
            if (m_changed)
                m_changed(change);
        }).join();
    }

    std::mutex m_mutex;
    std::vector<VideoSource> m_cameras;
    std::function<void(const DeviceChange&)> m_changed;
};

} // namespace videotest
