/*
 * Drives VideoCapture over GStreamer test sources that the fixture supplies through a source-list
 * callback. Captures must give JPEG files of the negotiated size with the expected colours,
 * unwatched frames must stay unconverted until a capture needs one, and missing connections,
 * missing pictures, lost signals and bad qualities must raise ComponentError and write no file.
 * Frames arrive on GStreamer's threads, so tests poll with WaitUntil. A test swaps sources by
 * assigning to the fixture's list, which the callback returns on each call.
 */
#include "TestDir.h"
#include "VideoTestSupport.h"
#include "components/ComponentError.h"
#include "components/video/VideoCapture.h"

#include <QFileInfo>
#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>

using namespace videotest;
using ::testing::HasSubstr;

namespace {

// A capture component's logic over a device list the test controls; entry 0
// is the test picture unless a test puts something else there.
class VideoCaptureTest : public ::testing::Test {
protected:
    VideoCaptureTest()
        : capture([this] { return sources; }) {}

    void ConnectAndStream() {
        capture.SetConnected(true);
        capture.SetStreaming(true);
        ASSERT_TRUE(WaitForFrame());
    }
    bool WaitForFrame() {
        // Polls until an update carries a frame.
        return WaitUntil([&] { return capture.TakeUpdate().frame != nullptr; });
    }
    bool WaitForFreshCapture(const std::string& name) {
        return WaitUntil([&] {
            try {
                // A ComponentError means no usable picture yet, so it counts as not done and the
                // save is tried again until WaitUntil gives up.
                return capture.SaveJpeg(name, 100);
            } catch (const ComponentError&) {
                return false;
            }
        });
    }

    ScopedTestDir dir;
    std::vector<VideoSource> sources{TestPictureSource()};
    VideoCapture capture;
};

TEST_F(VideoCaptureTest, TheDeviceListEndsWithTheTestPicture) {
    const std::vector<VideoSource> list = ListVideoSources();
    ASSERT_FALSE(list.empty());
    EXPECT_TRUE(list.back().isTestPicture);
    EXPECT_EQ(list.back().name, "Test picture");
    EXPECT_TRUE(list.back().device.empty()) << "the test picture never leaves";
}

TEST_F(VideoCaptureTest, TheSystemsDeviceMonitorStartsAndStopsWithItsThreads) {
    auto threads = [] {
        // On Linux each entry of /proc/self/task is one thread of this process, so comparing the
        // counts shows whether the monitor's threads ended.
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                             std::filesystem::directory_iterator());
    };
    const auto before = threads();
    {
        std::shared_ptr<IVideoDeviceProvider> devices = SystemVideoDevices();
        devices->Watch([](const DeviceChange&) {});
        EXPECT_TRUE(devices->List().back().isTestPicture);
        devices->Unwatch();
        // Watching again after Unwatch and leaving the scope while watching checks that
        // destruction alone stops the monitor.
        devices->Watch([](const DeviceChange&) {});
    } // ends watching
    EXPECT_EQ(threads(), before);
}

// The frame is converted on the streaming thread while the picture is
// watched, and by the capture itself otherwise; both give the same colours.
class CapturedColours : public VideoCaptureTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CapturedColours, ACapturedJpegHasTheNegotiatedSizeAndTheColourBars) {
    // true has the streaming thread convert each frame; false leaves the conversion to SaveJpeg.
    capture.SetPictureWanted(GetParam());
    ConnectAndStream();
    ASSERT_TRUE(capture.SaveJpeg("Corvalen.jpg", 100));
    const Decoded d = DecodeJpegFile(dir.File("Corvalen.jpg"));
    ASSERT_EQ(d.width, 640);
    ASSERT_EQ(d.height, 480);
    ExpectColourBars(d);
}

INSTANTIATE_TEST_SUITE_P(Picture, CapturedColours, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "Watched" : "NobodyWatches");
});

