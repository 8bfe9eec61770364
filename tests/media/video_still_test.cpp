// The paused picture's reader: a numbered video (each frame's number in its time-code strip)
// written by the station's writer, and the picture at a table of times read back in an order that
// takes every path: the first request, decoding on, the same frame again, a seek back, a seek far
// ahead, and times before the first and after the last frame.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/video_still.h"
#include "sim/time_code.h"
#include "support/coded_video.h"
#include "support/test_support.h"

namespace footstation {
namespace {

// The number in a picture's time-code strip (its red channel: the strip is black and white).
int NumberOf(const StillPicture& p) {
    std::vector<std::uint8_t> luma(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
    for (std::size_t i = 0; i < luma.size(); ++i) luma[i] = p.rgba[4 * i];
    return static_cast<int>(TimeCode::Read(luma.data(), p.width, p.width, p.height));
}

TEST(VideoStillReader, ShowsTheFrameStandingAtEachTimeWhicheverWayItGetsThere) {
    test::TempDir dir;
    const std::string path = (dir.path() / "numbered.mp4").string();
    test::CodedVideo video;
    std::string error;
    ASSERT_TRUE(video.Write(path, 8, error)) << error;
    VideoStillReader reader;
    ASSERT_TRUE(reader.Open(path, error)) << error;
    const double frameMs = 1000.0 / test::CodedVideo::kFrameRate;
    const double times[] = {
        2000.0,                  // the first request: from the key frame before it
        2000.0 + frameMs / 2,    // the same frame again
        2020.0, 2060.0, 2500.0,  // on from there
        1500.0,                  // back
        7100.0,                  // far ahead, past a key frame
        3000.0 - 1.0,            // just before a key frame
        3000.0,                  // on it
        -50.0,                   // before the first frame: the first
        60000.0,                 // after the last: the last
        0.0,
    };
    for (double ms : times) {
        const auto picture = reader.PictureAt(ms / 1000.0, error);
        ASSERT_TRUE(picture) << ms << " ms: " << error;
        EXPECT_EQ(NumberOf(*picture), video.FrameAt(ms)) << ms << " ms";
        EXPECT_EQ(picture->width, test::CodedVideo::kWidth);
        EXPECT_NEAR(picture->timeSeconds * 1000.0, video.FrameAt(ms) * frameMs, 1.0) << ms << " ms";
    }
}

TEST(VideoStillReader, RefusesWhatIsNoVideo) {
    test::TempDir dir;
    const std::filesystem::path path = dir.path() / "not.mp4";
    std::ofstream(path, std::ios::binary) << std::string(4096, 'x');
    VideoStillReader reader;
    std::string error;
    EXPECT_FALSE(reader.Open(path.string(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(reader.PictureAt(1.0, error));
}

}  // namespace
}  // namespace footstation
