/*
 * Turns the UI thread's requests to connect, stream, change format and save into pipeline calls,
 * while frames reach the FrameStore and device changes reach m_changes from other threads. Both
 * kinds of news only call the notify callback; TakeUpdate, on the UI thread, then applies the
 * queued device changes and reads the store. A chosen camera that leaves is marked lost, and when
 * it arrives again while the connection is still wanted, Returned reopens it in the same format.
 * Saving waits for a fresh frame and converts it exactly, apart from the quick conversions used
 * for the screen.
 */
#include "components/video/VideoCapture.h"

#include "components/ComponentError.h"
#include "components/video/JpegWriter.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

namespace {

[[noreturn]] void Raise(const std::string& text) {
    throw ComponentError(ComponentError::Failed, text);
}

} // namespace

VideoCapture::VideoCapture(std::shared_ptr<IVideoDeviceProvider> devices)
    : m_devices(std::move(devices))
    , m_pipeline(m_store, [this] { Notify(); }) {
    // The store notifies on every frame by default; this brings the store and the pipeline in line
    // with m_pictureWanted, which starts off.
    SetPictureWanted(false);
}

VideoCapture::VideoCapture(SourceLister lister)
    : VideoCapture(ListedVideoDevices(std::move(lister))) {}

VideoCapture::~VideoCapture() {
    // No news and no frame may arrive once the members they use are gone.
    if (m_watching)
        m_devices->Unwatch();
    m_pipeline.Close();
}

void VideoCapture::Notify() {
    if (m_notify)
        m_notify();
}

PictureUpdate VideoCapture::TakeUpdate() {
    // Changes are applied first, so an unplug marks the picture lost in this very update.
    ApplyDeviceChanges();
    // Acknowledging before reading means a frame put after the read raises a new notice instead of
    // being missed.
    m_store.AcknowledgeNotice();
    PictureUpdate update;
    update.frame = m_store.Latest();
    update.lost = m_store.IsLost();
    if (update.frame) {
        update.width = update.frame->width;
        update.height = update.frame->height;
    }
    // A size change counts only while there is a signal; without one, the last reported size is
    // returned. Example: 1280x720 frames and then a loss give stateChanged once, and the update
    // still reports 1280x720.
    const bool signal = update.frame && !update.lost;
    if (signal != m_reportedSignal ||
        (signal && (update.width != m_reportedWidth || update.height != m_reportedHeight))) {
        update.stateChanged = true;
        m_reportedSignal = signal;
        if (signal) {
            m_reportedWidth = update.width;
            m_reportedHeight = update.height;
        }
    }
    if (!signal) {
        update.width = m_reportedWidth;
        update.height = m_reportedHeight;
    }
    return update;
}

void VideoCapture::OpenCurrent() {
    // Open raises when the device does not open; then nothing plays and no notice is sent.
    m_pipeline.Open(m_source, m_mode);
    Notify(); // the old picture is gone
    if (m_wantStreaming)
        m_pipeline.Play();
}

void VideoCapture::ConnectDevice(int index) {
    const std::vector<VideoSource> sources = m_devices->List();
    // The index is checked before anything closes, so a bad index leaves the current connection as
    // it was.
    if (index < 0 || index >= static_cast<int>(sources.size()))
        Raise("there is no video device " + std::to_string(index));
    m_pipeline.Close();
    m_wantConnected = true;
    m_source = sources[index];
    m_deviceIndex = index;
    m_mode = m_source.PreferredMode();
    WatchChosenDevice();
    OpenCurrent();
}

void VideoCapture::Reconnect() {
    // An empty element means no source has been chosen yet, so m_deviceIndex (0 at first) is
    // connected.
    if (m_source.element.empty()) {
        ConnectDevice(m_deviceIndex); // nothing chosen yet
        return;
    }
    m_pipeline.Close();
    m_wantConnected = true;
    OpenCurrent();
}

void VideoCapture::DisconnectDevice() {
    m_wantConnected = false;
    m_pipeline.Close();
    // A new epoch drops the last frame and any loss and makes late frames of the closed pipeline
    // be refused, so the UI draws no picture.
    m_store.Reset();
    Notify();
}

void VideoCapture::WatchChosenDevice() {
    const bool camera = !m_source.device.empty();
    if (camera && !m_watching) {
        // The callback runs on the provider's thread: it only queues the change under the mutex
        // and wakes the UI thread, which acts on it in TakeUpdate.
        m_devices->Watch([this](const DeviceChange& change) {
            {
                std::lock_guard lock(m_changesMutex);
                m_changes.push_back(change);
            }
            Notify();
        });
    } else if (!camera && m_watching) {
        m_devices->Unwatch();
        std::lock_guard lock(m_changesMutex);
        m_changes.clear();
    }
    m_watching = camera;
}

void VideoCapture::ApplyDeviceChanges() {
    std::vector<DeviceChange> changes;
    {
        std::lock_guard lock(m_changesMutex);
        // Swapping under the lock lets Returned open the device without holding the mutex; changes
        // reported meanwhile wait for the next round.
        changes.swap(m_changes);
    }
    for (const DeviceChange& change : changes) {
        if (m_source.device.empty() || change.source.device != m_source.device)
            continue; // another camera: the chosen one stays chosen
        if (change.kind == DeviceChange::Kind::Left) {
            // The pipeline may not have noticed yet, or may never: say so now.
            if (IsConnected())
                m_store.MarkLost(m_store.epoch(), "the video device was unplugged");
        } else if (m_wantConnected && (!IsConnected() || m_store.IsLost())) {
            Returned(change.source);
        }
    }
}

