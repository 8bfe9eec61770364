// The video capture on the test clock with the headless webcam and the headless media recorder
// (the MP4 writer itself is tested in tests/media), with the real live measurement listening.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/frame_loop.h"
#include "core/log.h"
#include "platform/media_recorder.h"
#include "platform/webcam.h"
#include "storage/data_file.h"
#include "recordings/my_capture.h"
#include "recordings/utility.h"
#include "support/loopback_live_scene.h"
#include "support/storage_scope.h"

namespace footstation {
namespace {

namespace stdfs = std::filesystem;

// Records the order in which the channels are raised, and what a start handler sees.
struct ChannelLog {
    RecordingSession& session;
    std::vector<std::string> events;
    std::string baseNameAtStart;
    void Start() {
        events.push_back("start");
        baseNameAtStart = session.baseName;
    }
    void Last() { events.push_back("last"); }
    void Stop() { events.push_back("stop"); }
    explicit ChannelLog(RecordingSession& s) : session(s) {
        session.On_Start_Capture.Attach(this, &ChannelLog::Start);
        session.On_Last_Frame.Attach(this, &ChannelLog::Last);
        session.On_Stop_Capture.Attach(this, &ChannelLog::Stop);
    }
    ~ChannelLog() {
        session.On_Start_Capture.Detach(this, &ChannelLog::Start);
        session.On_Last_Frame.Detach(this, &ChannelLog::Last);
        session.On_Stop_Capture.Detach(this, &ChannelLog::Stop);
    }
};

struct MyCaptureFixture : ::testing::Test, test::LoopbackLiveScene {
    test::StorageScope storage;
    HeadlessWebcam webcam;
    HeadlessVideoRecorder media;
    HeadlessText jishi;
    HeadlessRawImage picture;
    MyCapture capture;
    RecordingSession& session = scene.session;
    ChannelLog channels{session};
    std::uint64_t sequence = 0;

    void SetUp() override {
        session.clock = &storage.clock;
        capture.session = &session;
        capture.webcam = &webcam;
        capture.mediaRecorder = &media;
        capture.jishi = &jishi;
        capture.rawImage = &picture;
        Start();
        driver.loop.Add(capture);
    }
    // A save still running writes into this test's data root before it goes.
    void TearDown() override {
        ui.recorder.WaitIdle();
        driver.loop.RemoveAll();
    }

