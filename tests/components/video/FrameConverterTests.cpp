// Both conversions give the test picture's colours, in every format and set
// of colours a camera may send: libyuv's for the usual ones, GStreamer's for
// the rest and for captures.
#include "VideoTestSupport.h"
#include "components/video/FrameConverter.h"
#include "components/video/VideoSource.h"

#include <gmock/gmock.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

using namespace videotest;

namespace {

// One parameter of ConvertedColours: a name for the test and the caps of the frame a camera is
// imitated sending.
struct FormatCase {
    const char* name;
    const char* caps; // what the camera sends
};

// Lets gtest print a case by its name rather than the bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

// One raw frame of the colour bars in `caps`, converted properly from RGB so
// that its colours are what its caps say.
std::optional<VideoFrame> BarsIn(const std::string& caps) {
    EnsureGStreamer();
    // Draws 320 by 240 SMPTE bars in RGB and lets videoconvert produce the requested format and
    // colorimetry, so the bytes agree with what the caps declare.
    const std::string description =
        "videotestsrc num-buffers=1 pattern=smpte ! "
        "video/x-raw,format=RGB,width=320,height=240 ! videoconvert ! " +
        caps + " ! appsink name=sink";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    EXPECT_EQ(error, nullptr) << (error ? error->message : "");
    // A caps string that does not parse fails the current test through the EXPECT_EQ above and
    // yields no frame.
    if (error) {
        g_clear_error(&error);
        return std::nullopt;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // Waits at most five seconds; with no sample the frame stays empty and the caller's
    // ASSERT_TRUE fails.
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 5 * GST_SECOND);
    std::optional<VideoFrame> frame;
    if (sample) {
        frame = RawFrame(sample);
        gst_sample_unref(sample);
    }
    // The pipeline is stopped before its references are dropped.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return frame;
}

void ExpectBarsInFrame(const VideoFrame& f) {
    ASSERT_TRUE(f.HasPicture());
    EXPECT_EQ(f.raw, nullptr);
    for (int i = 0; i < 7; ++i) {
        // Samples the middle of each of the seven bars on row height/3. Bar i is width/7 wide, so
        // its centre is (2i+1)*width/14: for width 320 that is x = 22 for the first bar and 297
        // for the last. Each pixel is 4 bytes in B, G, R, X order, hence the index 2 for red
        // below.
        const uint8_t* p = f.pixels + static_cast<size_t>(f.height / 3) * f.stride +
                           ((2 * i + 1) * f.width / 14) * 4;
        EXPECT_NEAR(p[2], kBars[i].r, 12) << kBars[i].name;
        EXPECT_NEAR(p[1], kBars[i].g, 12) << kBars[i].name;
        EXPECT_NEAR(p[0], kBars[i].b, 12) << kBars[i].name;
    }
}

class ConvertedColours : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ConvertedColours, BothConversionsGiveTheColourBars) {
    const std::optional<VideoFrame> raw = BarsIn(GetParam().caps);
    ASSERT_TRUE(raw);
    // The sample arrives as raw data with no BGRX pixels yet, so a real conversion is exercised.
    ASSERT_FALSE(raw->HasPicture());
    for (auto fidelity : {FrameConverter::Fidelity::Exact, FrameConverter::Fidelity::Fast}) {
        SCOPED_TRACE(fidelity == FrameConverter::Fidelity::Exact ? "exact" : "fast");
        // A new converter for each fidelity, so conversions() counts only this one ToBgrx call.
        FrameConverter converter(fidelity);
        const std::optional<VideoFrame> picture = converter.ToBgrx(*raw);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, 320);
        EXPECT_EQ(picture->height, 240);
        ExpectBarsInFrame(*picture);
        EXPECT_EQ(converter.conversions(), 1u);
    }
}

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(
    Formats, ConvertedColours,
    ::testing::Values(FormatCase{"Yuy2", "video/x-raw,format=YUY2,colorimetry=bt601"},
                      FormatCase{"Uyvy", "video/x-raw,format=UYVY,colorimetry=bt601"},
                      FormatCase{"I420", "video/x-raw,format=I420,colorimetry=bt601"},
                      FormatCase{"I420Bt709", "video/x-raw,format=I420,colorimetry=bt709"},
                      FormatCase{"I420FullRange", "video/x-raw,format=I420,colorimetry=1:4:0:0"},
                      FormatCase{"Yv12", "video/x-raw,format=YV12,colorimetry=bt601"},
                      FormatCase{"Y42b", "video/x-raw,format=Y42B,colorimetry=bt601"},
                      FormatCase{"Nv12", "video/x-raw,format=NV12,colorimetry=bt601"},
                      FormatCase{"Nv12Bt709", "video/x-raw,format=NV12,colorimetry=bt709"},
                      FormatCase{"Nv21", "video/x-raw,format=NV21,colorimetry=bt601"},
                      FormatCase{"Yuy2Bt709", "video/x-raw,format=YUY2,colorimetry=bt709"},
                      FormatCase{"Y444", "video/x-raw,format=Y444,colorimetry=bt601"},
                      FormatCase{"Bgr", "video/x-raw,format=BGR"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameConverter, AFrameOfPixelsAloneIsItsOwnPicture) {
    FrameConverter converter(FrameConverter::Fidelity::Exact);
    // 2 by 1 pixels at 4 bytes each take 8 bytes; a frame that already has pixels is handed back
    // as it is and not counted as a conversion.
    const VideoFrame pixels = VideoFrame::FromPixels(2, 1, std::vector<uint8_t>(8, 7));
    const std::optional<VideoFrame> same = converter.ToBgrx(pixels);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->pixels, pixels.pixels);
    EXPECT_EQ(converter.conversions(), 0u);
    // A default VideoFrame has neither pixels nor raw data, so ToBgrx returns nothing.
    EXPECT_FALSE(converter.ToBgrx(VideoFrame{})) << "nothing to convert";
}

} // namespace