void VideoCapture::Returned(const VideoSource& camera) {
    // The same camera, perhaps under another node: keep the chosen format.
    const VideoMode chosen = m_mode >= 0 && m_mode < static_cast<int>(m_source.modes.size())
                                 ? m_source.modes[m_mode]
                                 : VideoMode{};
    m_source = camera;
    const auto same = std::find(m_source.modes.begin(), m_source.modes.end(), chosen);
    m_mode = same != m_source.modes.end() ? static_cast<int>(same - m_source.modes.begin())
                                          : m_source.PreferredMode();
    const std::vector<VideoSource> sources = m_devices->List();
    // When the camera is not in the list, m_deviceIndex is left unchanged.
    for (size_t i = 0; i < sources.size(); ++i) {
        if (sources[i].device == m_source.device)
            m_deviceIndex = static_cast<int>(i);
    }
    m_pipeline.Close();
    try {
        OpenCurrent();
    } catch (const ComponentError&) {
        // Not ready yet; "No signal" stays, and the next arrival tries again.
        m_store.MarkLost(m_store.epoch(), "the video device came back but does not open");
    }
}

void VideoCapture::SetConnected(bool on) {
    if (!on)
        DisconnectDevice();
    else if (!IsConnected())
        Reconnect();
}

void VideoCapture::SetStreaming(bool on) {
    // The wish is kept even when this call raises, so a later OpenCurrent starts playing by
    // itself.
    m_wantStreaming = on;
    if (!on) {
        m_pipeline.Stop();
        return;
    }
    if (!IsConnected())
        Raise("no video device is connected");
    // Playing a pipeline whose source failed would not bring frames back, so the device is opened
    // anew.
    if (m_store.IsLost())
        OpenCurrent(); // the device failed: try it afresh
    else
        m_pipeline.Play();
}

void VideoCapture::SetFreshFrame(bool on) {
    if (on) {
        // Without any frame nothing is marked; 0 makes every frame fresh again.
        if (FramePtr latest = m_store.Latest())
            m_store.MarkSaved(latest->sequence);
    } else {
        m_store.MarkSaved(0);
    }
}

void VideoCapture::SetPictureWanted(bool on) {
    m_pictureWanted = on;
    m_store.NotifyEveryFrame(on);
    m_pipeline.ConvertEveryFrame(on);
}

FramePtr VideoCapture::Picture(const FramePtr& frame) {
    // A frame with pixels and no raw picture is returned as it is; one with both is copied without
    // its raw picture; only a raw-only frame is converted, with the quick converter.
    if (!frame || (frame->HasPicture() && !frame->raw))
        return frame;
    if (frame->HasPicture()) {
        VideoFrame pixels = *frame;
        pixels.raw.reset();
        return std::make_shared<const VideoFrame>(std::move(pixels));
    }
    std::optional<VideoFrame> picture = m_screen.ToBgrx(*frame);
    return picture ? std::make_shared<const VideoFrame>(std::move(*picture)) : nullptr;
}

void VideoCapture::SetMode(int mode) {
    if (mode < 0 || mode >= static_cast<int>(m_source.modes.size()))
        Raise("the video device has no format " + std::to_string(mode));
    if (!IsConnected())
        Raise("no video device is connected");
    m_mode = mode;
    OpenCurrent();
}

void VideoCapture::SetQuality(int quality) {
    if (quality < 1 || quality > 100)
        Raise("JPEG quality must be 1 to 100");
    m_quality = quality;
}

void VideoCapture::AwaitFreshFrame() {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + m_freshFrameWait;
    // On the UI thread the window stays live meanwhile: the picture, the
    // timers and painting go on; user input waits.
    const QCoreApplication* app = QCoreApplication::instance();
    // On the UI thread the wait runs in slices of at most 10 ms with events processed between
    // them; elsewhere it is one wait up to the deadline. Reaching the deadline just returns, and
    // the caller decides.
    const bool live = app && QThread::currentThread() == app->thread();
    for (;;) {
        const auto now = Clock::now();
        if (now >= deadline)
            return;
        if (m_store.WaitForFresh(live ? std::min(deadline, now + std::chrono::milliseconds(10))
                                      : deadline) ||
            m_store.IsLost())
            return;
        if (live)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

bool VideoCapture::SaveJpeg(const std::string& fileName, int maxQuality) {
    if (maxQuality < 1 || maxQuality > 100)
        Raise("JPEG quality must be 1 to 100");
    if (!IsConnected())
        Raise("no video device is connected");
    if (m_store.IsLost())
        Raise("the video signal is lost: " + m_store.LostReason());
    if (!m_pipeline.isPlaying())
        Raise("the video is stopped");
    AwaitFreshFrame();
    // The signal can be lost during the wait, so it is checked again.
    if (m_store.IsLost())
        Raise("the video signal is lost: " + m_store.LostReason());
    // A null Latest means nothing arrived on this connection, whereas a null Fresh means no frame
    // is newer than the one marked saved.
    if (!m_store.Latest())
        Raise("no picture has arrived from the video device yet");
    const FramePtr frame = m_store.Fresh();
    if (!frame)
        Raise("no new picture has arrived since the last capture");
    // The exact conversion of the device's picture, not the screen's quick one.
    const std::optional<VideoFrame> picture = m_exact.ToBgrx(*frame);
    if (!picture)
        Raise("the video device's picture format cannot be converted");
    // The lower of the two qualities is used: with 85 set and a maxQuality of 60, the file is
    // written at 60.
    m_writer.Save(*picture, std::min(m_quality, maxQuality), fileName);
    return true;
}
