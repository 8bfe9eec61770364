/*
 * Runs the animated JPG recording frame by frame with writing kept in memory, and checks when it
 * starts, which frames it keeps and what follows when the writer ends. JpgScene links the
 * recording to a test clock, a camera, an opener and a recorder that hands out MemoryWriter
 * objects and keeps them for inspection. A test stops the recording, chooses the outcome with
 * Complete and must then run one more frame, since the outcome only arrives on the frame loop. The
 * URL argument and the button are tested on their own.
 */
#include "recordings/jpg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/frame_loop.h"
#include "core/log.h"
#include "recordings/jpg_button.h"
#include "recordings/utility.h"
#include "support/storage_scope.h"

namespace footstation {
namespace {

// A writer that keeps what it is given in memory; its finish completes when the test says so,
// on the frame loop, with the outcome the test chose.
class MemoryWriter final : public ImageSequenceWriter {
public:
    // The loop is held by reference and must outlive the writer; in JpgScene the driver is
    // declared before the recorder for that reason to hold.
    MemoryWriter(FrameLoop& loop, std::string path) : loop_(loop), path_(std::move(path)) {}
    const std::string& Path() const override { return path_; }
    bool AddImage(CameraImage image, std::int64_t timestampNs) override {
        images.push_back(std::move(image));
        // Images and stamps grow together, so the same index in both belongs to one frame.
        stamps.push_back(timestampNs);
        return true;
    }
    AsyncResult<WriterOutcome> Finish() override {
        ++finishCalls;
        // The caller's copy and the member share one state, so Complete can settle it later
        // through the member.
        return result;
    }
    // Completes the finish at the next frame.
    void Complete(WriterOutcome outcome) {
        // Filled in here, so a test can pass an outcome without a path.
        outcome.path = path_;
        // Posted, not completed on the spot, so the recording hears of it within a frame. The
        // lambda holds copies and does not need the writer to be alive by then.
        loop_.Post([r = result, outcome] { r.Complete(outcome); });
    }

    std::vector<CameraImage> images;
    std::vector<std::int64_t> stamps;
    int finishCalls = 0;
    AsyncResult<WriterOutcome> result;

private:
    FrameLoop& loop_;
    std::string path_;
};

class MemoryRecorder final : public MediaRecorder {
public:
    std::shared_ptr<ImageSequenceWriter> CreateJpegSequenceWriter(FrameLoop& loop, std::string path, int width,
                                                                  int height) override {
        sizes.emplace_back(width, height);
        writers.push_back(std::make_shared<MemoryWriter>(loop, std::move(path)));
        return writers.back();
    }
    // Shared ownership keeps a writer readable here after the recording has let go of it.
    std::vector<std::shared_ptr<MemoryWriter>> writers;
    std::vector<std::pair<int, int>> sizes;
};

// jpg is declared last because it holds pointers to the members above it; it is destroyed before
// them.
struct JpgScene {
    JpgScene() {
        session.clock = &storage.clock;
        jpg.session = &session;
        jpg.cam = &camera;
        jpg.mediaRecorder = &recorder;
        jpg.urlOpener = &opener;
        driver.loop.Add(jpg);
        driver.RunFrames(1);  // start-up
    }
    // Takes jpg off the loop while both still exist; jpg is destroyed before the driver and would
    // otherwise stay listed there.
    ~JpgScene() { driver.loop.RemoveAll(); }
    // Frames of a display refreshing 60 times a second.
    void Frames(int n) { driver.RunFrames(n, 1.0 / 60.0); }

