#pragma once

#include "components/video/CapturePipeline.h"
#include "components/video/FrameStore.h"
#include "components/video/JpegWriter.h"
#include "components/video/VideoDevices.h"
#include "components/video/VideoSource.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// What the UI thread learns when it takes a notice: the picture to draw, and
// whether the picture's state (size, signal) changed since the last notice.
struct PictureUpdate {
    FramePtr frame; // null when nothing has arrived on this connection
    bool lost = false;
    bool stateChanged = false;
    int width = 0;
    int height = 0;
};

// The video capture component's logic, without widgets. Every operation runs
// on the UI thread; only the pipeline's frames and the device monitor's news
// arrive on other threads. Failures raise ComponentError.
//
// A camera that is unplugged comes back by itself: while a camera is the
// chosen device, the device provider is watched; its leaving marks the
// picture lost, and when the same camera arrives again (VideoDeviceKey)
// while the connection is wanted and has no picture, it is opened anew in
// the chosen format. What the user chose wins: another camera arriving, or
// the chosen one after the user disconnected or picked another, changes
// nothing.
class VideoCapture {
public:
    using SourceLister = std::function<std::vector<VideoSource>()>;

    explicit VideoCapture(std::shared_ptr<IVideoDeviceProvider> devices = SystemVideoDevices());
    explicit VideoCapture(SourceLister lister); // a fixed list, watched by nobody
    ~VideoCapture();

    // Called on another thread when a notice waits for the UI thread, which
    // then calls TakeUpdate(). Set before connecting.
    void SetNotify(std::function<void()> notify) { m_notify = std::move(notify); }
    // Acts on the cameras that arrived or left since the last call, then
    // tells what the picture shows.
    PictureUpdate TakeUpdate();

    // Connection (property 52; methods 51 and 34). ConnectDevice opens entry
    // `index` of the device list in its preferred format; Reconnect opens the
    // chosen device anew in the chosen format (entry 0 until one is chosen).
    void SetConnected(bool on);
    bool IsConnected() const { return m_pipeline.isOpen(); }
    void ConnectDevice(int index);
    void Reconnect();
    void DisconnectDevice();

    // Streaming (property 44): whether frames should flow while connected.
    void SetStreaming(bool on);
    bool IsStreaming() const { return m_wantStreaming; }
    bool IsPlaying() const { return m_pipeline.isPlaying(); }

    // Property 35: TRUE marks the frame now held as used, so the next capture
    // needs a newer one; FALSE lets the next capture save it again.
    void SetFreshFrame(bool on);

    // Property 17.
    void SetPreview(bool on) { m_preview = on; }
    bool Preview() const { return m_preview; }

    // Whether someone watches the picture: then every frame is converted as
    // it arrives and notifies the UI thread. Otherwise frames stay in the
    // device's format and only the first of a connection, one of a new size
    // and a loss notify; a capture converts the one frame it saves. Off
    // until the picture is on screen.
    void SetPictureWanted(bool on);
    bool PictureWanted() const { return m_pictureWanted; }
    // `frame`'s pixels for the screen, converted now when it has none, and
    // without its raw picture, which a screen need not keep; null when it
    // cannot be converted. On the UI thread.
    FramePtr Picture(const FramePtr& frame);
    // Pictures converted so far, on any thread, for the screen or captures.
    uint64_t conversions() const {
        return m_pipeline.conversions() + m_screen.conversions() + m_exact.conversions();
    }

    // Method 19: saves the latest frame as a JPEG. `maxQuality` (1..100)
    // caps the quality set by the Compression dialog. Without a fresh frame
    // it waits for one, at most kFreshFrameWait unless set otherwise: right
    // after start-up, a reconnection or a new format, a camera takes a
    // moment to deliver.
    bool SaveJpeg(const std::string& fileName, int maxQuality);
    static constexpr std::chrono::milliseconds kFreshFrameWait{2000};
    void SetFreshFrameWait(std::chrono::milliseconds wait) { m_freshFrameWait = wait; }

    // What the dialogs show and change.
    std::vector<VideoSource> Sources() const { return m_devices->List(); }
    int deviceIndex() const { return m_deviceIndex; }
    const VideoSource& source() const { return m_source; }
    int mode() const { return m_mode; }
    void SetMode(int mode); // reopens the device in that mode
    int quality() const { return m_quality; }
    void SetQuality(int quality);
    std::vector<PictureControl> Controls() const { return m_pipeline.Controls(); }
    void SetControl(const std::string& name, int value) { m_pipeline.SetControl(name, value); }
    bool IsLost() const { return m_store.IsLost(); }
    // The latest frame, in the device's format unless someone watches.
    FramePtr LatestFrame() const { return m_store.Latest(); }

    static constexpr int kDefaultQuality = 85;

private:
    void OpenCurrent();
    void Notify();
    void AwaitFreshFrame();
    void WatchChosenDevice();
    void ApplyDeviceChanges();
    void Returned(const VideoSource& camera);

    std::shared_ptr<IVideoDeviceProvider> m_devices;
    bool m_watching = false;
    std::mutex m_changesMutex;
    std::vector<DeviceChange> m_changes; // reported, not yet acted on
    FrameStore m_store;
    std::function<void()> m_notify;
    CapturePipeline m_pipeline;
    // The UI thread's: for the screen, and exact ones for captures.
    FrameConverter m_screen{FrameConverter::Fidelity::Fast};
    FrameConverter m_exact{FrameConverter::Fidelity::Exact};
    JpegFileWriter m_writer;
    VideoSource m_source;
    int m_deviceIndex = 0;
    int m_mode = -1;
    int m_quality = kDefaultQuality;
    std::chrono::milliseconds m_freshFrameWait = kFreshFrameWait;
    bool m_wantConnected = false; // the user's last word: connect, or disconnect
    bool m_wantStreaming = false;
    bool m_preview = false;
    bool m_pictureWanted = false;
    int m_reportedWidth = 0;
    int m_reportedHeight = 0;
    bool m_reportedSignal = false;
};