TEST_F(VideoCaptureTest, AnMjpegCameraIsDecodedAndKeepsItsColours) {
    // A camera encodes full range, as JPEG files are; the test picture
    // itself is limited range whatever its caps say, so it is drawn in RGB.
    VideoSource mjpeg = SourceWith("mjpeg", "videotestsrc is-live=true ! video/x-raw,format=RGB ! "
                                            "videoconvert ! "
                                            "video/x-raw,format=I420,colorimetry=1:4:0:0 ! "
                                            "jpegenc quality=95");
    // A single JPEG mode of 640 by 480, so the capture must negotiate JPEG and decode it.
    mjpeg.modes = {{640, 480, 30, "image/jpeg"}};
    sources = {mjpeg};
    ConnectAndStream();
    ASSERT_TRUE(capture.SaveJpeg("Corvalen.jpg", 100));
    const Decoded d = DecodeJpegFile(dir.File("Corvalen.jpg"));
    ASSERT_EQ(d.width, 640);
    ExpectColourBars(d);
}

TEST_F(VideoCaptureTest, UnwatchedFramesStayUnconvertedAndACaptureConvertsOnlyItsOwn) {
    ConnectAndStream();
    const uint64_t seen = capture.LatestFrame()->sequence;
    // Waits for more than five further frames, giving every chance for a conversion that should
    // not happen.
    ASSERT_TRUE(WaitUntil([&] { return capture.LatestFrame()->sequence > seen + 5; }));
    EXPECT_EQ(capture.conversions(), 0u) << "nobody watches the picture";
    EXPECT_FALSE(capture.LatestFrame()->HasPicture());
    ASSERT_TRUE(capture.SaveJpeg("Corvalen.jpg", 100));
    // The capture converted exactly the one frame it saved.
    EXPECT_EQ(capture.conversions(), 1u);
    EXPECT_EQ(DecodeJpegFile(dir.File("Corvalen.jpg")).width, 640);

    capture.SetPictureWanted(true);
    const uint64_t shown = capture.LatestFrame()->sequence;
    // More than two newer frames, so at least one arrived after the picture was wanted.
    ASSERT_TRUE(WaitUntil([&] { return capture.LatestFrame()->sequence > shown + 2; }));
    EXPECT_TRUE(capture.LatestFrame()->HasPicture()) << "a watched picture arrives converted";
    EXPECT_GT(capture.conversions(), 1u);
}

TEST_F(VideoCaptureTest, TheFormatChoiceSetsTheFrameSize) {
    ConnectAndStream();
    const auto& modes = capture.source().modes;
    const auto it =
        std::find_if(modes.begin(), modes.end(), [](const VideoMode& m) { return m.width == 320; });
    ASSERT_NE(it, modes.end());
    // SetMode takes the mode's index in source().modes.
    capture.SetMode(static_cast<int>(it - modes.begin()));
    // Retries until a save succeeds, since a save may raise while no picture is available after
    // the change.
    ASSERT_TRUE(WaitForFreshCapture("small.jpg"));
    EXPECT_EQ(DecodeJpegFile(dir.File("small.jpg")).width, 320);
    EXPECT_EQ(DecodeJpegFile(dir.File("small.jpg")).height, 240);
}

TEST_F(VideoCaptureTest, ACaptureBeforeTheFirstFrameRaisesAndWritesNoFile) {
    // The source negotiates and plays but drops every picture; the capture
    // waits its while for one, here a short one, then gives up.
    sources = {SourceWith("silent", "videotestsrc is-live=true ! identity drop-probability=1.0")};
    // A 200 millisecond wait keeps the test short.
    capture.SetFreshFrameWait(std::chrono::milliseconds(200));
    capture.SetConnected(true);
    // Connected but not yet streaming already makes a capture fail.
    EXPECT_THROW(capture.SaveJpeg("Corvalen.jpg", 100), ComponentError) << "not streaming yet";
    capture.SetStreaming(true);
    try {
        capture.SaveJpeg("Corvalen.jpg", 100);
        FAIL() << "a capture without a picture succeeded";
    } catch (const ComponentError& e) {
        EXPECT_THAT(e.what(), HasSubstr("no picture has arrived"));
    }
    EXPECT_FALSE(dir.Exists("Corvalen.jpg"));
}

TEST_F(VideoCaptureTest, ACaptureWithoutAConnectionRaises) {
    EXPECT_THROW(capture.SaveJpeg("Corvalen.jpg", 100), ComponentError);
    // Streaming also needs a connection.
    EXPECT_THROW(capture.SetStreaming(true), ComponentError);
    EXPECT_FALSE(dir.Exists("Corvalen.jpg"));
}

