/*
 * Finds the system's V4L2 cameras through GStreamer's device monitor and turns each one into a
 * VideoSource. Each source carries a display name, a quoted v4l2src description, its modes and a
 * key for the physical camera. ListVideoSources takes a one-time snapshot and appends the test
 * picture. SystemDevices also runs a monitor between Watch and Unwatch, whose bus messages are
 * handled synchronously and passed to the watcher under a mutex. ListedDevices serves a caller's
 * own list and never reports changes.
 */
#include "components/video/VideoDevices.h"

#include <gst/gst.h>
#include <mutex>
#include <optional>
#include <string>

namespace {

// Rates are kept as whole frames per second, truncated, so 30000/1001 gives 29. A list yields one
// rate per entry, and any value that is not a fraction, or has a zero denominator, is skipped.
std::vector<int> Rates(const GstStructure* s) {
    std::vector<int> rates;
    const GValue* v = gst_structure_get_value(s, "framerate");
    if (!v)
        return rates;
    auto add = [&](const GValue* f) {
        if (G_VALUE_HOLDS(f, GST_TYPE_FRACTION) && gst_value_get_fraction_denominator(f) > 0)
            rates.push_back(gst_value_get_fraction_numerator(f) /
                            gst_value_get_fraction_denominator(f));
    };
    if (GST_VALUE_HOLDS_LIST(v)) {
        for (guint i = 0; i < gst_value_list_get_size(v); ++i)
            add(gst_value_list_get_value(v, i));
    } else if (GST_VALUE_HOLDS_FRACTION_RANGE(v)) {
        // For a range, only its upper bound counts.
        add(gst_value_get_fraction_range_max(v));
    } else {
        add(v);
    }
    return rates;
}

// Each caps structure yields one mode per rate, only for JPEG or for raw video with a named
// format. A width or height that is not a plain integer skips the structure.
std::vector<VideoMode> ModesOf(GstCaps* caps) {
    std::vector<VideoMode> modes;
    if (!caps)
        return modes;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure* s = gst_caps_get_structure(caps, i);
        std::string format;
        if (gst_structure_has_name(s, "image/jpeg")) {
            format = "image/jpeg";
        } else if (gst_structure_has_name(s, "video/x-raw")) {
            const char* f = gst_structure_get_string(s, "format");
            if (!f)
                continue;
            format = f;
        } else {
            continue;
        }
        int w = 0, h = 0;
        if (!gst_structure_get_int(s, "width", &w) || !gst_structure_get_int(s, "height", &h))
            continue;
        for (int fps : Rates(s)) {
            VideoMode m{w, h, fps, format};
            // Rates below 1 frame/s truncate to 0 and are dropped, and modes equal in every field
            // are listed once.
            if (fps > 0 && std::find(modes.begin(), modes.end(), m) == modes.end())
                modes.push_back(m);
        }
    }
    return modes;
}

std::string StringOf(const GstStructure* props, const char* field) {
    const char* value = props ? gst_structure_get_string(props, field) : nullptr;
    // Gives an empty string both for null properties and for a missing field.
    return value ? value : "";
}

// The device list's entry for a V4L2 camera; nothing for other devices.
std::optional<VideoSource> SourceOf(GstDevice* device) {
    GstStructure* props = gst_device_get_properties(device);
    const std::string path = StringOf(props, "device.path");
    const std::string api = StringOf(props, "device.api");
    std::optional<VideoSource> source;
    // Only devices with a node path reported through the v4l2 API become entries.
    if (!path.empty() && api == "v4l2") {
        VideoSource s;
        gchar* name = gst_device_get_display_name(device);
        s.name = name ? name : path;
        g_free(name);
        // Escaping the path's quotes and backslashes lets it sit inside the double quotes of the
        // element description.
        gchar* quoted = g_strescape(path.c_str(), nullptr);
        s.element = std::string("v4l2src device=\"") + quoted + "\"";
        g_free(quoted);
        GstCaps* caps = gst_device_get_caps(device);
        s.modes = ModesOf(caps);
        if (caps)
            gst_caps_unref(caps);
        s.device = VideoDeviceKey(s.name, StringOf(props, "device.serial"),
                                  StringOf(props, "device.bus_path"), path);
        source = std::move(s);
    }
    // The properties are freed on every path, and only after the key has read its fields from
    // them.
    if (props)
        gst_structure_free(props);
    return source;
}

