// The video capture with the real MP4 writer, the test-pattern camera and the real live
// measurement, on the test clock: the recording's video and data line up, and a writer that fails
// at the finish loses no data.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/frame_loop.h"
#include "media/mp4_reader.h"
#include "media/mp4_writer.h"
#include "sim/test_pattern_camera.h"
#include "sim/time_code.h"
#include "core/recording_session.h"
#include "storage/data_file.h"
#include "recordings/my_capture.h"
#include "support/loopback_live_scene.h"
#include "support/storage_scope.h"

namespace footstation {
namespace {

namespace stdfs = std::filesystem;

// How many samples the capture had taken when the last frame went to the writer: what the data
// file holds when the capture ends its samples there (samples taken while the writer finishes
// have no video).
struct LastFrameProbe {
    RecordingSession& session;
    std::uint32_t samples = 0;
    void OnLastFrame() { samples = session.samplesTaken.load(); }
    explicit LastFrameProbe(RecordingSession& s) : session(s) { session.On_Last_Frame.Attach(this, &LastFrameProbe::OnLastFrame); }
    ~LastFrameProbe() { session.On_Last_Frame.Detach(this, &LastFrameProbe::OnLastFrame); }
};

struct VideoCaptureFixture : ::testing::Test, test::LoopbackLiveScene {
    LastFrameProbe lastFrame{scene.session};
    test::StorageScope storage;
    TestPatternWebcam webcam;
    Mp4VideoRecorder media;
    MyCapture capture;
    std::int64_t frameNumber = 0;

    void SetUp() override {
        webcam.ownThread = false;  // frames on the test clock, made below
        scene.session.clock = &storage.clock;
        webcam.session = &scene.session;
        capture.session = &scene.session;
        capture.webcam = &webcam;
        capture.mediaRecorder = &media;
        capture.webCamWidth = 320;
        capture.webCamHeigh = 180;
        Start();
        driver.loop.Add(capture);
        Run(3);
        ASSERT_EQ(capture.state, MyCaptureState::Idle);
    }
    void TearDown() override { driver.loop.RemoveAll(); }

    // Displayed frames of 1/60 s; the camera makes a picture every other one (30 a second), and
    // the test waits for the encoder whenever it lags (a test runs faster than a camera).
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            if (frameNumber++ % 2 == 0 && webcam.lastTexture) webcam.lastTexture->MakeFrame();
            driver.RunFrames(1, 1.0 / 60.0);
            if (auto* w = dynamic_cast<Mp4Writer*>(capture.recorder.get())) {
                ASSERT_TRUE(test::WaitFor([&] { return w->FramesCommitted() - w->FramesEncoded() < 10 || w->Error(); }));
            }
        }
    }
    // Until the video is finished and the live measurement has written the data file.
    void RunUntilIdle() {
        ASSERT_TRUE(test::WaitFor([&] {
            Run(1);
            return capture.state == MyCaptureState::Idle && ui.recorderState != RecorderState::Saving;
        }));
    }
};

TEST_F(VideoCaptureFixture, EveryFrameShowsTheSampleTakenWhenItWasFilmed) {
    capture.StartRecording();
    Run(60 * 60);  // one minute
    capture.StopRecording();
    RunUntilIdle();
    ASSERT_TRUE(capture.lastError.empty()) << capture.lastError;
    const std::string video = capture.lastVideoPath;
    const RecordingRead read = ReadDataFile(storage.Root() / "yalidian" / (stdfs::path(video).filename().string() + ".txt"));
    ASSERT_TRUE(read.zuoList);
    // The data end with the last frame: no sample taken while the writer finished.
    ASSERT_EQ(read.zuoList->size(), lastFrame.samples);
    const double lastIndex = static_cast<double>(lastFrame.samples) - 1.0;
    std::string error;
    const auto info = ReadVideoFileInfo(video, error);
    ASSERT_TRUE(info) << error;
    EXPECT_NEAR(info->durationSeconds, 60.0, 0.1);
    EXPECT_NEAR(lastIndex, 60.0 * 50.0, 3.0);
    EXPECT_EQ(capture.recorder->FramesDropped(), 0u);

    // The review shows, at a frame's time t, sample round(last index × t / duration). The frame's
    // time code says how many samples had been taken when it was made: the sample taken then is
    // that count less one, or the next one about to be taken.
    int frames = 0;
    double worst = 0.0;
    ASSERT_TRUE(DecodeVideoFile(video, [&](const DecodedFrame& f) {
        const double shown = std::clamp(std::round(lastIndex * f.timeSeconds / info->durationSeconds), 0.0, lastIndex);
        const double taken = TimeCode::Read(f.luma, f.lumaStride, f.width, f.height);
        const double off = shown < taken - 1.0 ? taken - 1.0 - shown : (shown > taken ? shown - taken : 0.0);
        worst = std::max(worst, off);
        ++frames;
    }, error)) << error;
    EXPECT_EQ(frames, info->frames);
    EXPECT_LE(worst, 1.0) << "samples";
    std::printf("worst alignment over %d frames: %.0f samples\n", frames, worst);
}

TEST_F(VideoCaptureFixture, AVideoFolderRemovedWhileRecordingStillWritesTheDataFile) {
    capture.StartRecording();
    Run(60);
    stdfs::remove_all(storage.Root() / "video");
    Run(60);
    capture.StopRecording();
    RunUntilIdle();
    EXPECT_FALSE(capture.isJilu);
    EXPECT_NE(capture.lastError.find("removed"), std::string::npos) << capture.lastError;
    EXPECT_TRUE(capture.lastVideoPath.empty());
    const RecordingRead read = ReadDataFile(storage.Root() / "yalidian" / (scene.session.baseName + ".txt"));
    ASSERT_TRUE(read.zuoList);
    EXPECT_NEAR(static_cast<double>(lastFrame.samples), 2.0 * 50.0, 3.0);
    EXPECT_EQ(read.zuoList->size(), lastFrame.samples);
}

}  // namespace
}  // namespace footstation