    test::StorageScope storage;
    RecordingSession session;  // shared with the video capture in the station's scene
    ScopedLogCapture log;
    TestFrameDriver driver;
    TestPatternSceneCamera camera;
    MemoryRecorder recorder;
    HeadlessUrlOpener opener;
    JPG jpg;
};

TEST(JPG, ASecondStartWhileRecordingDoesNothing) {
    JpgScene s;
    s.session.baseName = "recording_2024_03_07_10_11_11_000.mp4";  // a video recording runs
    s.jpg.StartRecording();
    // The base name carries the time to the millisecond, so a second start that got through would
    // change it from the one expected below.
    s.storage.clock.AdvanceMs(5);
    s.jpg.StartRecording();

    EXPECT_TRUE(s.jpg.isPhoto);
    ASSERT_EQ(s.recorder.writers.size(), 1u);
    EXPECT_EQ(s.recorder.sizes[0], std::make_pair(640, 480));
    EXPECT_EQ(s.log.sink().CountContaining(" StartRecording "), 1u);
    // The animated JPG's name, without an extension, is now the shared base name.
    EXPECT_EQ(s.session.baseName, "recording_2024_03_07_10_11_12_123");
    EXPECT_EQ(s.jpg.recorder, s.recorder.writers[0]);
}

TEST(JPG, RecordsTheFirstFrameAndThenOneInEveryFortyOne) {
    struct Case {
        int frames;
        std::size_t images;
    };
    // Images are taken at frames 1, 42, 83 and so on, which makes (n - 1) / 41 + 1 images in n
    // frames. For 600 frames that is 599 / 41 = 14, plus 1: 15.
    for (const Case c : {Case{1, 1}, Case{41, 1}, Case{42, 2}, Case{82, 2}, Case{83, 3}, Case{600, 15}}) {
        JpgScene s;
        s.jpg.StartRecording();
        s.Frames(c.frames);
        s.jpg.StopRecording();
        // Long enough for at least two more images if the recording were still running.
        s.Frames(100);  // nothing after the stop
        const MemoryWriter& w = *s.recorder.writers.at(0);
        ASSERT_EQ(w.images.size(), c.images) << c.frames << " frames";
        // Images of the set size, stamped with the recording's clock from its first frame.
        EXPECT_EQ(w.images[0].width, 640);
        EXPECT_EQ(w.images[0].height, 480);
        const std::int64_t frameNs = TestClock::SecondsToNs(1.0 / 60.0);
        // Image i is taken at frame 41 * i + 1, so the third one is stamped with 83 frame lengths.
        // The first is stamped with one length, not 0, because the clock moves before the frame is
        // recorded.
        for (std::size_t i = 0; i < w.stamps.size(); ++i) EXPECT_EQ(w.stamps[i], static_cast<std::int64_t>(i * 41 + 1) * frameNs);
    }
}

TEST(JPG, StopLogsTheFolderAndOpensIt) {
    JpgScene s;
    s.jpg.StartRecording();
    s.Frames(50);
    s.jpg.StopRecording();
    EXPECT_FALSE(s.jpg.isPhoto);  // at once, before the writer is done
    // Counts recordings that are stopped but whose writer has not reported yet; it is back at 0
    // after the outcome.
    EXPECT_EQ(s.jpg.Finishing(), 1);
    MemoryWriter& w = *s.recorder.writers[0];
    EXPECT_EQ(w.finishCalls, 1);
    // Passing frames alone must not open the folder; only the writer's outcome does.
    s.Frames(3);
    EXPECT_TRUE(s.opener.opened.empty());

    w.Complete({});
    s.Frames(1);
    EXPECT_TRUE(s.log.sink().Contains("Saved animated jpg image to: " + w.Path()));
    EXPECT_EQ(s.opener.opened, std::vector<std::string>{w.Path()});
    EXPECT_EQ(s.jpg.lastSaved, w.Path());
    EXPECT_EQ(s.jpg.Finishing(), 0);
}

TEST(JPG, AStartWhileFinishingBeginsANewRecordingAndTheOldOneStillOpens) {
    JpgScene s;
    s.jpg.StartRecording();
    s.Frames(2);
    s.jpg.StopRecording();
    // Names come from the clock, so without this step both recordings would have the same path.
    s.storage.clock.AdvanceMs(1000);
    s.jpg.StartRecording();
    ASSERT_EQ(s.recorder.writers.size(), 2u);
    EXPECT_TRUE(s.jpg.isPhoto);

    s.recorder.writers[0]->Complete({});
    // This single frame does two things: it delivers the old writer's outcome and gives the new
    // recording its first image.
    s.Frames(1);
    EXPECT_EQ(s.opener.opened, std::vector<std::string>{s.recorder.writers[0]->Path()});
    EXPECT_TRUE(s.jpg.isPhoto);  // the new recording goes on
    EXPECT_NE(s.recorder.writers[1]->Path(), s.recorder.writers[0]->Path());
    EXPECT_EQ(s.recorder.writers[1]->images.size(), 1u);
}

TEST(JPG, FailuresEndWithTheErrorInTheLogAndOpenNothing) {
    {
        JpgScene s;  // a stop without a start
        s.jpg.StopRecording();
        s.Frames(2);
        EXPECT_TRUE(s.log.sink().Contains("no recording to stop"));
        EXPECT_FALSE(s.jpg.lastError.empty());
        EXPECT_TRUE(s.recorder.writers.empty());
        EXPECT_TRUE(s.opener.opened.empty());
    }
    {
        JpgScene s;  // the writer fails while finishing
        s.jpg.StartRecording();
        s.Frames(2);
        s.jpg.StopRecording();
        // The log line must carry both the kind, as "disk full", and the writer's own detail.
        s.recorder.writers[0]->Complete({{}, MediaError::DiskFull, "cannot write 2.jpg: No space left on device", 1, 0});
        s.Frames(1);
        const auto entries = s.log.sink().Entries();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.back().level, LogLevel::Error);
        EXPECT_NE(entries.back().line.find("No space left on device"), std::string::npos);
        EXPECT_NE(entries.back().line.find("disk full"), std::string::npos);
        EXPECT_FALSE(s.log.sink().Contains("Saved animated jpg image to: "));
        EXPECT_TRUE(s.opener.opened.empty());
        EXPECT_EQ(s.jpg.Finishing(), 0);
    }
    {
        JpgScene s;  // no media recorder linked: nothing starts, and a stop finds nothing
        // Unlinked after the scene's start-up frame, so the start itself has to notice that it is
        // missing.
        s.jpg.mediaRecorder = nullptr;
        s.jpg.StartRecording();
        EXPECT_FALSE(s.jpg.isPhoto);
        EXPECT_FALSE(s.log.sink().Contains(" StartRecording "));
        EXPECT_TRUE(s.log.sink().Contains("no media recorder"));
    }
}

TEST(JPG, TheOpenerGetsAFileUrlOnlyOnAnIPhone) {
    EXPECT_EQ(UrlOpenerArgument("/data/video/recording_2024_03_07_10_11_12_123", false),
              "/data/video/recording_2024_03_07_10_11_12_123");
    EXPECT_EQ(UrlOpenerArgument("/var/mobile/video/recording_2024_03_07_10_11_12_123", true),
              "file:///var/mobile/video/recording_2024_03_07_10_11_12_123");
    EXPECT_EQ(UrlOpenerArgument("C:/station/assets/video/recording_1", false), "C:/station/assets/video/recording_1");
}

TEST(JPGButton, PressLogsAndRaisesDownReleaseRaisesUpAndAbsentListsOnlyLog) {
    ScopedLogCapture log;
    JPGButton button;
    button.OnPointerDown();
    button.OnPointerUp();
    EXPECT_EQ(log.sink().CountContaining(" OnPointerDown "), 1u);
    EXPECT_EQ(log.sink().Entries().size(), 1u);

    std::vector<std::string> calls;
    // The listener lists are optional and do not exist until emplace, so the first press and
    // release ran without them.
    button.onTouchDown.emplace().AddListener([&] { calls.push_back("down"); });
    button.onTouchUp.emplace().AddListener([&] { calls.push_back("up"); });
    button.OnPointerDown(PointerButton::Touch);
    button.OnPointerUp(PointerButton::Touch);
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(log.sink().CountContaining(" OnPointerDown "), 2u);
    EXPECT_EQ(log.sink().Entries().size(), 2u);  // the release logs nothing
}

}  // namespace
}  // namespace footstation