TEST_F(VideoCaptureTest, AMissingDeviceGivesACleanError) {
    // Index 1 is past the end of the single-entry list, and -1 is below its start.
    EXPECT_THROW(capture.ConnectDevice(1), ComponentError) << "only one entry in the list";
    EXPECT_THROW(capture.ConnectDevice(-1), ComponentError);
    // A v4l2 device path that does not exist, so opening fails and the error must name the source.
    sources = {SourceWith("gone", "v4l2src device=/dev/video-corvalen-none")};
    try {
        capture.ConnectDevice(0);
        FAIL() << "connecting a missing camera succeeded";
    } catch (const ComponentError& e) {
        EXPECT_THAT(e.what(), HasSubstr("gone"));
    }
    // A failed connect leaves the capture disconnected.
    EXPECT_FALSE(capture.IsConnected());
    EXPECT_THROW(capture.SaveJpeg("Corvalen.jpg", 100), ComponentError);
}

TEST_F(VideoCaptureTest, TheCompressionSettingChangesTheFile) {
    ConnectAndStream();
    capture.SetQuality(95);
    ASSERT_TRUE(WaitForFreshCapture("high.jpg"));
    // Makes the next save wait for a frame newer than the one in high.jpg.
    capture.SetFreshFrame(true);
    capture.SetQuality(10);
    ASSERT_TRUE(WaitForFreshCapture("low.jpg"));
    EXPECT_LT(QFileInfo(QString::fromStdString(dir.File("low.jpg"))).size() * 2,
              QFileInfo(QString::fromStdString(dir.File("high.jpg"))).size());
    EXPECT_THROW(capture.SetQuality(0), ComponentError);
    EXPECT_THROW(capture.SetQuality(101), ComponentError);
    // Refused settings keep the last accepted quality.
    EXPECT_EQ(capture.quality(), 10);
}

TEST_F(VideoCaptureTest, TheCallersQualityCapsTheCompressionSetting) {
    ConnectAndStream();
    capture.SetQuality(95);
    ASSERT_TRUE(capture.SaveJpeg("capped.jpg", 10));
    // Lets the same picture be saved again, so these saves need no new frame.
    capture.SetFreshFrame(false); // a picture may be saved again
    ASSERT_TRUE(capture.SaveJpeg("high.jpg", 100));
    capture.SetFreshFrame(false);
    capture.SetQuality(10);
    ASSERT_TRUE(capture.SaveJpeg("low.jpg", 100));
    // A newer frame may have come between the captures, but a file's
    // quantisation tables tell the quality it was written at.
    EXPECT_EQ(QuantisationTables(dir.Read("capped.jpg")), QuantisationTables(dir.Read("low.jpg")));
    EXPECT_NE(QuantisationTables(dir.Read("capped.jpg")), QuantisationTables(dir.Read("high.jpg")));
    EXPECT_THROW(capture.SaveJpeg("x.jpg", 0), ComponentError);
    EXPECT_THROW(capture.SaveJpeg("x.jpg", 101), ComponentError);
}

TEST_F(VideoCaptureTest, AfterAFreshFrameMarkOnlyANewerPictureIsSaved) {
    // At two pictures a second, the saved one is nearly always still the
    // latest when the capture right after the mark asks for a newer one.
    sources = {SlowMovingSource()};
    ConnectAndStream();
    ASSERT_TRUE(capture.SaveJpeg("first.jpg", 100));
    // The saved picture now counts as used, so the next save needs a newer one or raises.
    capture.SetFreshFrame(true);
    try {
        // Either outcome passes: if a new frame came in time the file must differ, otherwise the
        // error must say so and no file may exist.
        capture.SaveJpeg("again.jpg", 100);
        EXPECT_NE(dir.Read("again.jpg"), dir.Read("first.jpg"))
            << "the used picture was saved again";
    } catch (const ComponentError& e) {
        EXPECT_THAT(e.what(), HasSubstr("no new picture"));
        EXPECT_FALSE(dir.Exists("again.jpg"));
    }
    // The next picture is fresh.
    ASSERT_TRUE(WaitForFreshCapture("second.jpg"));
    EXPECT_NE(dir.Read("second.jpg"), dir.Read("first.jpg"));
    EXPECT_EQ(DecodeJpegFile(dir.File("second.jpg")).width, 640);
}

