#pragma once

#include "components/video/VideoFrame.h"
#include "components/video/VideoSource.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace videotest {

// Polls until `done` holds or a minute passes (a busy machine may take its
// time to start a pipeline); returns whether it held.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The test picture with a different source element, for sources that never
// deliver, stop after a few frames, or do not exist.
inline VideoSource SourceWith(std::string name, std::string element) {
    VideoSource s = TestPictureSource();
    s.name = std::move(name);
    s.element = std::move(element);
    return s;
}

// Two pictures a second, each moved against the one before, so that a saved
// picture tells which frame it was.
inline VideoSource SlowMovingSource() {
    return SourceWith("slow",
                      "videotestsrc is-live=true horizontal-speed=8 ! identity sleep-time=500000");
}

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* Pixel(int x, int y) const { return &rgb[(y * width + x) * 3]; }
};

Decoded DecodeJpegFile(const std::string& path); // fails the test on error

// The quantisation tables of a JPEG file (its DQT segments, whole), which the
// quality it was written at decides; empty when there are none.
std::string QuantisationTables(const std::string& jpeg);

// The colour bars of the test picture (100 % SMPTE bars), left to right. In
// full range they span 0 to 255; limited range would give 16 to 235.
struct Bar {
    const char* name;
    int r, g, b;
};
inline const Bar kBars[] = {
    {"white", 255, 255, 255}, {"yellow", 255, 255, 0}, {"cyan", 0, 255, 255}, {"green", 0, 255, 0},
    {"magenta", 255, 0, 255}, {"red", 255, 0, 0},      {"blue", 0, 0, 255}};

// Checks that the decoded picture shows the colour bars within ±12.
void ExpectColourBars(const Decoded& d);

// Whether the centre of the decoded picture is plain red.
inline bool CentreIsRed(const Decoded& d) {
    const unsigned char* p = d.Pixel(d.width / 2, d.height / 2);
    return p[0] > 200 && p[1] < 60 && p[2] < 60;
}

} // namespace videotest
