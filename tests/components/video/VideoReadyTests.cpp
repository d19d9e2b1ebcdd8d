// A capture right after the device opens waits for its first picture, and a
// reconnection keeps the device and format the user chose.
#include "TestDir.h"
#include "VideoTestSupport.h"
#include "components/video/VideoCapture.h"

#include <gmock/gmock.h>

using namespace videotest;

namespace {

// Two devices that tell apart in a picture: the colour bars and plain red.
// A busy machine may take longer than the program's wait for a first
// picture, so the capture here waits as long as it takes.
class VideoReady : public ::testing::Test {
protected:
    VideoReady()
        : capture([this] { return sources; }) {
        capture.SetFreshFrameWait(std::chrono::minutes(1));
    }

    bool IsRed(const std::string& file) { return CentreIsRed(DecodeJpegFile(dir.File(file))); }
    int ModeOfWidth(int width) const {
        const auto& modes = capture.source().modes;
        for (size_t i = 0; i < modes.size(); ++i)
            if (modes[i].width == width)
                return static_cast<int>(i);
        return -1;
    }

    ScopedTestDir dir;
    std::vector<VideoSource> sources{TestPictureSource(),
                                     SourceWith("red", "videotestsrc is-live=true pattern=red")};
    VideoCapture capture;
};

TEST_F(VideoReady, ACaptureRightAfterStartUpWaitsForTheFirstPicture) {
    capture.SetConnected(true);
    capture.SetStreaming(true);
    EXPECT_TRUE(capture.SaveJpeg("Corvalen.jpg", 100));
    EXPECT_FALSE(IsRed("Corvalen.jpg")) << "entry 0 until another is chosen";
}

TEST_F(VideoReady, AReconnectionKeepsTheChosenDeviceAndFormatAndTheNextCaptureWaits) {
    capture.SetConnected(true);
    capture.SetStreaming(true);
    capture.ConnectDevice(1); // what the Source dialog does
    const int small = ModeOfWidth(320);
    ASSERT_GE(small, 0);
    capture.SetMode(small); // and the Format dialog
    EXPECT_TRUE(capture.SaveJpeg("format.jpg", 100)) << "right after the format changed";

    capture.DisconnectDevice();
    capture.Reconnect();
    capture.SetStreaming(true);
    EXPECT_TRUE(capture.SaveJpeg("Corvalen.jpg", 100)) << "right after the reconnection";
    EXPECT_TRUE(IsRed("Corvalen.jpg"));
    EXPECT_EQ(DecodeJpegFile(dir.File("Corvalen.jpg")).width, 320);
    EXPECT_EQ(capture.deviceIndex(), 1);
}

} // namespace
