/*
 * Drives a shown capture widget through its CXVideoCtlx wrapper and checks it two ways: by
 * grabbing the painted image and by the events raised to a recording sink. Waits process Qt events
 * while polling, so queued frames, state changes and repaints happen between checks. The fixture
 * feeds the widget a vector of sources held in the test, so a test swaps devices by assigning it;
 * one test plugs cameras into a fake list instead. Later tests drive the source, format and
 * compression dialogs over a bare capture and check calls the component rejects.
 */
#include "FakeVideoDevices.h"
#include "TestDir.h"
#include "VideoTestSupport.h"
#include "components/CXVideoCtlx.h"
#include "components/ClassIds.h"
#include "components/ComponentError.h"
#include "components/ComponentRegistry.h"
#include "components/video/VideoCaptureWidget.h"
#include "components/video/VideoComponent.h"
#include "components/video/VideoDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <gmock/gmock.h>

using namespace videotest;
using ::testing::ElementsAre;

namespace {

// One event as the sink received it: the control id given to Advise, the event id, and three
// arguments read as width, height and signal.
struct EventRecord {
    int controlId;
    DispId id;
    int32_t width;
    int32_t height;
    bool signal;
};

class RecordingSink : public IEventSink {
public:
    // Every event here must carry three arguments; on any other count the assertion returns before
    // they are read.
    void OnComponentEvent(int controlId, DispId event, std::span<Variant> args) override {
        ASSERT_EQ(args.size(), 3u);
        events.push_back(
            {controlId, event, args[0].toInt32(), args[1].toInt32(), args[2].toBool()});
        args[2].setBool(false); // the component must not care what comes back
    }
    std::vector<EventRecord> events;
};

// processEvents in each poll lets the widget take queued frames and repaint; without it, state set
// from the event loop would not change during the wait.
bool WaitWithEvents(const std::function<bool()>& done) {
    return WaitUntil([&] {
        QCoreApplication::processEvents();
        return done();
    });
}

// The component as the main window holds it: a shown widget, driven through
// its wrapper, over a device list the test controls.
class VideoWidgetTest : public ::testing::Test {
protected:
    // The lambda reads `sources` when called, so a later assignment to the vector changes what the
    // widget sees the next time it asks.
    VideoWidgetTest()
        : widget([this] { return sources; })
        , video(&widget) {
        // Every recorded event must carry 1024 as its control id.
        widget.Advise(&sink, 1024);
        widget.resize(640, 480);
        // The widget is shown so that grab() paints the real picture.
        widget.show();
    }

    void Start() {
        video.SetConnected(true);
        video.SetStreaming(true);
        ASSERT_TRUE(WaitWithEvents(
            [&] { return widget.showing() == VideoCaptureWidget::Showing::Picture; }));
    }

    QColor PixelAt(int x, int y) { return widget.grab().toImage().pixelColor(x, y); }

