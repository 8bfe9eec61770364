// The trial of each recording on the test clock: written at the start with the calibration in
// effect, completed at the stop; a timed trial stops itself; a protocol hands out its conditions
// in order; a steady start waits for the person to stand.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recordings/sqlite_catalogue.h"
#include "recordings/trial_keeper.h"
#include "storage/data_file.h"
#include "support/capture_scene.h"

namespace footstation {
namespace {

struct TrialKeeperTest : ::testing::Test {
    test::CaptureScene live;
    SqliteCatalogue catalogue{SqliteCatalogue::PathIn(live.storage.Root())};
    TrialKeeper keeper;
    std::vector<std::string> started;
    int stops = 0;
    const std::string standing = test::PlateDatagram(300, 200, 250, 250);

    void SetUp() override {
        ASSERT_TRUE(catalogue.ok()) << catalogue.error();
        keeper.capture = &live.ui;
        keeper.catalogue = &catalogue;
        keeper.wallClock = &live.storage.clock;
        keeper.calibration.left = PlateCalibration{0.1, "2026-12-20T08:00:00"};
        keeper.calibration.right = PlateCalibration{0.2, "2026-12-20T08:01:00"};
        // What the Record and Stop controls do, without a camera: name, announce, stop.
        keeper.startRecording = [this] { started.push_back(live.StartRecording()); };
        keeper.stopRecording = [this] {
            ++stops;
            live.session.On_Stop_Capture.Raise();
        };
        live.Start();
        live.driver.loop.Add(keeper);
    }
    // Steps with datagrams on both plates until `done` or `limit` steps.
    void StepUntil(const std::function<bool()>& done, int limit = 2000) {
        for (int i = 0; i < limit && !done(); ++i) live.StepBoth(standing);
        live.WaitForSave();
    }
    std::size_t Samples(const std::string& base) {
        const RecordingRead read = ReadDataFile(live.DataFile(base));  // throws when it cannot
        return read.zuoList ? read.zuoList->size() : 0;
    }
};

TEST_F(TrialKeeperTest, ATimedTrialStopsItselfAndIsCompletedWithItsLengthAndCalibration) {
    keeper.trialSeconds = 0.5;
    keeper.subjectId = "P-3";
    keeper.condition = {"tandem", "open", "foam", ""};
    keeper.Arm();
    ASSERT_EQ(started.size(), 1u);
    live.StepBoth(standing);
    const std::optional<Trial> begun = catalogue.FindTrial(started[0]);
    ASSERT_TRUE(begun) << "the trial is written when the recording starts";
    EXPECT_FALSE(begun->Complete());
    EXPECT_EQ(begun->start, "2024-03-07T10:11:12");
    // One step of 0.02 s has gone from the 0.5 s, which leaves about 0.48.
    EXPECT_GT(keeper.remainingSeconds, 0.45);

    StepUntil([&] { return stops > 0; });
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(Samples(started[0]), 25u) << "0.5 s of 50 samples a second";
    const std::optional<Trial> done = catalogue.FindTrial(started[0]);
    ASSERT_TRUE(done);
    EXPECT_DOUBLE_EQ(done->durationS.value_or(0), 0.5);
    EXPECT_EQ(done->subjectId, "P-3");
    EXPECT_EQ(done->condition, keeper.condition);
    EXPECT_EQ(done->calibration, keeper.calibration);
    EXPECT_EQ(done->silentSpans, "");
    EXPECT_EQ(RecordingCalibration(live.DataFile(started[0])), keeper.calibration)
        << "the data file's side file carries the calibration";
    // Nothing of the subject in the file names.
    for (const auto& e : std::filesystem::recursive_directory_iterator(live.storage.Root()))
        EXPECT_EQ(e.path().filename().string().find("P-3"), std::string::npos) << e.path();
}

TEST_F(TrialKeeperTest, AProtocolHandsOutItsConditionsInOrderAndSaysWhichIsNext) {
    Protocol p;
    p.name = "Short";
    p.trialSeconds = 0.1;
    // Each step pairs a condition with its number of repeats: 2 + 1 gives the 3 trials in the
    // texts.
    p.steps = {{{"feet apart", "open", "firm", ""}, 2}, {{"feet apart", "closed", "firm", ""}, 1}};
    keeper.SetProtocol(p);
    EXPECT_EQ(keeper.nextTrialText, "Short: trial 1 of 3, feet apart, eyes open, firm");
    std::vector<std::string> texts;
    for (int trial = 0; trial < 3; ++trial) {
        keeper.Arm();
        live.storage.clock.AdvanceMs(1000);  // a new name for each recording
        // stops is not reset between trials, so the first waits for 1, the second for 2 and the
        // third for 3.
        StepUntil([&] { return stops == trial + 1; });
        texts.push_back(keeper.nextTrialText);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Short: trial 2 of 3, feet apart, eyes open, firm",
                                               "Short: trial 3 of 3, feet apart, eyes closed, firm",
                                               "Short: done (3 trials)"}));
    ASSERT_EQ(started.size(), 3u);
    const char* visions[] = {"open", "open", "closed"};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<Trial> t = catalogue.FindTrial(started[i]);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->condition.vision, visions[i]) << i;
        // The clock was moved on by a whole second during the trial, yet the length stays 0.1 s,
        // so it cannot be taken from the wall clock.
        EXPECT_DOUBLE_EQ(t->durationS.value_or(0), 0.1);
        EXPECT_EQ(Samples(started[i]), 5u);
    }
}

