// The headless video player on the test clock.

#include "platform/video_player.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/frame_loop.h"

namespace footstation {
namespace {

TEST(HeadlessVideoPlayer, PlaysOnTheFrameClockAndStopsAtTheEnd) {
    TestFrameDriver driver;
    // Takes the place of reading a real file: it gives the duration in milliseconds, or nothing
    // for a file that cannot be opened.
    HeadlessVideoPlayer player([](const std::filesystem::path& p) -> std::optional<float> {
        if (p == "ok.mp4") return 100.0f;
        return std::nullopt;
    });
    std::vector<MediaPlayerEvent> events;
    player.events = [&](VideoPlayer&, MediaPlayerEvent e, int) { events.push_back(e); };
    driver.loop.Add(player);

    EXPECT_FALSE(player.OpenMedia("missing.mp4"));
    EXPECT_FALSE(player.HasMediaInfo());
    player.Play();
    EXPECT_FALSE(player.IsPlaying());

    ASSERT_TRUE(player.OpenMedia("ok.mp4"));
    EXPECT_FALSE(player.IsPlaying());  // opened paused
    EXPECT_EQ(player.DurationMs(), 100.0f);
    player.Play();
    // Two frames of the driver's default length move the video 40 ms, so one frame is 20 ms.
    driver.RunFrames(2);
    EXPECT_EQ(player.CurrentTimeMs(), 40.0f);
    player.Pause();
    driver.RunFrames(2);
    EXPECT_EQ(player.CurrentTimeMs(), 40.0f);
    player.Seek(500);
    EXPECT_EQ(player.CurrentTimeMs(), 100.0f);  // within the video
    player.Rewind();
    player.Play();
    // Six frames would reach 120 ms; the time is held at the duration of 100 and playing ends by
    // itself.
    driver.RunFrames(6);
    EXPECT_EQ(player.CurrentTimeMs(), 100.0f);
    EXPECT_FALSE(player.IsPlaying());
    // One Started for each Play that took effect. The Play without media, the pause, the seek and
    // the rewind raise no event.
    const std::vector<MediaPlayerEvent> expected{MediaPlayerEvent::Started, MediaPlayerEvent::Started,
                                                 MediaPlayerEvent::FinishedPlaying};
    EXPECT_EQ(events, expected);
}

}  // namespace
}  // namespace footstation