    ScopedTestDir dir;
    std::vector<VideoSource> sources{TestPictureSource()};
    VideoCaptureWidget widget;
    // Holds a pointer to the widget, so calls on the wrapper reach the same widget the test grabs.
    CXVideoCtlx video;
    RecordingSink sink;
};

// Samples bars as ExpectColourBars does, but on the widget image within `area`, so a letterboxed
// picture is checked only where it is drawn.
void ExpectBars(const QImage& image, QRect area) {
    for (int i = 0; i < 7; ++i) {
        const QColor c = image.pixelColor(area.x() + (2 * i + 1) * area.width() / 14,
                                          area.y() + area.height() / 3);
        EXPECT_NEAR(c.red(), kBars[i].r, 12) << kBars[i].name;
        EXPECT_NEAR(c.green(), kBars[i].g, 12) << kBars[i].name;
        EXPECT_NEAR(c.blue(), kBars[i].b, 12) << kBars[i].name;
    }
}

TEST_F(VideoWidgetTest, ThePreviewFillsWithTheTestPicture) {
    Start();
    EXPECT_EQ(widget.pictureSize(), QSize(640, 480));
    ExpectBars(widget.grab().toImage(), widget.rect());
}

TEST_F(VideoWidgetTest, ThePictureKeepsItsAspectRatioInAnyArea) {
    widget.resize(400, 400);
    Start();
    const QImage shot = widget.grab().toImage();
    // 640 x 480 in 400 x 400 is 400 x 300, centred: 50 rows of bars above and below.
    EXPECT_EQ(shot.pixelColor(200, 20), QColor(Qt::black));
    // Row 380 lies in the lower band (rows 350 to 399), row 20 in the upper one (rows 0 to 49).
    EXPECT_EQ(shot.pixelColor(200, 380), QColor(Qt::black));
    ExpectBars(shot, QRect(0, 50, 400, 300));
}

TEST_F(VideoWidgetTest, ShowHideRoundTripsAndAHiddenPictureIsNotDrawn) {
    Start();
    EXPECT_TRUE(video.GetPreview()) << "the picture shows from start-up on";
    // Toggles from the current value, so the property reads back the flip.
    video.SetPreview(!video.GetPreview());
    EXPECT_FALSE(video.GetPreview());
    EXPECT_EQ(widget.showing(), VideoCaptureWidget::Showing::Nothing);
    // Frames keep coming for captures, but none reaches the picture.
    const uint64_t seen = widget.capture().LatestFrame()->sequence;
    // A newer sequence proves frames still arrive while the picture is hidden.
    ASSERT_TRUE(WaitWithEvents([&] { return widget.capture().LatestFrame()->sequence > seen; }));
    // One more round of events gives any frame that would be drawn the chance to be drawn before
    // the checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget.pictureSize().isEmpty());
    EXPECT_EQ(PixelAt(320, 160), QColor(Qt::black));
    EXPECT_TRUE(video.SaveJpeg("hidden.jpg", 100)) << "hiding the picture does not stop captures";

    video.SetPreview(!video.GetPreview());
    EXPECT_TRUE(video.GetPreview());
    ASSERT_TRUE(
        WaitWithEvents([&] { return widget.showing() == VideoCaptureWidget::Showing::Picture; }));
    ExpectBars(widget.grab().toImage(), widget.rect());
}

// Two ways nobody sees the picture: Show / Hide, and a minimised window.
struct UnseenCase {
    const char* name;
    std::function<void(VideoCaptureWidget&, CXVideoCtlx&)> hide;
    std::function<void(VideoCaptureWidget&, CXVideoCtlx&)> restore;
};

void PrintTo(const UnseenCase& c, std::ostream* os) {
    *os << c.name;
}

class UnseenPicture : public VideoWidgetTest, public ::testing::WithParamInterface<UnseenCase> {};

TEST_P(UnseenPicture, ConvertsNoFrameButTheCapturedOneAndShowsAgainWhenSeen) {
    Start();
    GetParam().hide(widget, video);
    // Once an unconverted frame is held, no conversion started before the
    // picture was hidden can still be running: frames come one at a time.
    ASSERT_TRUE(WaitWithEvents([&] { return !widget.capture().LatestFrame()->HasPicture(); }));
    // Any conversion made for the unseen picture would raise this count.
    const uint64_t conversions = widget.capture().conversions();
    const uint64_t seen = widget.capture().LatestFrame()->sequence;
    // More than five new frames give a stray conversion time to show up in the count.
    ASSERT_TRUE(WaitWithEvents([&] { return widget.capture().LatestFrame()->sequence > seen + 5; }))
        << "frames keep coming for captures";
    EXPECT_EQ(widget.capture().conversions(), conversions) << "no frame converted for nobody";
    EXPECT_TRUE(widget.pictureSize().isEmpty()) << "nor held for drawing";

    EXPECT_TRUE(video.SaveJpeg("unseen.jpg", 100));
    // Exactly one more: the frame that was saved is the only one converted.
    EXPECT_EQ(widget.capture().conversions(), conversions + 1) << "the captured frame alone";
    const Decoded d = DecodeJpegFile(dir.File("unseen.jpg"));
    ASSERT_EQ(d.width, 640);
    ExpectColourBars(d);

    GetParam().restore(widget, video);
    ASSERT_TRUE(
        WaitWithEvents([&] { return widget.showing() == VideoCaptureWidget::Showing::Picture; }));
    EXPECT_EQ(widget.pictureSize(), QSize(640, 480));
    const uint64_t shown = widget.capture().conversions();
    // More than two further conversions show that frames are converted again once the picture is
    // seen.
    ASSERT_TRUE(WaitWithEvents([&] { return widget.capture().conversions() > shown + 2; }))
        << "a seen picture is converted as it arrives";
    ExpectBars(widget.grab().toImage(), widget.rect());
}

const UnseenCase kUnseenCases[] = {
    {"ShowHide", [](VideoCaptureWidget&, CXVideoCtlx& v) { v.SetPreview(false); },
     [](VideoCaptureWidget&, CXVideoCtlx& v) { v.SetPreview(true); }},
    {"Minimised", [](VideoCaptureWidget& w, CXVideoCtlx&) { w.showMinimized(); },
     [](VideoCaptureWidget& w, CXVideoCtlx&) { w.showNormal(); }},
};

INSTANTIATE_TEST_SUITE_P(Ways, UnseenPicture, ::testing::ValuesIn(kUnseenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoWidgetTest, EventOneReportsThePictureSizeAndItsLoss) {
    // num-buffers=10 ends the stream after ten frames, so exactly two events come: the picture
    // appearing, then its loss.
    sources = {SourceWith("short", "videotestsrc is-live=true num-buffers=10")};
    video.SetConnected(true);
    video.SetStreaming(true);
    ASSERT_TRUE(WaitWithEvents([&] { return sink.events.size() >= 2; }));
    // The exact count also fails if more than two events had come in by then.
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[0].controlId, 1024);
    EXPECT_EQ(sink.events[0].id, 1);
    EXPECT_EQ(sink.events[0].width, 640);
    EXPECT_EQ(sink.events[0].height, 480);
    EXPECT_TRUE(sink.events[0].signal);
    // The loss report keeps the picture size and only clears the signal.
    EXPECT_EQ(sink.events[1].width, 640);
    EXPECT_FALSE(sink.events[1].signal);
}

TEST_F(VideoWidgetTest, ALostCameraShowsNoSignalAndReconnectingBringsThePictureBack) {
    // A stream of five frames stands for a camera that is pulled out soon after it starts.
    sources = {SourceWith("unplugged", "videotestsrc is-live=true num-buffers=5")};
    video.SetConnected(true);
    video.SetStreaming(true);
    ASSERT_TRUE(
        WaitWithEvents([&] { return widget.showing() == VideoCaptureWidget::Showing::NoSignal; }));
    const QColor centre = PixelAt(320, 240);
    EXPECT_NE(centre, QColor(Qt::black)) << "a clear frame, not an empty one";
    EXPECT_THROW(video.SaveJpeg("Corvalen.jpg", 100), ComponentError);
    EXPECT_FALSE(dir.Exists("Corvalen.jpg"));

    sources = {TestPictureSource()}; // plugged in again
    // Reconnecting makes the widget read the replaced list; the test turns streaming on again
    // afterwards.
    video.DisconnectDevice();
    video.ConnectDevice(0);
    video.SetStreaming(true);
    ASSERT_TRUE(
        WaitWithEvents([&] { return widget.showing() == VideoCaptureWidget::Showing::Picture; }));
    ExpectBars(widget.grab().toImage(), widget.rect());
    // Captures right after reconnecting may throw before a frame arrives, so each throw counts as
    // not yet.
    EXPECT_TRUE(WaitWithEvents([&] {
        try {
            return video.SaveJpeg("Corvalen.jpg", 100);
        } catch (const ComponentError&) {
            return false;
        }
    }));
}

TEST(VideoWidgetCameraReturn, AnUnpluggedCameraShowsNoSignalAndComesBackWithoutAClick) {
    ScopedTestDir dir;
    auto devices = std::make_shared<FakeVideoDevices>();
    const VideoSource desk =
        FakeVideoDevices::Camera("Desk camera", "A1", "videotestsrc is-live=true pattern=smpte");
    devices->Plug(desk);
    // Built from the shared fake device list, so plugging a camera later reaches the widget
    // without a click.
    VideoCaptureWidget widget(devices);
    CXVideoCtlx video(&widget);
    RecordingSink sink;
    widget.Advise(&sink, 1024);
    widget.resize(640, 480);
    widget.show();
    video.SetConnected(true);
    video.SetStreaming(true);
    ASSERT_TRUE(
        WaitWithEvents([&] { return widget.showing() == VideoCaptureWidget::Showing::Picture; }));

    devices->Unplug(desk.device);
    ASSERT_TRUE(
        WaitWithEvents([&] { return widget.showing() == VideoCaptureWidget::Showing::NoSignal; }));
    EXPECT_THAT([&] { video.SaveJpeg("Corvalen.jpg", 100); },
                ::testing::ThrowsMessage<ComponentError>(::testing::HasSubstr("unplugged")));
    EXPECT_FALSE(dir.Exists("Corvalen.jpg"));

    devices->Plug(desk); // the same camera, and not a click
    ASSERT_TRUE(
        WaitWithEvents([&] { return widget.showing() == VideoCaptureWidget::Showing::Picture; }));
    ExpectBars(widget.grab().toImage(), widget.rect());
    EXPECT_TRUE(video.SaveJpeg("Corvalen.jpg", 100));
    EXPECT_EQ(DecodeJpegFile(dir.File("Corvalen.jpg")).width, 640);
    std::vector<bool> signal;
    for (const EventRecord& e : sink.events)
        signal.push_back(e.signal);
    // Picture, its loss at the unplug, then the picture again when the same camera returns.
    EXPECT_THAT(signal, ElementsAre(true, false, true)) << "event 1 follows the camera";
}

TEST_F(VideoWidgetTest, TheWrapperCapturesThroughTheComponent) {
    // Each frame of this source differs from the one before, so two saved files differ if and only
    // if they hold different frames.
    sources = {SlowMovingSource()};
    Start();
    EXPECT_TRUE(video.SaveJpeg("Corvalen.jpg", 100));
    const Decoded d = DecodeJpegFile(dir.File("Corvalen.jpg"));
    EXPECT_EQ(d.width, 640);
    EXPECT_EQ(d.height, 480);

    // The picture marked as used is not saved again: the next capture takes
    // a newer one, waiting for it as long as a busy machine needs.
    video.SetFreshFrame(true);
    // Each throw while no newer frame has arrived counts as not yet.
    ASSERT_TRUE(WaitWithEvents([&] {
        try {
            return video.SaveJpeg("next.jpg", 100);
        } catch (const ComponentError&) {
            return false;
        }
    }));
    EXPECT_NE(dir.Read("next.jpg"), dir.Read("Corvalen.jpg")) << "the used picture was saved again";
}

TEST_F(VideoWidgetTest, CallsThatDoNotFitTheComponentRaise) {
    std::vector<Variant> wrongType{Variant::Int16(1)};
    // Each call that does not fit the component must throw ComponentError rather than be ignored.
    EXPECT_THROW(widget.Invoke(51, CallKind::Method, wrongType), ComponentError);
    EXPECT_THROW(widget.Invoke(99, CallKind::Method, {}), ComponentError);
    EXPECT_THROW(widget.Invoke(35, CallKind::PropertyGet, {}), ComponentError);
}

TEST(VideoComponentRegistration, TheRegistryCreatesTheVideoWidget) {
    ComponentRegistry registry;
    RegisterVideoComponent(registry);
    ASSERT_TRUE(registry.IsRegistered(ClassIds::VideoCapture));
    std::unique_ptr<Component> component = registry.Create(ClassIds::VideoCapture);
    // The registry's product must be a widget, and a fresh wrapper over it reports the preview on.
    EXPECT_NE(dynamic_cast<QWidget*>(component.get()), nullptr);
    EXPECT_TRUE(CXVideoCtlx(component.get()).GetPreview());
}

// Each dialog changes one thing; OK applies it and Cancel keeps what was.
struct DialogCase {
    const char* name;
    std::function<VideoDeviceDialog*(VideoCapture&)> open;
    std::function<void(VideoDeviceDialog*)> change;
    // Renders the setting a dialog changes as text, so before and after can be compared.
    std::function<std::string(VideoCapture&)> state;
};

// Each dialog case runs twice, once accepted and once rejected.
class VideoDialogTest : public ::testing::TestWithParam<std::tuple<DialogCase, bool>> {
protected:
    // Two sources, so the Source dialog has a second index to choose.
    std::vector<VideoSource> sources{TestPictureSource(), TestPictureSource()};
    VideoCapture capture{[this] { return sources; }};
};

std::string SourceState(VideoCapture& c) {
    return "device " + std::to_string(c.deviceIndex());
}
std::string FormatState(VideoCapture& c) {
    return "mode " + std::to_string(c.mode());
}
std::string QualityState(VideoCapture& c) {
    return "quality " + std::to_string(c.quality());
}

// The test expects each changed value to differ from what the capture starts with; otherwise the
// Ok run would fail.
const DialogCase kDialogCases[] = {
    {"Source", [](VideoCapture& c) { return new VideoSourceDialog(c); },
     [](VideoDeviceDialog* d) {
         static_cast<VideoSourceDialog*>(d)->devices()->setCurrentIndex(1);
     },
     SourceState},
    {"Format", [](VideoCapture& c) { return new VideoFormatDialog(c); },
     [](VideoDeviceDialog* d) { static_cast<VideoFormatDialog*>(d)->modes()->setCurrentIndex(0); },
     FormatState},
    {"Compression", [](VideoCapture& c) { return new VideoCompressionDialog(c); },
     [](VideoDeviceDialog* d) { static_cast<VideoCompressionDialog*>(d)->quality()->setValue(30); },
     QualityState},
};

TEST_P(VideoDialogTest, OkAppliesTheChangeAndCancelKeepsEverything) {
    const auto& [c, accept] = GetParam();
    capture.SetConnected(true);
    capture.SetStreaming(true);
    const std::string before = c.state(capture);
    std::unique_ptr<VideoDeviceDialog> dialog(c.open(capture));
    c.change(dialog.get());
    EXPECT_EQ(c.state(capture), before) << "nothing changes while the dialog is open";
    if (accept)
        dialog->accept();
    else
        dialog->reject();
    EXPECT_EQ(dialog->result(), accept ? QDialog::Accepted : QDialog::Rejected);
    if (accept)
        EXPECT_NE(c.state(capture), before);
    else
        EXPECT_EQ(c.state(capture), before);
    EXPECT_TRUE(capture.IsPlaying()) << "the picture keeps running either way";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, VideoDialogTest,
                         ::testing::Combine(::testing::ValuesIn(kDialogCases), ::testing::Bool()),
                         [](const auto& info) {
                             // Names read like SourceOk or CompressionCancel.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Ok" : "Cancel");
                         });

TEST(VideoSourceDialogFailure, AMissingCameraKeepsTheDialogOpenAndThePictureRunning) {
    std::vector<VideoSource> sources{TestPictureSource(),
                                     SourceWith("gone", "v4l2src device=/dev/video-corvalen-none")};
    VideoCapture capture([&] { return sources; });
    capture.SetConnected(true);
    capture.SetStreaming(true);
    VideoSourceDialog dialog(capture);
    dialog.devices()->setCurrentIndex(1);
    dialog.accept();
    // The failed choice keeps the dialog unaccepted, names the source in its error text, and
    // leaves the capture on index 0 and playing.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_THAT(dialog.errorText().toStdString(), ::testing::HasSubstr("gone"));
    EXPECT_EQ(capture.deviceIndex(), 0);
    EXPECT_TRUE(capture.IsPlaying());
}

TEST(VideoSourceDialogControls, TheTestPictureOffersNoPictureControls) {
    std::vector<VideoSource> sources{TestPictureSource()};
    VideoCapture capture([&] { return sources; });
    capture.SetConnected(true);
    VideoSourceDialog dialog(capture);
    // Connected but not streaming; the test picture lists no controls, and it is the only device
    // offered.
    EXPECT_TRUE(dialog.controls().empty());
    ASSERT_EQ(dialog.devices()->count(), 1);
    EXPECT_EQ(dialog.devices()->itemText(0), "Test picture");
}

} // namespace
