// A camera that is unplugged comes back by itself when the same camera is
// plugged in again, and only then: the user's own choices win.
#include "FakeVideoDevices.h"
#include "TestDir.h"
#include "VideoTestSupport.h"
#include "components/ComponentError.h"
#include "components/video/VideoCapture.h"

#include <array>
#include <gmock/gmock.h>

using namespace videotest;
using ::testing::HasSubstr;

namespace {

// Same source as desk's but with a pattern added, so comparing elements tells which of the two
// entries the capture opened.
const std::string kHealthy = "videotestsrc is-live=true pattern=smpte";

// The capture and its device list are shared by every test; tests plug and unplug cameras through
// `devices` and read the outcome through the polling helpers.
class CameraReturn : public ::testing::Test {
protected:
    // A busy machine may take longer than the program's wait for the first
    // picture of a connection; here a capture waits as long as it takes.
    CameraReturn() {
        // The constructor body runs after the members are built, so the capture already exists
        // when the desk camera is plugged.
        devices->Plug(desk);
        capture.SetFreshFrameWait(std::chrono::minutes(1));
    }

    // The UI thread's part: take the notices until `done` holds.
    bool Settle(const std::function<bool()>& done) {
        // Each poll takes the pending update first, so state handed to the UI thread is applied
        // before `done` reads it.
        return WaitUntil([&] {
            capture.TakeUpdate();
            return done();
        });
    }
    // The news of a camera reach the capture before Plug returns; the next
    // update acts on all of them at once, so whatever the capture makes of
    // them shows right after it.
    void ActOnTheNews() { capture.TakeUpdate(); }
    // Either sign counts as gone: the capture marking itself lost, or its connection dropped.
    bool Lost() {
        return Settle([&] { return capture.IsLost() || !capture.IsConnected(); });
    }
    // Both conditions are required, so a capture that plays but is still marked lost does not
    // count as back.
    bool Flowing() {
        return Settle([&] { return capture.IsPlaying() && !capture.IsLost(); });
    }
    // Checks that the desk camera was chosen and a first picture saves, so later failures come
    // from the loss and not from the start.
    void Start() {
        capture.SetConnected(true);
        capture.SetStreaming(true);
        ASSERT_EQ(capture.source().device, desk.device);
        ASSERT_TRUE(capture.SaveJpeg("before.jpg", 100));
    }
    // While the camera is gone a capture must throw, and no file of that name may be left behind.
    void ExpectCaptureRaises() {
        EXPECT_THAT([&] { capture.SaveJpeg("Corvalen.jpg", 100); },
                    ::testing::Throws<ComponentError>());
        EXPECT_FALSE(dir.Exists("Corvalen.jpg"));
    }