// GStreamer's device monitor, started only while someone watches. Its
// providers report from threads of their own, which the monitor joins when
// it stops.
class SystemDevices final : public IVideoDeviceProvider {
public:
    ~SystemDevices() override { Unwatch(); }

    std::vector<VideoSource> List() override { return ListVideoSources(); }

    void Watch(std::function<void(const DeviceChange&)> changed) override {
        // The old monitor is stopped and the old callback cleared first, so at most one watcher
        // and one monitor exist.
        Unwatch();
        EnsureGStreamer();
        {
            // The callback is set before the monitor starts, so the first report already finds it.
            std::lock_guard lock(m_mutex);
            m_changed = std::move(changed);
        }
        m_monitor = gst_device_monitor_new();
        gst_device_monitor_add_filter(m_monitor, "Video/Source", nullptr);
        GstBus* bus = gst_device_monitor_get_bus(m_monitor);
        // Read on the provider's thread: no main loop needs to run for it.
        gst_bus_set_sync_handler(bus, &SystemDevices::OnMessage, this, nullptr);
        gst_object_unref(bus);
        // Without a provider that can watch there is no news to wait for;
        // the device list still works.
        if (!gst_device_monitor_start(m_monitor)) {
            gst_object_unref(m_monitor);
            m_monitor = nullptr;
        }
    }

    void Unwatch() override {
        if (m_monitor) {
            // The monitor stops before its handler is removed and the monitor released, so
            // reporting ends before this object is detached from the bus.
            gst_device_monitor_stop(m_monitor);
            GstBus* bus = gst_device_monitor_get_bus(m_monitor);
            gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
            gst_object_unref(bus);
            gst_object_unref(m_monitor);
            m_monitor = nullptr;
        }
        // Waits for a report still being delivered.
        std::lock_guard lock(m_mutex);
        m_changed = nullptr;
    }

private:
    // Every message is dropped after handling, so nothing piles up on the bus. Other message types
    // leave device null and end here at once.
    static GstBusSyncReply OnMessage(GstBus*, GstMessage* message, gpointer self) {
        auto* devices = static_cast<SystemDevices*>(self);
        GstDevice* device = nullptr;
        DeviceChange change;
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_ADDED) {
            gst_message_parse_device_added(message, &device);
            change.kind = DeviceChange::Kind::Arrived;
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_REMOVED) {
            gst_message_parse_device_removed(message, &device);
            change.kind = DeviceChange::Kind::Left;
        }
        if (!device)
            return GST_BUS_DROP;
        std::optional<VideoSource> source = SourceOf(device);
        // The reference handed out by the parse call is released once the entry is built. A
        // departing camera's entry is built from the same device.
        gst_object_unref(device);
        if (source) {
            change.source = std::move(*source);
            // Held while the watcher runs, so Unwatch waits for it. A watcher that calls Watch or
            // Unwatch from inside would lock this non-recursive mutex again.
            std::lock_guard lock(devices->m_mutex);
            if (devices->m_changed)
                devices->m_changed(change);
        }
        return GST_BUS_DROP;
    }

    std::mutex m_mutex; // held while m_changed runs
    std::function<void(const DeviceChange&)> m_changed;
    GstDeviceMonitor* m_monitor = nullptr;
};

class ListedDevices final : public IVideoDeviceProvider {
public:
    explicit ListedDevices(std::function<std::vector<VideoSource>()> list)
        : m_list(std::move(list)) {}
    std::vector<VideoSource> List() override { return m_list(); }
    void Watch(std::function<void(const DeviceChange&)>) override {}
    void Unwatch() override {}

private:
    std::function<std::vector<VideoSource>()> m_list;
};

} // namespace

std::vector<VideoSource> ListVideoSources() {
    EnsureGStreamer();
    std::vector<VideoSource> sources;
    // A fresh monitor is asked once for its current devices, without being started, and is then
    // released.
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* l = devices; l; l = l->next) {
        if (std::optional<VideoSource> source = SourceOf(GST_DEVICE(l->data)))
            sources.push_back(std::move(*source));
    }
    // Unreferences each device and frees the list itself.
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    // The test picture always comes last, so the list is never empty.
    sources.push_back(TestPictureSource());
    return sources;
}

std::shared_ptr<IVideoDeviceProvider> SystemVideoDevices() {
    // Each call makes a separate provider with its own monitor and watcher.
    return std::make_shared<SystemDevices>();
}

std::shared_ptr<IVideoDeviceProvider>
ListedVideoDevices(std::function<std::vector<VideoSource>()> list) {
    return std::make_shared<ListedDevices>(std::move(list));
}