TEST_F(TrialKeeperTest, ASteadyStartWaitsUntilThePersonHasStoodLongEnough) {
    keeper.steadyStartSeconds = 0.5;
    keeper.trialSeconds = 0.2;
    keeper.Arm();
    EXPECT_TRUE(started.empty());
    for (int i = 0; i < 40; ++i) live.driver.RunFrames(1);  // empty plates: nobody stands
    EXPECT_TRUE(started.empty());
    int steps = 0;
    while (started.empty() && steps < 500) {
        live.StepBoth(standing);
        ++steps;
    }
    // 1.5 s is 75 steps; the tolerance lets the start come up to 3 steps, 0.06 s, early or late.
    ASSERT_EQ(started.size(), 1u);
    // The engine calls a person standing after a second of load; then half a second more.
    EXPECT_NEAR(steps * 0.02, 1.5, 0.061);
    StepUntil([&] { return stops > 0; });
    // 0.2 s at 50 samples a second: the time spent waiting for the steady start is not part of the
    // trial.
    EXPECT_EQ(Samples(started[0]), 10u);
}

TEST_F(TrialKeeperTest, SpansInWhichAPlateSentNothingAreNotedInTheTrial) {
    keeper.Arm();
    // The station's one rule of a silent plate: 0.5 s, 25 fixed steps, as the screen says "no data".
    ASSERT_EQ(live.ui.SilenceSteps(), 25u);
    for (int i = 0; i < 10; ++i) live.StepBoth(standing);
    for (int i = 0; i < 30; ++i) live.Step(standing, std::nullopt);  // the right plate falls silent
    for (int i = 0; i < 5; ++i) live.StepBoth(standing);
    for (int i = 0; i < 24; ++i) live.Step(std::nullopt, standing);  // short of the rule: no silence
    for (int i = 0; i < 5; ++i) live.StepBoth(standing);
    for (int i = 0; i < 30; ++i) live.Step(std::nullopt, standing);  // the left, up to the stop
    live.StopRecording();
    const std::optional<Trial> t = catalogue.FindTrial(started.at(0));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->silentSpans, "right 0.20-0.80,left 1.48-2.08");
    // The data file's silent spans say the same.
    ASSERT_EQ(live.ui.silentSpans.size(), 2u);
    EXPECT_EQ(live.ui.silentSpans[0], (SilentSpan{true, 10, 40}));
}

TEST_F(TrialKeeperTest, TrialsCutOffByACrashAreCompletedFromTheirRecoveredFilesOrGoWithTheirRecording) {
    // Each case is a trial that was begun but not completed, told apart by the files left of it. A
    // data file gives the length, a journal or a lone video leaves the trial incomplete, and a
    // trial with no file at all is dropped from the catalogue.
    struct Case {
        const char* name;
        bool dataFile, journal, video;
        std::optional<double> length;  // after; absent: still incomplete
        bool listed;
    } cases[] = {
        {"recording_recovered.mp4", true, false, true, 0.1, true},   // 5 samples
        {"recording_running.mp4", false, true, true, std::nullopt, true},
        {"recording_removed_empty.mp4", false, false, false, std::nullopt, false},
        {"recording_video_only.mp4", false, false, true, std::nullopt, true},
    };
    Pressure1 five;
    five.zuoList.resize(5);
    five.youList.resize(5);
    for (const Case& c : cases) {
        Trial t;
        t.recording = c.name;
        ASSERT_EQ(catalogue.BeginTrial(t), "");
        const std::filesystem::path base = StorageLayout::DataFolder() / c.name;
        if (c.dataFile) std::ofstream(base.string() + ".txt", std::ios::binary) << WriteDataFileText(five);
        if (c.journal) std::ofstream(base.string() + ".journal") << "FSJRNL1\n";
        if (c.video) std::ofstream(StorageLayout::VideoFolder() / c.name) << "v";
    }
    // The result counts the trials changed: one completed and one removed. The other two stay as
    // they were.
    EXPECT_EQ(CompleteCutOffTrials(catalogue, StorageLayout::DataFolder(), StorageLayout::VideoFolder()), 2u);
    for (const Case& c : cases) {
        const std::optional<Trial> t = catalogue.FindTrial(c.name);
        EXPECT_EQ(t.has_value(), c.listed) << c.name;
        if (t) {
            EXPECT_EQ(t->durationS, c.length) << c.name;
        }
    }
}

}  // namespace
}  // namespace footstation