    ScopedTestDir dir;
    // Shared with the capture, so Plug and Unplug here change the list the capture sees.
    std::shared_ptr<FakeVideoDevices> devices = std::make_shared<FakeVideoDevices>();
    // Not const: the StreamEndsFirst case swaps its element for a short-lived one before Start.
    VideoSource desk = FakeVideoDevices::Camera("Desk camera", "A1", "videotestsrc is-live=true");
    // The same camera plugged in again, under another node.
    VideoSource deskAgain = FakeVideoDevices::Camera("Desk camera", "A1", kHealthy);
    VideoSource other =
        FakeVideoDevices::Camera("Other camera", "B2", "videotestsrc is-live=true pattern=red");
    // Declared after `devices`, so the shared list is already made when the capture takes it.
    VideoCapture capture{devices};
};

// The monitor may report the camera gone before or after the pipeline
// notices that its stream ended; either way the same camera comes back.
struct LossCase {
    const char* name;
    // When true, the camera's stream ends on its own first, and the unplug is reported afterwards.
    bool streamEndsFirst;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const LossCase& c, std::ostream* os) {
    *os << c.name;
}

class CameraLoss : public CameraReturn, public ::testing::WithParamInterface<LossCase> {};

TEST_P(CameraLoss, TheSameCameraPluggedInAgainStreamsAndCapturesWithoutAClick) {
    if (GetParam().streamEndsFirst) {
        devices->Unplug(desk.device); // nobody watches yet
        // num-buffers=15 stops the stream after 15 buffers, so the pipeline reports the end while
        // the camera is still listed.
        desk.element = "videotestsrc is-live=true num-buffers=15";
        devices->Plug(desk);
    }
    Start();
    EXPECT_TRUE(devices->watched()) << "a camera is chosen";

    if (GetParam().streamEndsFirst) {
        // The loss from the ended stream must show before the unplug, giving the order in which
        // the pipeline speaks first.
        ASSERT_TRUE(Lost()) << "the stream ended";
    }
    devices->Unplug(desk.device);
    ASSERT_TRUE(Lost());
    // The next update still carries the lost flag after Lost saw it.
    EXPECT_TRUE(capture.TakeUpdate().lost);
    ExpectCaptureRaises();

    // Same name and serial as desk, so it counts as the returning camera; its element differs, so
    // the element check below proves the new entry was opened.
    devices->Plug(deskAgain);
    ASSERT_TRUE(Flowing()) << "reconnected by itself";
    EXPECT_EQ(capture.source().element, deskAgain.element) << "opened where it is now";
    EXPECT_TRUE(capture.SaveJpeg("Corvalen.jpg", 100));
    EXPECT_EQ(DecodeJpegFile(dir.File("Corvalen.jpg")).width, 640);
    // Index 0 was the desk camera's when Start chose it, the only camera listed then.
    EXPECT_EQ(capture.deviceIndex(), 0);
}

// Test names end in UnplugReportedFirst or StreamEndsFirst.
INSTANTIATE_TEST_SUITE_P(Order, CameraLoss,
                         ::testing::Values(LossCase{"UnplugReportedFirst", false},
                                           LossCase{"StreamEndsFirst", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraReturn, AnotherCameraArrivingDoesNotTakeTheConnection) {
    Start();
    devices->Unplug(desk.device);
    ASSERT_TRUE(Lost());

    // A camera with another serial arrives while desk is lost; after its news is acted on, the
    // capture stays lost and keeps desk as its source.
    devices->Plug(other);
    ActOnTheNews();
    EXPECT_TRUE(capture.IsLost());
    EXPECT_EQ(capture.source().device, desk.device);
    ExpectCaptureRaises();

    devices->Plug(deskAgain);
    ASSERT_TRUE(Flowing());
    ASSERT_TRUE(capture.SaveJpeg("Corvalen.jpg", 100));
    // other shows a plain red pattern, so a red centre would mean the capture had switched to it.
    EXPECT_FALSE(CentreIsRed(DecodeJpegFile(dir.File("Corvalen.jpg"))))
        << "the picture of the chosen camera";
}

TEST_F(CameraReturn, AHealthyCameraReportedAgainIsLeftAlone) {
    Start();
    // Newest frame's sequence before the repeated news; it must not go back, so frames of the
    // running connection keep arriving.
    const uint64_t sequence = capture.LatestFrame()->sequence;
    devices->Plug(deskAgain); // news of a camera that is already there
    capture.TakeUpdate();
    EXPECT_EQ(capture.source().element, desk.element) << "not reopened";
    ASSERT_NE(capture.LatestFrame(), nullptr);
    EXPECT_GE(capture.LatestFrame()->sequence, sequence) << "the same connection goes on";
}

TEST_F(CameraReturn, TheChosenFormatIsKept) {
    Start();
    // Stays -1 when no mode is 320 wide, and the assertion below then fails the test.
    int small = -1;
    for (size_t i = 0; i < capture.source().modes.size(); ++i)
        if (capture.source().modes[i].width == 320)
            small = static_cast<int>(i);
    ASSERT_GE(small, 0);
    capture.SetMode(small); // the Format dialog
    devices->Unplug(desk.device);
    ASSERT_TRUE(Lost());
    devices->Plug(deskAgain);
    ASSERT_TRUE(Flowing());
    ASSERT_TRUE(capture.SaveJpeg("Corvalen.jpg", 100));
    // 320 shows the returning camera was opened in the mode chosen before the loss.
    EXPECT_EQ(DecodeJpegFile(dir.File("Corvalen.jpg")).width, 320);
}

// What the user did after the camera left holds when it returns.
struct ChoiceCase {
    const char* name;
    // Runs while the camera is gone, before the same camera is plugged in again.
    std::function<void(VideoCapture&)> choose;
    // Runs after the returning camera's news has been acted on.
    std::function<void(VideoCapture&)> check;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class UsersChoice : public CameraReturn, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(UsersChoice, HoldsWhenTheCameraReturns) {
    Start();
    devices->Unplug(desk.device);
    ASSERT_TRUE(Lost());
    GetParam().choose(capture);
    devices->Plug(deskAgain);
    // The news is already in when Plug returns, so one update shows whether the capture overrode
    // the user's choice.
    ActOnTheNews();
    GetParam().check(capture);
}

const ChoiceCase kChoices[] = {
    {"DisconnectedStaysDisconnected", [](VideoCapture& c) { c.DisconnectDevice(); },
     [](VideoCapture& c) {
         EXPECT_FALSE(c.IsConnected());
         EXPECT_THROW(c.SaveJpeg("Corvalen.jpg", 100), ComponentError);
     }},
    {"AnotherDeviceChosenStaysChosen",
     [](VideoCapture& c) {
         // The last source is expected to be the test picture.
         c.ConnectDevice(static_cast<int>(c.Sources().size()) - 1); // the test picture
     },
     [](VideoCapture& c) {
         EXPECT_EQ(c.source().name, "Test picture");
         EXPECT_TRUE(c.SaveJpeg("Corvalen.jpg", 100));
     }},
};

INSTANTIATE_TEST_SUITE_P(Choices, UsersChoice, ::testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

// Which camera is which, across unplugging.
struct KeyCase {
    const char* name;
    std::array<const char*, 4> before; // name, serial, port, node
    std::array<const char*, 4> after;
    // Whether the two sets of details must give equal keys.
    bool same;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class DeviceKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DeviceKey, TellsTheSameCameraFromAnother) {
    const auto& [name, before, after, same] = GetParam();
    const std::string a = VideoDeviceKey(before[0], before[1], before[2], before[3]);
    const std::string b = VideoDeviceKey(after[0], after[1], after[2], after[3]);
    // Only key equality is checked, so the cases hold whatever form the key takes; both keys print
    // on failure.
    EXPECT_EQ(a == b, same) << a << " / " << b;
}

// Two port paths that differ only in the port number.
const char* const kPort1 = "pci-0000:00:14.0-usb-0:1:1.0";
const char* const kPort2 = "pci-0000:00:14.0-usb-0:2:1.0";

// A serial matches across ports and nodes, yet the name still tells apart two nodes of one camera.
// Without a serial the port decides, and without a port the node does.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceKey,
    ::testing::Values(KeyCase{"SerialInAnotherPortAndNode",
                              {"Cam", "Acme_Cam_0042", kPort1, "/dev/video0"},
                              {"Cam", "Acme_Cam_0042", kPort2, "/dev/video2"},
                              true},
                      KeyCase{"AnotherSerialInTheSamePort",
                              {"Cam", "Acme_Cam_0042", kPort1, "/dev/video0"},
                              {"Cam", "Acme_Cam_0043", kPort1, "/dev/video0"},
                              false},
                      KeyCase{"TheInfraredNodeOfTheSameCamera",
                              {"Integrated Camera: RGB", "Acme_0042", kPort1, "/dev/video0"},
                              {"Integrated Camera: IR", "Acme_0042", kPort1, "/dev/video2"},
                              false},
                      KeyCase{"NoSerialSamePortOtherNode",
                              {"Cam", "", kPort1, "/dev/video0"},
                              {"Cam", "", kPort1, "/dev/video4"},
                              true},
                      KeyCase{"NoSerialAnotherPort",
                              {"Cam", "", kPort1, "/dev/video0"},
                              {"Cam", "", kPort2, "/dev/video0"},
                              false},
                      KeyCase{"NothingButTheNode",
                              {"Cam", "", "", "/dev/video0"},
                              {"Cam", "", "", "/dev/video0"},
                              true},
                      KeyCase{"NothingButAnotherNode",
                              {"Cam", "", "", "/dev/video0"},
                              {"Cam", "", "", "/dev/video1"},
                              false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