    // The camera delivers one image of 640 × 360.
    void Deliver() {
        auto image = VideoImage::Make(640, 360, PixelFormat::Bgra);
        image->sequence = ++sequence;
        webcam.lastTexture->Publish(image);
    }
    void BringUpWebcam() {
        driver.RunFrames(1);
        ASSERT_NE(webcam.lastTexture, nullptr);
        Deliver();
        driver.RunFrames(2);
        ASSERT_EQ(capture.state, MyCaptureState::Idle);
    }
    // Runs frames until the live measurement has written the data file (off the frame loop).
    void WaitForDataFile() {
        ASSERT_TRUE(test::WaitFor([&] {
            driver.RunFrames(1);
            return ui.recorderState != RecorderState::Saving;
        }));
    }
    // Frames of 1/30 s with a new image in each.
    void Film(int frames) {
        for (int i = 0; i < frames; ++i) {
            Deliver();
            driver.RunFrames(1, 1.0 / 30.0);
        }
    }
};

TEST(MyCaptureTimerText, ShowsTheDateAndTheElapsedTime) {
    const LocalDateTime date{2024, 3, 7, 10, 11, 12, 123};
    struct Case {
        double seconds;
        const char* text;
    };
    for (const Case& c : {Case{0, "Time:2024/3/7-00:00:00"}, Case{59.99, "Time:2024/3/7-00:00:59"},
                          Case{60, "Time:2024/3/7-00:01:00"}, Case{65, "Time:2024/3/7-00:01:05"},
                          Case{3599, "Time:2024/3/7-00:59:59"}, Case{3600, "Time:2024/3/7-01:00:00"},
                          Case{100 * 3600, "Time:2024/3/7-100:00:00"}})
        EXPECT_EQ(MyCapture::TimerText(date, c.seconds), c.text) << c.seconds;
    EXPECT_EQ(MyCapture::TimerText({2024, 12, 31, 23, 59, 59, 999}, 0), "Time:2024/12/31-00:00:00");
}

// A capture with only its timer display, in a loop of its own (no webcam).
struct MyCaptureTimer : ::testing::Test {
    test::StorageScope storage;
    TestFrameDriver driver;
    RecordingSession session;
    MyCapture capture;
    HeadlessText jishi;
    void SetUp() override {
        session.clock = &storage.clock;
        capture.session = &session;
        capture.jishi = &jishi;
        driver.loop.Add(capture);
    }
    void TearDown() override { driver.loop.RemoveAll(); }
};

TEST_F(MyCaptureTimer, AnHourOfFixedStepsReadsOneHourExactly) {
    // Summed as a 32-bit float, 180 000 steps of 0.02 s make 3602.9 s: the text would read
    // 01:00:02 after an hour, and hours more later.
    capture.OnStartCapture();
    driver.RunFrames(3600 * 50 - 1);
    EXPECT_EQ(jishi.GetText(), "Time:2024/3/7-00:59:59");
    driver.RunFrames(1);
    EXPECT_EQ(jishi.GetText(), "Time:2024/3/7-01:00:00");
    EXPECT_EQ(capture.timer, 3600.0f);
}

TEST_F(MyCaptureTimer, ShowsTheTimeFromTheFirstFrameBeforeAnyFixedStep) {
    // A first frame shorter than a fixed step runs no fixed update: the display was empty.
    driver.RunFrames(1, 0.001);
    EXPECT_EQ(jishi.GetText(), "Time:2024/3/7-00:00:00");
}

TEST_F(MyCaptureFixture, WakesTheFoldersAndTheWebcamAndShowsItsPicture) {
    // Under the persistent data folder, and under the data root in use.
    for (const stdfs::path& root : {storage.Persistent(), storage.Root()}) {
        EXPECT_TRUE(stdfs::is_directory(root / "yalidian")) << root;
        EXPECT_TRUE(stdfs::is_directory(root / "video")) << root;
    }
    driver.RunFrames(3);
    ASSERT_NE(webcam.lastTexture, nullptr);
    EXPECT_TRUE(webcam.lastTexture->IsPlaying());
    // No picture until the camera delivered a size other than 16 × 16.
    EXPECT_EQ(picture.texture, nullptr);
    EXPECT_EQ(capture.state, MyCaptureState::NoWebcam);
    Deliver();
    driver.RunFrames(1);
    EXPECT_EQ(picture.texture, webcam.lastTexture);
    EXPECT_EQ(capture.state, MyCaptureState::Idle);
    EXPECT_EQ(jishi.GetText(), "Time:2024/3/7-00:00:00");
}

TEST_F(MyCaptureFixture, WithoutPermissionAStartStoresAClockAndAnnouncesNothing) {
    driver.loop.Remove(capture);
    webcam.granted = false;
    driver.loop.Add(capture);
    driver.RunFrames(3);
    EXPECT_EQ(capture.webCamTexture, nullptr);
    EXPECT_EQ(picture.texture, nullptr);
    const RecordingClock* before = capture.clock.get();
    capture.StartRecording();
    driver.RunFrames(3);
    EXPECT_NE(capture.clock.get(), before);
    EXPECT_NE(capture.clock, nullptr);
    EXPECT_EQ(capture.recorder, nullptr);
    EXPECT_EQ(capture.webCamTextureInput, nullptr);
    EXPECT_TRUE(media.writers.empty());
    EXPECT_TRUE(channels.events.empty());
    EXPECT_FALSE(capture.isJilu);
    EXPECT_FALSE(capture.lastError.empty());
}

TEST_F(MyCaptureFixture, ARecordingRunsFromTheFirstFrameToTheLastAndWritesBothFilesUnderOneName) {
    BringUpWebcam();
    capture.StartRecording();
    ASSERT_EQ(media.writers.size(), 1u);
    const auto& writer = *media.writers.front();
    EXPECT_EQ(writer.settings.width, 640);
    EXPECT_EQ(writer.settings.height, 360);
    EXPECT_EQ(writer.settings.frameRate, 30.0f);
    EXPECT_EQ(writer.settings.bitRate, 5909760);
    EXPECT_EQ(writer.settings.keyFrameInterval, 3.0f);
    EXPECT_EQ(writer.path, (storage.Root() / "video" / session.baseName).generic_string());
    // Nothing is announced before the first frame has gone to the writer.
    EXPECT_TRUE(channels.events.empty());
    EXPECT_EQ(capture.state, MyCaptureState::Starting);
    EXPECT_FALSE(capture.isJilu);
    Film(1);
    ASSERT_EQ(channels.events, std::vector<std::string>{"start"});
    EXPECT_EQ(channels.baseNameAtStart, stdfs::path(writer.path).filename().string());
    EXPECT_TRUE(capture.isJilu);
    Film(65 * 30);  // 65 s
    EXPECT_EQ(writer.frames.size(), 65u * 30u + 1u);
    EXPECT_EQ(jishi.GetText(), "Time:2024/3/7-00:01:05");
    // Stamps from the loop's clock, rising by a frame.
    for (std::size_t i = 1; i < writer.frames.size(); ++i)
        EXPECT_EQ(writer.frames[i].timestampNs - writer.frames[i - 1].timestampNs, 33333333) << i;

    const std::size_t samples = ui.zuojiaoWeighingScaleList.size();
    capture.StopRecording();
    // The feed stops at the command and the last frame is announced at once; the timer keeps
    // running until the file is complete.
    EXPECT_EQ(channels.events, (std::vector<std::string>{"start", "last"}));
    EXPECT_TRUE(capture.isJilu);
    EXPECT_EQ(capture.state, MyCaptureState::Finishing);
    Deliver();
    driver.RunFrames(1, 1.0 / 30.0);
    EXPECT_EQ(writer.frames.size(), 65u * 30u + 1u);
    driver.RunFrames(1, 1.0 / 30.0);
    EXPECT_EQ(channels.events, (std::vector<std::string>{"start", "last", "stop"}));
    EXPECT_FALSE(capture.isJilu);
    EXPECT_EQ(capture.timer, 0.0f);
    EXPECT_EQ(capture.state, MyCaptureState::Idle);
    EXPECT_EQ(capture.lastVideoPath, writer.path);
    EXPECT_TRUE(capture.lastError.empty());
    EXPECT_EQ(writer.finishCalls, 1);

    // The data file beside it, under the same base name, holding the capture's samples.
    WaitForDataFile();
    const RecordingRead read = ReadDataFile(storage.Root() / "yalidian" / (channels.baseNameAtStart + ".txt"));
    ASSERT_TRUE(read.zuoList.has_value());
    EXPECT_GE(read.zuoList->size(), samples);
    EXPECT_NEAR(static_cast<double>(read.zuoList->size()), 65.0 * 50.0, 8.0);
}

TEST_F(MyCaptureFixture, StartAndStopOutsideTheirStatesAreIgnored) {
    BringUpWebcam();
    capture.StopRecording();  // idle
    driver.RunFrames(2);
    EXPECT_TRUE(channels.events.empty());
    capture.StartRecording();
    Film(3);
    capture.StartRecording();  // recording already
    EXPECT_EQ(media.writers.size(), 1u);
    capture.StopRecording();
    capture.StopRecording();  // finishing already
    driver.RunFrames(3);
    EXPECT_EQ(channels.events, (std::vector<std::string>{"start", "last", "stop"}));
    EXPECT_EQ(media.writers.front()->finishCalls, 1);
}

TEST_F(MyCaptureFixture, AStopBeforeTheFirstFrameStillPairsTheDataWithTheVideo) {
    BringUpWebcam();
    capture.StartRecording();
    capture.StopRecording();
    driver.RunFrames(2);
    EXPECT_EQ(channels.events, (std::vector<std::string>{"start", "last", "stop"}));
    WaitForDataFile();
    EXPECT_TRUE(stdfs::exists(storage.Root() / "yalidian" / (session.baseName + ".txt")));
    EXPECT_EQ(capture.state, MyCaptureState::Idle);
}

TEST_F(MyCaptureFixture, AWriterThatFailsToFinishStillEndsTheRecordingAndKeepsTheData) {
    BringUpWebcam();
    media.failWith = VideoError{VideoErrorKind::DiskFull, "no space left on the device"};
    capture.StartRecording();
    Film(30);
    capture.StopRecording();
    driver.RunFrames(2);
    EXPECT_EQ(channels.events, (std::vector<std::string>{"start", "last", "stop"}));
    EXPECT_FALSE(capture.isJilu);
    EXPECT_EQ(capture.timer, 0.0f);
    EXPECT_EQ(capture.state, MyCaptureState::Idle);
    EXPECT_NE(capture.lastError.find("no space left"), std::string::npos) << capture.lastError;
    WaitForDataFile();
    const RecordingRead read = ReadDataFile(storage.Root() / "yalidian" / (session.baseName + ".txt"));
    ASSERT_TRUE(read.zuoList.has_value());
    EXPECT_GE(read.zuoList->size(), 45u);
    // And the next recording can start.
    media.failWith.reset();
    capture.StartRecording();
    EXPECT_EQ(capture.state, MyCaptureState::Starting);
    EXPECT_TRUE(capture.lastError.empty());
}

TEST_F(MyCaptureFixture, AVideoThatStopsGrowingIsShownWhileTheDataGoOn) {
    // A full disk during the recording: the writer fails after ten frames.
    BringUpWebcam();
    media.failWith = VideoError{VideoErrorKind::DiskFull, "no space left on the device"};
    media.failAfterFrames = 10;
    capture.StartRecording();
    Film(30);
    EXPECT_EQ(capture.state, MyCaptureState::Recording);
    EXPECT_NE(capture.lastError.find("the video stopped growing"), std::string::npos) << capture.lastError;
    EXPECT_NE(capture.lastError.find("(10 frames): no space left on the device"), std::string::npos) << capture.lastError;
    EXPECT_NE(capture.lastError.find("the data are still recorded"), std::string::npos) << capture.lastError;
    capture.StopRecording();
    driver.RunFrames(2);
    EXPECT_NE(capture.lastError.find("the video stopped growing"), std::string::npos) << capture.lastError;
    WaitForDataFile();
    EXPECT_GE(ReadDataFile(storage.Root() / "yalidian" / (session.baseName + ".txt")).zuoList->size(), 45u);
}

TEST_F(MyCaptureFixture, ARecordingStopsByItselfAtItsLongestLength) {
    // A short longest length for the test; the station's is the day a data file may hold.
    EXPECT_EQ(capture.maxRecordingSeconds, 24.0 * 3600.0);
    EXPECT_EQ(static_cast<double>(ui.maxSamples), capture.maxRecordingSeconds * 50.0);
    capture.maxRecordingSeconds = 1.0;
    BringUpWebcam();
    capture.StartRecording();
    Film(45);
    EXPECT_EQ(channels.events, (std::vector<std::string>{"start", "last", "stop"}));
    // Said as what it is, not as a failure: the video and the data file are saved.
    EXPECT_NE(capture.notice.find("reached its longest length, 00:00:01, and was stopped"), std::string::npos)
        << capture.notice;
    EXPECT_EQ(capture.lastError, "");
    WaitForDataFile();
    const std::size_t samples = ReadDataFile(storage.Root() / "yalidian" / (session.baseName + ".txt")).zuoList->size();
    EXPECT_GE(samples, 49u);
    EXPECT_LE(samples, 51u);
}

TEST_F(MyCaptureFixture, ACaptureTakesNoMoreSamplesThanADataFileMayHold) {
    ui.maxSamples = 20;
    ScopedLogCapture log;
    BringUpWebcam();
    capture.StartRecording();
    Film(60);  // two seconds: a hundred steps
    capture.StopRecording();
    driver.RunFrames(2);
    WaitForDataFile();
    EXPECT_EQ(ReadDataFile(storage.Root() / "yalidian" / (session.baseName + ".txt")).zuoList->size(), 20u);
    EXPECT_TRUE(log.sink().Contains("holds 20 samples, the most a data file may hold"));
}

TEST_F(MyCaptureFixture, AWriterThatCannotStartAnnouncesNothing) {
    BringUpWebcam();
    media.failCreateWith = VideoError{VideoErrorKind::EncoderMissing, "no H.264 encoder"};
    capture.StartRecording();
    Film(5);
    EXPECT_TRUE(channels.events.empty());
    EXPECT_EQ(capture.state, MyCaptureState::Idle);
    EXPECT_EQ(capture.lastError, "no H.264 encoder");
}

}  // namespace
}  // namespace footstation