TEST_F(VideoCaptureTest, ReconnectingBringsThePictureBackAndLeaksNoOldFrame) {
    ConnectAndStream();
    capture.DisconnectDevice();
    EXPECT_FALSE(capture.IsConnected());
    // After a disconnect no update carries a frame.
    EXPECT_EQ(capture.TakeUpdate().frame, nullptr);
    EXPECT_THROW(capture.SaveJpeg("Corvalen.jpg", 100), ComponentError);

    // The new connection delivers nothing: an old picture must not reappear.
    sources = {SourceWith("silent", "videotestsrc is-live=true ! identity drop-probability=1.0")};
    capture.ConnectDevice(0);
    // ConnectDevice alone resumes playing because streaming was wanted before the disconnect.
    EXPECT_TRUE(capture.IsPlaying()) << "streaming stays wanted across a reconnection";
    EXPECT_EQ(capture.TakeUpdate().frame, nullptr);
    // Nothing has come from the new device and the old frame is gone, so the save raises.
    EXPECT_THROW(capture.SaveJpeg("Corvalen.jpg", 100), ComponentError);
    EXPECT_FALSE(dir.Exists("Corvalen.jpg"));

    sources = {TestPictureSource()};
    capture.DisconnectDevice();
    capture.ConnectDevice(0);
    capture.SetStreaming(true);
    ASSERT_TRUE(WaitForFreshCapture("Corvalen.jpg"));
    EXPECT_EQ(DecodeJpegFile(dir.File("Corvalen.jpg")).width, 640);
}

TEST_F(VideoCaptureTest, ALostSignalStopsCapturesUntilReconnected) {
    // A camera never ends its stream; one that does has gone away.
    sources = {SourceWith("unplugged", "videotestsrc is-live=true num-buffers=3")};
    capture.SetConnected(true);
    capture.SetStreaming(true);
    ASSERT_TRUE(WaitUntil([&] { return capture.IsLost(); }));
    const PictureUpdate update = capture.TakeUpdate();
    EXPECT_TRUE(update.lost);
    try {
        capture.SaveJpeg("Corvalen.jpg", 100);
        FAIL() << "a capture from a lost camera succeeded";
    } catch (const ComponentError& e) {
        EXPECT_THAT(e.what(), HasSubstr("lost"));
    }
    EXPECT_FALSE(dir.Exists("Corvalen.jpg"));

    sources = {TestPictureSource()};
    capture.DisconnectDevice();
    capture.ConnectDevice(0);
    capture.SetStreaming(true);
    // A new connection clears the loss.
    EXPECT_FALSE(capture.IsLost());
    ASSERT_TRUE(WaitForFreshCapture("Corvalen.jpg"));
}

TEST_F(VideoCaptureTest, UpdatesReportTheSizeOnceAndTheLossOnce) {
    // Twenty frames, then the stream ends and a loss is reported.
    sources = {SourceWith("short", "videotestsrc is-live=true num-buffers=20")};
    capture.SetConnected(true);
    capture.SetStreaming(true);
    PictureUpdate first;
    ASSERT_TRUE(WaitUntil([&] {
        first = capture.TakeUpdate();
        return first.frame != nullptr;
    }));
    // The first frame's update marks a change of state and carries the negotiated size.
    EXPECT_TRUE(first.stateChanged);
    EXPECT_EQ(first.width, 640);
    EXPECT_EQ(first.height, 480);
    PictureUpdate later;
    ASSERT_TRUE(WaitUntil([&] {
        later = capture.TakeUpdate();
        return later.lost;
    }));
    EXPECT_TRUE(later.stateChanged);
    EXPECT_EQ(later.width, 640) << "the loss names the size that was lost";
    // Once the loss has been taken, no later update reports a change.
    EXPECT_FALSE(capture.TakeUpdate().stateChanged);
}

} // namespace
