/*
 * Test helpers for saved JPEG files. One decodes a file to RGB with libjpeg-turbo and records
 * gtest failures instead of throwing. One cuts the quantisation-table segments out of the header.
 * One checks a decoded picture for the seven colour bars.
 */
#include "VideoTestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <turbojpeg.h>

namespace videotest {

// An empty or unreadable file fails the test and yields a Decoded of size zero with no pixels.
Decoded DecodeJpegFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    Decoded d;
    EXPECT_FALSE(bytes.empty()) << path;
    if (bytes.empty())
        return d;
    tjhandle tj = tjInitDecompress();
    int sub = 0, space = 0;
    if (tjDecompressHeader3(tj, bytes.data(), bytes.size(), &d.width, &d.height, &sub, &space) ==
        0) {
        d.rgb.resize(static_cast<size_t>(d.width) * d.height * 3);
        // A pitch of 0 packs rows at width × 3 bytes, matching the buffer sized just above.
        EXPECT_EQ(tjDecompress2(tj, bytes.data(), bytes.size(), d.rgb.data(), d.width, 0, d.height,
                                TJPF_RGB, 0),
                  0)
            << tjGetErrorStr2(tj);
        // Every decoded file is expected to use 4:2:0 chroma subsampling.
        EXPECT_EQ(sub, TJSAMP_420) << "chroma subsampling";
    } else {
        ADD_FAILURE() << "not a JPEG: " << path << ": " << tjGetErrorStr2(tj);
    }
    tjDestroy(tj);
    return d;
}

std::string QuantisationTables(const std::string& jpeg) {
    std::string tables;
    // The segments after the start-of-image marker, up to the scan.
    for (size_t at = 2; at + 4 <= jpeg.size();) {
        const auto byte = [&](size_t i) { return static_cast<unsigned char>(jpeg[i]); };
        if (byte(at) != 0xFF || byte(at + 1) == 0xDA)
            break;
        // The big-endian length counts itself but not the two marker bytes; bytes 00 43 give 67 +
        // 2 = 69.
        const size_t length = 2 + (byte(at + 2) << 8 | byte(at + 3));
        if (byte(at + 1) == 0xDB)
            tables += jpeg.substr(at, length);
        at += length;
    }
    return tables;
}

void ExpectColourBars(const Decoded& d) {
    for (int i = 0; i < 7; ++i) {
        const Bar& bar = kBars[i];
        // (2i+1)/14 of the width is the middle of bar i of seven: at 640 wide, bar 0 is sampled at
        // x 45 and bar 6 at x 594.
        const unsigned char* p = d.Pixel((2 * i + 1) * d.width / 14, d.height / 3);
        EXPECT_NEAR(p[0], bar.r, 12) << bar.name;
        EXPECT_NEAR(p[1], bar.g, 12) << bar.name;
        EXPECT_NEAR(p[2], bar.b, 12) << bar.name;
    }
}

} // namespace videotest
