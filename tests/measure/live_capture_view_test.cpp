// The live view and the recorder half of the live measurement component, on the test clock with
// real plate links on loopback and real files in a temporary data root.

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "core/frame_loop.h"
#include "core/log.h"
#include "measure/headless_live_scene.h"
#include "storage/capture_journal.h"
#include "storage/data_file.h"
#include "recordings/my_capture.h"
#include "storage/new_file.h"
#include "recordings/utility.h"
#include "support/capture_scene.h"
#include "support/test_support.h"

namespace footstation {
namespace {

namespace stdfs = std::filesystem;
using test::PlateDatagram;

// Adds the widgets to the capture scene. The view keeps plain pointers to them, and they are
// destroyed before the scene that holds the view, so TearDown empties the loop while they still
// exist.
struct LiveViewFixture : ::testing::Test, test::CaptureScene {
    std::array<HeadlessSlider, 7> sliders;
    std::array<HeadlessText, 2> texts;
    Texture texture;
    HeadlessLineDrawing lines;

    void SetUp() override {
        // Widgets are wired before Start, because the view makes its line while starting and needs
        // lineDrawing and lineTexture by then.
        for (auto& s : sliders) ui.Sliders.push_back(&s);
        for (auto& t : texts) ui.Texts.push_back(&t);
        ui.lineTexture = &texture;
        ui.lineDrawing = &lines;
        Start();
    }
    void TearDown() override { driver.loop.RemoveAll(); }
};

TEST_F(LiveViewFixture, SlidersAndTextsShowTheMarkersAndTheSplit) {
    Step(PlateDatagram(30, 10, 10, 10), PlateDatagram(10, 10, 30, 50));
    // The left marker's x is negated for its slider, while the right one's is taken as it is.
    EXPECT_EQ(sliders[0].Value(), -zuoPoint.AnchoredPosition().x);
    EXPECT_EQ(sliders[1].Value(), zuoPoint.AnchoredPosition().y);
    EXPECT_EQ(sliders[2].Value(), youPoint.AnchoredPosition().x);
    EXPECT_EQ(sliders[3].Value(), youPoint.AnchoredPosition().y);
    EXPECT_EQ(sliders[4].Value(), zhongxin.AnchoredPosition().x);
    // Keeps the checks above from passing on zeros alone: the left plate has 40 of its 60 on one
    // side, so its marker is off centre.
    EXPECT_NE(sliders[0].Value(), 0.0f);

    struct Case {
        float left, right;
        float pL, pR;
        const char *tL, *tR;
    };
    // Shares are whole percents: 5 and 35 are 12.5 and 87.5 percent, shown as 12 and 88, which
    // still add up to 100. A left load of 4.9 makes both sides 0 although the right carries 60,
    // while 5 still counts.
    const Case cases[] = {{5, 35, 12, 88, "12%", "88%"}, {4.9f, 60, 0, 0, "0%", "0%"}, {50, 50, 50, 50, "50%", "50%"}};
    for (const Case& c : cases) {
        ui.zuojiaoSum = c.left;
        ui.youjiaoSum = c.right;
        driver.RunFrames(1);
        EXPECT_EQ(sliders[5].Value(), c.pL);
        EXPECT_EQ(sliders[6].Value(), c.pR);
        EXPECT_EQ(texts[0].GetText(), c.tL);
        EXPECT_EQ(texts[1].GetText(), c.tR);
    }

    // A scene without the combined marker or with fewer sliders is shown as far as it goes.
    ui.zhongxinPoint = nullptr;
    // Leaves sliders 0 to 2; those for the right marker's y, the combined marker and the split are
    // gone and must be skipped.
    ui.Sliders.resize(3);
    driver.RunFrames(1);
    EXPECT_EQ(sliders[2].Value(), youPoint.AnchoredPosition().x);
}

TEST_F(LiveViewFixture, TheLineJoinsTheFootMarkersAndHides) {
    ASSERT_EQ(lines.made, 1);
    HeadlessScreenPolyline& line = *lines.last;
    EXPECT_EQ(ui.pointLine.get(), &line);
    EXPECT_EQ(line.Name(), "PointLine");
    EXPECT_EQ(line.Width(), 12.0f);
    EXPECT_EQ(line.Color(), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(line.LineTexture(), &texture);
    EXPECT_EQ(line.TextureScale(), 1.0f);
    EXPECT_EQ(line.Type(), LineType::Continuous);

    Step(PlateDatagram(10, 10, 0, 0), PlateDatagram(0, 0, 10, 10));
    const glm::vec3 P = zuoPoint.WorldPosition(), Q = youPoint.WorldPosition();
    // The line runs from the left marker to the right one in world x and y; z is left out.
    EXPECT_EQ(line.DrawnPoints(), (std::vector<glm::vec2>{{P.x, P.y}, {Q.x, Q.y}}));
    const int draws = line.DrawCount();
    driver.RunFrames(3);
    EXPECT_EQ(line.DrawCount(), draws + 3);  // every fixed step

    ui.HideLine();
    // Steps run after the hide to show that the per-step drawing does not make the line visible
    // again; ShowLine needs no step.
    driver.RunFrames(2);
    EXPECT_FALSE(line.ScreenObject()->Visible());
    ui.ShowLine();
    EXPECT_TRUE(line.ScreenObject()->Visible());
}

TEST_F(LiveViewFixture, AttachesExactlyOnceWhileEnabled) {
    EXPECT_EQ(session.On_Start_Capture.Count(), 1u);
    EXPECT_EQ(session.On_Stop_Capture.Count(), 1u);
    ui.SetEnabled(false);
    EXPECT_EQ(session.On_Start_Capture.Count(), 0u);
    EXPECT_EQ(session.On_Stop_Capture.Count(), 0u);
    session.On_Start_Capture.Raise();  // a disabled view hears nothing
    EXPECT_FALSE(ui.isJilu);
    ui.SetEnabled(true);
    ui.SetEnabled(false);
    ui.SetEnabled(true);
    EXPECT_EQ(session.On_Start_Capture.Count(), 1u);
    EXPECT_EQ(session.On_Stop_Capture.Count(), 1u);
    {
        // Another station's view (a session of its own) hears nothing of this one's captures; one
        // destroyed while enabled leaves no handler behind.
        RecordingSession otherSession;
        WeighingScaleCaptureUI other;
        other.session = &otherSession;
        driver.loop.Add(other);
        EXPECT_EQ(session.On_Stop_Capture.Count(), 1u);
        EXPECT_EQ(otherSession.On_Stop_Capture.Count(), 1u);
        session.On_Start_Capture.Raise();
        EXPECT_TRUE(ui.isJilu);
        EXPECT_FALSE(other.isJilu);
        session.On_Stop_Capture.Raise();
        WaitForSave();
    }
    EXPECT_EQ(session.On_Stop_Capture.Count(), 1u);
}

TEST_F(LiveViewFixture, ACaptureOfNStepsWritesNSamplesPerFoot) {
    const std::string base = StartRecording();
    EXPECT_EQ(base, "recording_2024_03_07_10_11_12_123.mp4");
    EXPECT_EQ(ui.recorderState, RecorderState::Capturing);
    Step(PlateDatagram(100, 200, 300, 400), PlateDatagram(50, 50, 50, 50));
    const WeighingScaleCapture firstLeft{ui.zuojiaoX, ui.zuojiaoY, ui.zuojiaoSum, ui.zuoTopLeft, ui.zuoTopRight,
                                         ui.zuoBottomLeft, ui.zuoBottomRight, zuoImage.AnchoredPosition().x,
                                         zuoImage.AnchoredPosition().y};
    Step();                                 // no datagram: the previous values again
    Step(std::nullopt, PlateDatagram(0, 0, 0, 80));
    driver.RunFrames(7);                    // seven more fixed steps without datagrams
    const WeighingScaleCapture lastRight{ui.youjiaoX, ui.youjiaoY, ui.youjiaoSum, ui.youTopLeft, ui.youTopRight,
                                         ui.youBottomLeft, ui.youBottomRight, youImage.AnchoredPosition().x,
                                         youImage.AnchoredPosition().y};
    ASSERT_EQ(ui.zuojiaoWeighingScaleList.size(), 10u);
    Pressure1 expected{ui.zuojiaoWeighingScaleList, ui.youjiaoWeighingScaleList};
    session.On_Stop_Capture.Raise();
    EXPECT_FALSE(ui.isJilu);
    EXPECT_TRUE(ui.zuojiaoWeighingScaleList.empty() && ui.youjiaoWeighingScaleList.empty());
    WaitForSave();

    EXPECT_EQ(ui.recorderState, RecorderState::Saved);
    EXPECT_EQ(ui.lastDataFilePath, DataFile(base).string());
    const std::string text = test::ReadFile(DataFile(base));
    EXPECT_EQ(text, WriteDataFileText(expected));
    EXPECT_FALSE(stdfs::exists(CaptureJournalPath(base)));  // the journal has served
    const RecordingRead read = ReadDataFileText(text);
    ASSERT_EQ(read.zuoList->size(), 10u);
    ASSERT_EQ(read.youList->size(), 10u);
    EXPECT_EQ((*read.zuoList)[0], firstLeft);
    EXPECT_EQ((*read.zuoList)[1], firstLeft);
    EXPECT_EQ((*read.zuoList)[9], firstLeft);
    EXPECT_EQ((*read.youList)[2], lastRight);
    EXPECT_EQ((*read.youList)[9], lastRight);
    EXPECT_NE((*read.youList)[0], lastRight);
    EXPECT_EQ(firstLeft.sum, 100.0f);
}

TEST_F(LiveViewFixture, ACaptureWithoutDatagramsStillSamplesEveryStep) {
    const std::string base = StartRecording();
    driver.Advance(1.0);  // 50 fixed steps
    StopRecording();
    const RecordingRead read = ReadDataFile(DataFile(base));
    EXPECT_EQ(read.zuoList->size(), 50u);
    EXPECT_EQ(read.youList->size(), 50u);
    for (const auto& s : *read.zuoList) EXPECT_EQ(s, WeighingScaleCapture{});
}

TEST_F(LiveViewFixture, TwoStopsInARow) {
    const std::string first = StartRecording();
    driver.RunFrames(3);
    StopRecording();
    const std::string firstText = test::ReadFile(DataFile(first));

    // A second stop under the same name keeps the first file and writes nothing more.
    StopRecording();
    EXPECT_EQ(test::ReadFile(DataFile(first)), firstText);
    EXPECT_FALSE(stdfs::exists(storage.Root() / "yalidian" / (first + "-2.txt")));
    EXPECT_EQ(ui.recorderState, RecorderState::Saved);

    // Under a new name it writes a recording with two empty lists.
    storage.clock.AdvanceMs(1000);
    // A new name without a new capture: the clock has moved on, so baseName differs and no file
    // stands in the way.
    Utility::GetPath(session, ".mp4");
    StopRecording();
    EXPECT_EQ(test::ReadFile(DataFile(session.baseName)), WriteDataFileText(Pressure1{}));
}

TEST_F(LiveViewFixture, TheDataFileTakesTheNameCurrentAtTheStart) {
    const std::string video = StartRecording();
    driver.RunFrames(2);
    storage.clock.AdvanceMs(500);
    // Changes the session's baseName in mid-capture; the view goes by captureBaseName, fixed at
    // the start, so the samples stay with their video.
    Utility::GetPath(session, "");  // an animated-JPG recording is named meanwhile
    const std::string animated = session.baseName;
    ASSERT_NE(animated, video);
    StopRecording();
    EXPECT_EQ(ReadDataFile(DataFile(video)).zuoList->size(), 2u);
    EXPECT_FALSE(stdfs::exists(DataFile(animated)));
    EXPECT_EQ(ui.captureBaseName, video);
}

TEST_F(LiveViewFixture, TwoStationsInOneProcessRecordIndependently) {
    RecordingSession otherSession;
    otherSession.clock = &storage.clock;
    WeighingScaleCaptureUI other;
    other.session = &otherSession;
    driver.loop.Add(other);
    const std::string video = StartRecording();  // this station's capture: the other hears nothing
    driver.RunFrames(2);
    EXPECT_TRUE(ui.isJilu);
    EXPECT_FALSE(other.isJilu);
    storage.clock.AdvanceMs(250);
    Utility::GetPath(otherSession, ".mp4");  // the other station starts a capture of its own
    otherSession.On_Start_Capture.Raise();
    ASSERT_NE(video, otherSession.baseName);
    driver.RunFrames(3);
    StopRecording();  // this one stops; the other records on
    EXPECT_FALSE(ui.isJilu);
    EXPECT_TRUE(other.isJilu);
    driver.RunFrames(4);
    otherSession.On_Stop_Capture.Raise();
    WaitForSave();
    ASSERT_TRUE(test::WaitFor([&] {
        driver.loop.Tick();
        return other.recorderState != RecorderState::Saving;
    }));
    EXPECT_EQ(ui.captureBaseName, video);
    EXPECT_EQ(other.captureBaseName, otherSession.baseName);
    EXPECT_EQ(ReadDataFile(DataFile(video)).zuoList->size(), 5u);
    EXPECT_EQ(other.recorderState, RecorderState::Saved);
    EXPECT_EQ(ReadDataFile(DataFile(otherSession.baseName)).zuoList->size(), 7u);
}

TEST_F(LiveViewFixture, AnExistingDataFileIsKeptAndTheSamplesGoBesideIt) {
    ScopedLogCapture log;
    const std::string base = StartRecording();
    // The name is free when the capture starts and taken by the time it is saved, so the clash
    // shows up only at the stop.
    ASSERT_TRUE(CreateNewFile(DataFile(base), "someone else's\n").ok());
    driver.RunFrames(4);
    StopRecording();

    EXPECT_EQ(test::ReadFile(DataFile(base)), "someone else's\n");
    const stdfs::path beside = storage.Root() / "yalidian" / (base + "-2.txt");
    EXPECT_EQ(ReadDataFile(beside).zuoList->size(), 4u);
    EXPECT_FALSE(ui.isJilu);
    // A save beside the wanted name is reported as an error although no sample is lost:
    // lastDataFilePath gives the file written, lastError names the one in the way.
    EXPECT_EQ(ui.recorderState, RecorderState::SavedElsewhere);
    EXPECT_EQ(ui.lastDataFilePath, beside.string());
    EXPECT_NE(ui.lastError.find(DataFile(base).string()), std::string::npos) << ui.lastError;
    ASSERT_EQ(log.sink().Entries().size(), 1u);
    EXPECT_EQ(log.sink().Entries()[0].level, LogLevel::Error);
    EXPECT_TRUE(log.sink().Contains(beside.string()));
}

TEST_F(LiveViewFixture, AFileThatCannotBeWrittenEndsTheCaptureAndWaitsForARetry) {
    ScopedLogCapture log;
    StorageLayout::SetPlatformFolders({});  // no persistent data folder to fall back on
    const std::string base = StartRecording();
    driver.RunFrames(5);
    // The worker makes the journal, so the test waits before the data root changes; otherwise it
    // might be looked for under the missing folder.
    ui.recorder.WaitIdle();  // its journal is made
    const stdfs::path journal = CaptureJournalPath(base);
    // The data root turns into a folder that is not there (a drive unplugged) before the stop.
    // The data folder itself cannot go: on Windows the open journal keeps it, as it should.
    const stdfs::path gone = storage.dir.path() / "unplugged";
    StorageLayout::SetDataRootSetting(gone);
    StopRecording();

    EXPECT_FALSE(ui.isJilu);
    EXPECT_EQ(ui.recorderState, RecorderState::Failed);
    EXPECT_NE(ui.lastError.find((gone / "yalidian").string()), std::string::npos) << ui.lastError;
    EXPECT_TRUE(log.sink().Contains("not saved"));
    EXPECT_TRUE(stdfs::exists(journal));  // the samples stay on disk too, for a crash meanwhile
    driver.RunFrames(3);  // the capture has ended: no more samples
    EXPECT_TRUE(ui.zuojiaoWeighingScaleList.empty());

    StorageLayout::SetDataRootSetting(storage.Root());  // the drive is back
    // The retry uses the data root as it is now, but the name from the start of the capture.
    ui.RetryDataFile();
    WaitForSave();
    EXPECT_EQ(ui.recorderState, RecorderState::Saved);
    EXPECT_TRUE(ui.lastError.empty());
    // The five samples from before the stop; the three frames run after it added none.
    EXPECT_EQ(ReadDataFile(DataFile(base)).youList->size(), 5u);
    EXPECT_FALSE(stdfs::exists(journal));
    EXPECT_FALSE(stdfs::exists(gone));  // a missing data root is not made up
}

}  // namespace
}  // namespace footstation
