// Synchronised playback: the sample index follows the video through the seek slider, on the test
// clock with the headless player.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/log.h"
#include "review/review_fixture.h"

namespace footstation {
namespace {

using test::MakeRecording;

// A recording of 100 samples (last index 99) beside a 10-second video, opened and loaded.
struct PlaybackTest : test::ReviewFixture {
    // The base SetUp must come first: it creates the data and video folders and runs the start-up
    // frame. The left load of sample k is k itself, so the left readout shows directly which
    // sample is on screen, while the right load stays at 1. Open waits until the data are loaded,
    // so the tests can read the panel at once.
    void SetUp() override {
        ReviewFixture::SetUp();
        scene.videoDurationMs = 10000.0f;
        WriteRecording("r.mp4", MakeRecording(100, [](int k) { return static_cast<float>(k); }, [](int) { return 1.0f; }));
        Open("r.mp4", 100);
    }
    Slider& slider() { return scene.seekSlider; }
};

TEST(Round, HalvesGoAwayFromZero) {
    struct Case {
        float value;
        int digits;
        float result;
    };
    // Halves go away from zero at the requested digit: 0.125 with 2 digits is 12.5 hundredths,
    // which becomes 13 and so 0.13. A value too large for an int ends at the int limit, which a
    // float holds as 2147483648, and NaN becomes 0, so neither can turn into a wild sample index.
    // 49.995 is the product that the next test meets at 5.05 s.
    const Case cases[] = {{2.5f, 0, 3.0f},     {-2.5f, 0, -3.0f}, {-2.4f, 0, -2.0f}, {0.125f, 2, 0.13f},
                          {0.0f, 3, 0.0f},     {49.995f + 0.0f, 0, 50.0f},          {1e20f, 0, 2147483647.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0, 0.0f}};
    for (const Case& c : cases) EXPECT_EQ(DataPanel::Round(c.value, c.digits), c.result) << c.value << " " << c.digits;
}

// The index is the played fraction times the last index, rounded: 5050 of 10000 ms is 0.505, and
// 0.505 × 99 = 49.995 gives sample 50. Truncating would give 49.
TEST_F(PlaybackTest, PlayingMapsTheVideoTimeToTheSampleIndex) {
    EXPECT_EQ(scene.player.MediaPath(), StorageLayout::VideoFilePath("r.mp4"));
    EXPECT_FALSE(scene.player.IsPlaying());  // opened without playing
    panel.OnPlayButton();
    scene.player.Seek(5050.0f);
    driver.RunFrames(1, 0.0);  // a frame of no time: the video stays at 5.05 s
    EXPECT_EQ(slider().Value(), 0.505f);
    EXPECT_EQ(panel.currentConfigIndex, 50);
    EXPECT_EQ(scene.timer.GetText(), "50/99");
    EXPECT_EQ(scene.zuoData1Text.GetText(), "50");

    driver.RunFrames(50);  // one more second of video: 6.05 s → 0.605 × 99 = 59.9
    EXPECT_EQ(panel.currentConfigIndex, 60);
    EXPECT_EQ(scene.timer.GetText(), "60/99");
}

TEST_F(PlaybackTest, StepsMoveOneSampleAndStopAtBothEnds) {
    struct Case {
        float slider;
        bool forward;
        float sliderAfter;
        int indexAfter;
    };
    // 100 samples have 99 gaps, so one step is 1/99 of the slider. From 0.5 the index is 49.5,
    // rounded to 50; a step forward gives 50.5 and so 51, a step back 48.5 and so 49. From 0.995 a
    // full step would pass 1.0005 and beyond, so the slider stops at 1.
    const Case cases[] = {
        {0.5f, true, 0.5f + 1.0f / 99.0f, 51},
        {0.5f, false, 0.5f - 1.0f / 99.0f, 49},
        {1.0f, true, 1.0f, 99},
        {0.0f, false, 0.0f, 0},
        {0.995f, true, 1.0f, 99},
    };
    for (const Case& c : cases) {
        slider().SetValue(c.slider);
        // A frame lets the panel take up the new slider position before the step is made from it.
        driver.RunFrames(1);
        // The video is set playing first, so that the checks below show the step itself pausing
        // it.
        panel.OnPlayButton();
        c.forward ? panel.OnNextFrame() : panel.OnPrevFrame();
        EXPECT_FALSE(panel.isPlayVideo);
        EXPECT_FALSE(scene.player.IsPlaying());
        EXPECT_TRUE(scene.playBtn.Visible());
        EXPECT_FALSE(scene.PauseBtn.Visible());
        // The pause and the buttons were checked before this frame because they change within the
        // call; the move of the slider, the index and the video is looked at only after a frame
        // has run.
        driver.RunFrames(1);
        EXPECT_FLOAT_EQ(slider().Value(), c.sliderAfter) << c.slider << (c.forward ? " forward" : " back");
        EXPECT_EQ(panel.currentConfigIndex, c.indexAfter) << c.slider << (c.forward ? " forward" : " back");
        EXPECT_FLOAT_EQ(scene.player.CurrentTimeMs(), c.sliderAfter * 10000.0f);
        driver.RunFrames(1);  // nothing pending any more
        EXPECT_FLOAT_EQ(slider().Value(), c.sliderAfter);
    }
}

// The fixture has already loaded a recording, so this test builds its own loop and scene. With no
// samples there is no gap to size a step by: a step then goes all the way to 1 or back to 0, and
// the index and the last index both stay 0.
TEST_F(PlaybackTest, BeforeAnyRecordingAStepGoesToTheEndAndTheIndexStaysZero) {
    TestFrameDriver fresh;
    HeadlessReviewScene empty(fresh.loop);
    empty.videoDurationMs = 1000.0f;
    fresh.RunFrames(1);
    empty.player.OpenMedia("v.mp4");
    fresh.RunFrames(1);
    empty.panel.OnNextFrame();
    fresh.RunFrames(1);
    EXPECT_EQ(empty.seekSlider.Value(), 1.0f);
    EXPECT_EQ(empty.panel.currentConfigIndex, 0);
    EXPECT_EQ(empty.timer.GetText(), "0/0");
    empty.panel.OnPrevFrame();
    fresh.RunFrames(1);
    EXPECT_EQ(empty.seekSlider.Value(), 0.0f);
}

TEST_F(PlaybackTest, TheFinishRewindsAndPlaysOnFromTheStart) {
    // The capture must stand before Play, or the message of the started event would be missed.
    ScopedLogCapture log;
    panel.OnPlayButton();
    scene.player.Seek(9960.0f);
    // One frame is 20 ms, so the video moves from 9960 to 9980 ms: 0.998 × 99 = 98.8, the last
    // sample, yet still short of the end. The next frame reaches 10000 ms.
    driver.RunFrames(1);
    EXPECT_EQ(panel.currentConfigIndex, 99);
    EXPECT_TRUE(log.sink().Contains("startedEvent开始事件触发"));
    driver.RunFrames(1);  // reaches the end
    EXPECT_TRUE(log.sink().Contains("finishedEvent结束事件触发"));
    // The rewind, the slider and the index are all back at the start within the frame that
    // finished, with no frame showing the old position beside the new time.
    EXPECT_EQ(scene.player.CurrentTimeMs(), 0.0f);
    EXPECT_TRUE(panel.isPlayVideo);
    EXPECT_EQ(slider().Value(), 0.0f);
    EXPECT_EQ(panel.currentConfigIndex, 0);
    EXPECT_EQ(scene.timer.GetText(), "0/99");
    // The picture plays on, and the controls say so.
    driver.RunFrames(5);
    EXPECT_TRUE(scene.player.IsPlaying());
    EXPECT_FLOAT_EQ(scene.player.CurrentTimeMs(), 100.0f);
    EXPECT_TRUE(scene.PauseBtn.Visible() && scene.zanting.Visible());
    EXPECT_FALSE(scene.playBtn.Visible() || scene.bofang.Visible());
}

// No frame runs between Init and the checks: opening has to reset the play state and both pairs of
// controls by itself.
TEST_F(PlaybackTest, OpeningAgainWhilePlayingStartsPaused) {
    panel.OnPlayButton();
    driver.RunFrames(5);
    panel.Init("r.mp4");
    EXPECT_FALSE(panel.isPlayVideo);
    EXPECT_TRUE(scene.playBtn.Visible() && scene.bofang.Visible());
    EXPECT_FALSE(scene.PauseBtn.Visible() || scene.zanting.Visible());
}

// Holding the slider pauses a playing video and letting go resumes it. One that was already paused
// must stay paused after the release, so the panel has to remember which case it was in.
TEST_F(PlaybackTest, HoldingTheSliderPausesAPlayingVideoOnly) {
    panel.OnPlayButton();
    driver.RunFrames(5);
    panel.OnVideoSliderDown();
    EXPECT_FALSE(scene.player.IsPlaying());
    // Dragging while held seeks the video, and the data follow.
    slider().SetValue(0.25f);
    // The seek happens on the frame after the slider moved. 0.25 × 99 = 24.75 gives sample 25.
    driver.RunFrames(1);
    EXPECT_EQ(scene.player.CurrentTimeMs(), 2500.0f);
    EXPECT_EQ(panel.currentConfigIndex, 25);
    panel.OnVideoSliderUp();
    EXPECT_TRUE(scene.player.IsPlaying());

    // Paused on purpose this time, so the release below must not start the video.
    panel.OnPauseButton();
    panel.OnVideoSliderDown();
    panel.OnVideoSliderUp();
    EXPECT_FALSE(scene.player.IsPlaying());
    // Paused, the slider moves the data and seeks.
    slider().SetValue(0.75f);
    driver.RunFrames(1);
    EXPECT_EQ(panel.currentConfigIndex, 74);  // 0.75 × 99 = 74.25
    EXPECT_EQ(scene.player.CurrentTimeMs(), 7500.0f);
}

TEST_F(PlaybackTest, WithoutAPlayableVideoTheDataFollowTheSliderAndTheSteps) {
    // Without a duration the scene has no playable video. It has to be cleared before Init, which
    // opens the recording anew. From here on the slider alone carries the position.
    scene.videoDurationMs.reset();
    panel.Init("r.mp4");
    driver.Advance(1.1);
    EXPECT_EQ(scene.zuoData1Text.GetText(), "0");
    slider().SetValue(0.5f);
    driver.RunFrames(1);
    EXPECT_EQ(panel.currentConfigIndex, 50);
    EXPECT_EQ(scene.zuoData1Text.GetText(), "50");
    panel.OnNextFrame();
    driver.RunFrames(1);
    EXPECT_EQ(panel.currentConfigIndex, 51);
    // A jump by sample number: 99 is the last index, so the slider ends at 1 and the timer reads
    // 99/99.
    panel.GoToSample(99);
    driver.RunFrames(1);
    EXPECT_EQ(scene.timer.GetText(), "99/99");
    // Play has nothing to play: the page stays paused.
    panel.OnPlayButton();
    driver.RunFrames(1);
    EXPECT_FALSE(panel.isPlayVideo);
    EXPECT_TRUE(scene.playBtn.Visible());
}

TEST_F(PlaybackTest, ClosingEmptiesTheReviewAndReopeningShowsItAgain) {
    driver.RunFrames(2);
    // Two frames have put two points on the line, so closing has something to empty.
    ASSERT_EQ(scene.Line(panel.zuopointLine.get()).Points().size(), 2u);
    panel.SetEnabled(false);
    EXPECT_TRUE(panel.zuojiaoCells.empty());
    EXPECT_TRUE(panel.youjiaoCells.empty());
    EXPECT_TRUE(scene.chart.Labels().empty());
    EXPECT_TRUE(scene.chart.Data(DataPanel::kShuangSerieName).empty());
    EXPECT_FALSE(panel.pointLine->ScreenObject()->Visible());
    EXPECT_FALSE(panel.hepointLine->ScreenObject()->Visible());
    EXPECT_TRUE(panel.hepointLine->Points().empty());
    EXPECT_TRUE(panel.pressure1 != nullptr);  // the recording stays loaded
    // Closing dropped the cells, the chart data and the line points but kept the recording, so
    // enabling again needs no new Init and a single frame is enough to bring the line back.
    panel.SetEnabled(true);
    EXPECT_TRUE(panel.hepointLine->ScreenObject()->Visible());
    driver.RunFrames(1);
    EXPECT_EQ(scene.Line(panel.hepointLine.get()).Points().size(), 2u);  // rebuilt from nothing
}

TEST_F(PlaybackTest, DataZoomRangeIsLimitedThenHandedToTheChart) {
    struct Case {
        float start, end;
        bool startLock, endLock, realtime;
        float startAfter, endAfter;
        int refreshes;
    };
    // The limits apply in turn. Both ends are brought into 0..100, so -5 and 120 become 0 and 100.
    // An end below the start is raised to it, so 60 and 40 become 60 and 60. A locked edge ignores
    // the request and keeps the full range on its side. A zoom that is not realtime takes its new
    // range without refreshing the chart.
    const Case cases[] = {
        {-5, 120, false, false, true, 0, 100, 1},
        {60, 40, false, false, true, 60, 60, 1},
        {10, 20, true, false, true, 0, 20, 1},
        {10, 20, false, true, false, 10, 100, 0},
    };
    for (const Case& c : cases) {
        DataZoom zoom;
        zoom.startLock = c.startLock;
        zoom.endLock = c.endLock;
        zoom.realtime = c.realtime;
        // The count runs on across the cases, so each one is judged by its difference.
        const int before = scene.chart.RefreshCount();
        panel.UpdateDataZoomRange(zoom, c.start, c.end);
        EXPECT_EQ(zoom.start, c.startAfter) << c.start << " " << c.end;
        EXPECT_EQ(zoom.end, c.endAfter) << c.start << " " << c.end;
        EXPECT_EQ(scene.chart.RefreshCount() - before, c.refreshes);
    }
    DataZoom zoom;
    // The function gets both ends by reference after the limiting, and what it writes is final: -1
    // arrives as 0 and leaves as 30, 50 leaves as 35.
    zoom.startEndFunction = [](float& start, float& end) {
        EXPECT_EQ(start, 0.0f);  // called with the limited values
        start = 30;
        end = 35;
    };
    panel.UpdateDataZoomRange(zoom, -1, 50);
    EXPECT_EQ(zoom.start, 30.0f);
    EXPECT_EQ(zoom.end, 35.0f);
}

}  // namespace
}  // namespace footstation
