// Video frames carry the time they were filmed: the camera's own time put on the station's clock,
// the test pattern's time of making, and the recorder stamps each frame with it however late the
// frame loop takes it.

#include <gtest/gtest.h>

#include "core/frame_loop.h"
#include "platform/media_recorder.h"
#include "platform/webcam.h"
#include "sim/test_pattern_camera.h"

namespace footstation {
namespace {

constexpr std::int64_t kMs = 1'000'000;

TEST(CameraTimeMapper, TakesTheFastestDelayOfTheWindowAndFollowsADriftingClock) {
    CameraTimeMapper mapper(2000 * kMs);
    // A camera whose time line starts at 5 s, frames 33 ms apart arriving 40–55 ms after filming
    // (station clock at 100 s when the camera's reads 5 s).
    const std::int64_t delays[] = {50, 40, 55, 45, 41, 52};
    for (int i = 0; i < 6; ++i) {
        const std::int64_t camera = 5000 * kMs + i * 33 * kMs;
        const std::int64_t filmed = 100'000 * kMs + i * 33 * kMs;
        const std::int64_t mapped = mapper.Map(camera, filmed + delays[i] * kMs);
        // Never after its arrival; from the 40 ms frame on, each frame 40 ms after its filming.
        EXPECT_EQ(mapped, filmed + (i == 0 ? 50 : 40) * kMs) << "frame " << i;
    }
    // The camera's clock runs 0.1 % slow from here on: the mapping follows, off by at most the
    // drift over one window (2 ms).
    std::int64_t mapped = 0, filmed = 0;
    for (int i = 6; i < 6 + 300; ++i) {
        filmed = 100'000 * kMs + i * 33 * kMs;
        const std::int64_t camera = 5000 * kMs + 198 * kMs + (i - 6) * 33 * kMs * 999 / 1000;
        mapped = mapper.Map(camera, filmed + 40 * kMs);
    }
    EXPECT_NEAR(static_cast<double>(mapped - filmed), 40.0 * kMs, 2.5 * kMs);
}

TEST(WebCamTextureInput, StampsEachFrameWithTheTimeItWasFilmed) {
    TestFrameDriver driver;
    HeadlessVideoRecorder recorder;
    std::unique_ptr<VideoWriter> writer = recorder.MakeMp4Writer({}, "video.mp4");
    driver.clock.Advance(10.0);
    const RecordingClock clock(driver.clock);
    // The test pattern stamps its frames on the clock it is given, as it makes them.
    TestPatternTexture camera(64, 32, 30, false, nullptr, &driver.clock);
    camera.Play();
    WebCamTextureInput input(*writer, clock, camera);
    driver.loop.Add(input);

    camera.MakeFrame();  // filmed at the recording's start
    driver.RunFrames(1, 0.1);
    driver.clock.Advance(0.01);
    camera.MakeFrame();  // filmed at 0.11 s, taken by a frame loop that stalled until 0.7 s
    driver.RunFrames(1, 0.59);
    // A camera that does not say when it filmed: the time the image reached the recorder.
    auto unstamped = VideoImage::Make(64, 32, PixelFormat::Bgra);
    unstamped->sequence = 99;
    HeadlessWebCamTexture headless;
    headless.Publish(unstamped);
    WebCamTextureInput late(*writer, clock, headless);
    driver.loop.Add(late);
    driver.RunFrames(1, 0.05);

    const auto& frames = recorder.writers.at(0)->frames;
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].timestampNs, 0);
    EXPECT_EQ(frames[1].timestampNs, 110 * kMs);
    EXPECT_EQ(frames[2].timestampNs, 750 * kMs);
    driver.loop.RemoveAll();
}

}  // namespace
}  // namespace footstation
