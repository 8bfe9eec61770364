// Plate calibration: the factor from two steady readings, the refusals, the settings file and the
// age flag; the sampler on real datagrams.

#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "core/log.h"
#include "measure/plate_calibration.h"
#include "support/loopback_live_scene.h"
#include "support/test_support.h"

namespace footstation {
namespace {

// Feeds EvaluateTotals ready-made lists of totals, with no sockets or clock involved. The second
// argument is the number of steps the reading should have covered, so a list shorter than it
// stands for steps in which no datagram came.
TEST(PlateCalibration, ReadingsAreRefusedWhenSilentUnsteadyOrSaturated) {
    const std::vector<float> steady(100, 12.5f);
    std::vector<float> wobbly = steady;
    wobbly[40] = 13.2f;  // 0.7 units off: beyond the 0.5 tolerance
    // Spread 0.4 units, just inside the tolerance that the 0.7 of the wobbly list breaks; the two
    // lists bracket the limit with one odd value in a hundred.
    std::vector<float> justSteady = steady;
    justSteady[40] = 12.9f;
    const std::vector<float> halfSilent(49, 12.5f);
    // The values are all equal, so a steadiness check alone would accept them; the cap has to be
    // tested for in its own right.
    const std::vector<float> capped(100, 400.0f);
    struct Case {
        const char* what;
        std::vector<float> totals;
        std::size_t steps;
        CalibrationRefusal refusal;
    } cases[] = {
        {"steady", steady, 100, CalibrationRefusal::None},
        {"within tolerance", justSteady, 100, CalibrationRefusal::None},
        {"no datagram", {}, 100, CalibrationRefusal::Silent},
        {"datagrams in under half the steps", halfSilent, 100, CalibrationRefusal::Silent},
        {"a reading off by more than the tolerance", wobbly, 100, CalibrationRefusal::Unsteady},
        {"at the engine's cap", capped, 100, CalibrationRefusal::Saturated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlateTotalReading r = EvaluateTotals(c.totals, c.steps);
        EXPECT_EQ(r.refusal, c.refusal);
        // The two sides must differ, which means the text is empty exactly when the refusal is
        // None. A new refusal without a text of its own would fail here once it has a row in the
        // table.
        EXPECT_FALSE(CalibrationRefusalText(c.refusal).empty() == (c.refusal != CalibrationRefusal::None));
    }
    // The one higher value counts in the mean: (99 × 12.5 + 12.9) / 100 = 12.504. A median, or a
    // mean that drops outliers, would give 12.5 and fail.
    EXPECT_NEAR(EvaluateTotals(justSteady, 100).meanUnits, 12.504, 1e-4);
}

// The factor is mass / (loaded - empty): 20 / (23 - 3) = 1.0, and 5 / (48.5 + 1.5) = 0.1, so an
// empty reading below zero is valid. A difference of 1.9 units is refused even though the division
// would work.
TEST(PlateCalibration, FactorIsMassOverTheDifferenceAndRefusesTooSmallADifference) {
    struct Case {
        double empty, loaded, mass;
        CalibrationRefusal refusal;
        double k;
    } cases[] = {
        {3.0, 23.0, 20.0, CalibrationRefusal::None, 1.0},
        {-1.5, 48.5, 5.0, CalibrationRefusal::None, 0.1},
        {3.0, 4.9, 20.0, CalibrationRefusal::TooSmall, 0},   // under 2 units
        {3.0, 1.0, 20.0, CalibrationRefusal::TooSmall, 0},   // lighter with the mass on
        {3.0, 23.0, 0.0, CalibrationRefusal::BadMass, 0},
        {3.0, 23.0, -5.0, CalibrationRefusal::BadMass, 0},
    };
    for (const Case& c : cases) {
        // The range is far wider than the factors expected here, so the difference and the mass
        // decide each row, not the plausibility limits.
        const PlateFactor f = CalibrationFactor(c.empty, c.loaded, c.mass, {}, PlateFactorRange{0.001, 100.0});
        EXPECT_EQ(f.refusal, c.refusal) << c.empty << " " << c.loaded << " " << c.mass;
        // Refused rows stop at the refusal; the 0 in their last column is only a filler and is not
        // compared.
        if (f.ok()) {
            EXPECT_DOUBLE_EQ(f.kgPerUnit, c.k);
        }
    }
}

TEST(PlateCalibration, SettingsFileKeepsBothPlatesWithTheirDatesAndFlagsOldOnes) {
    test::TempDir dir;
    // The test names this folder but does not create it, so loading has to give an empty
    // calibration without it and the first save has to bring it into being.
    const std::filesystem::path root = dir.path() / "root";
    EXPECT_FALSE(LoadCalibration(root).left);  // no file yet
    StationCalibration c;
    c.left = PlateCalibration{0.1002, "2026-11-30T09:15:00"};
    c.right = PlateCalibration{0.0987, "2026-12-20T09:20:00"};
    // SaveCalibration answers with an error text, and an empty one means success. ASSERT stops the
    // test here, because the comparisons after it mean nothing if nothing was written.
    ASSERT_EQ(SaveCalibration(root, c), "");
    EXPECT_EQ(LoadCalibration(root), c);
    c.right->kgPerUnit = 0.2;  // saved again: replaced whole
    ASSERT_EQ(SaveCalibration(root, c), "");
    EXPECT_EQ(LoadCalibration(root), c);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), 1) << "no temporary file is left";

    // The left plate's date decides: 25 days, 30 days, 31 days.
    EXPECT_FALSE(CalibrationIsOld(c, {2026, 12, 25, 8, 0, 0, 0}));
    // Age goes by calendar date, not by elapsed hours. From 30 November 09:15 to this moment is 30
    // days and almost 14 hours, still not old; one hour later, at midnight, the date difference
    // becomes 31 and the flag is set.
    EXPECT_FALSE(CalibrationIsOld(c, {2026, 12, 30, 23, 0, 0, 0}));
    EXPECT_TRUE(CalibrationIsOld(c, {2026, 12, 31, 0, 0, 0, 0}));
    // The left plate is only one day old here, so the flag comes from the missing right plate: a
    // station without both factors counts as due for calibration.
    EXPECT_TRUE(CalibrationIsOld(StationCalibration{c.left, std::nullopt}, {2026, 12, 1, 0, 0, 0, 0}));

    // A damaged file reads as no calibration, as does a factor that is not above 0.
    for (const char* text : {"{\"calibration\":", "[1,2]", "{\"calibration\":{\"left\":{\"kgPerUnit\":-1}}}"}) {
        // The stream is a temporary, closed and flushed at the end of this statement, so the load
        // that follows reads the complete text. Truncating removes the previous case's content.
        std::ofstream(SettingsFilePath(root), std::ios::trunc) << text;
        const StationCalibration read = LoadCalibration(root);
        EXPECT_FALSE(read.left) << text;
    }
}

// Runs the sampler inside the real frame loop. Begin starts a run, the loop's steps collect
// totals, and Running turns false once the run has ended and its result can be read.
TEST(PlateCalibration, SamplerReadsAPlatesTotalFromRealDatagramsAndNoticesSilence) {
    test::LoopbackLiveScene live;
    PlateTotalSampler sampler;
    sampler.engine = &live.ui;
    // A short run keeps the test quick: at 20 ms a step, 0.4 s is 20 steps, so at least half of
    // them need a datagram for the reading not to be silent.
    sampler.settings.steadySeconds = 0.4;  // 20 fixed steps
    live.Start();
    live.driver.loop.Add(sampler);
    // If the sampler used the zeroed value, the mean would be shifted by this 5 and miss the 100
    // expected below.
    live.ui.zuojiaoRectify = 5.0f;  // a zero taken earlier does not change the plate's own total

    sampler.Begin();
    while (sampler.Running()) live.Step(test::PlateDatagram(300, 200, 250, 250));  // 1000 / 10
    ASSERT_TRUE(sampler.result);
    EXPECT_TRUE(sampler.result->ok()) << CalibrationRefusalText(sampler.result->refusal);
    EXPECT_NEAR(sampler.result->meanUnits, 100.0, 1e-4);

    // A second run on the same sampler, after a good one. The 100 from the first run must neither
    // stay as the result nor be counted again as a fresh reading while no datagrams come.
    sampler.Begin();
    while (sampler.Running()) live.driver.RunFrames(1);  // the plate sends nothing
    EXPECT_EQ(sampler.result->refusal, CalibrationRefusal::Silent);
}

TEST(PlateCalibration, ADatagramLaterThanTheStepIsReadByTheStepThatTakesIt) {
    // A datagram that arrives after the time a step stands for waits for the next step. The step
    // that ran before it must not read the total it had as a reading: the plate's load was taken
    // as 0 and the reading refused as unsteady (spread 100).
    test::LoopbackLiveScene live;
    PlateTotalSampler sampler;
    sampler.engine = &live.ui;
    sampler.settings.steadySeconds = 0.4;
    live.Start();
    live.driver.loop.Add(sampler);
    // The run begins before any datagram has come, so the total is still 0 at this point; that is
    // the value a wrongly timed step would pick up.
    sampler.Begin();
    const std::string load = test::PlateDatagram(300, 200, 250, 250);
    // The datagram comes 30 ms on; the frame then runs one step, standing for 20 ms on.
    live.driver.clock.Advance(0.03);
    live.sender.Send(live.left.BoundPort(), load);
    // Delivery happens on the link's receive thread, so the test waits until the datagram is
    // queued. Ticking earlier could run the step with an empty queue and prove nothing about the
    // timing rule.
    ASSERT_TRUE(test::WaitFor([&] { return live.left.weighingScaleQueue.Count() > 0; }));
    live.driver.loop.Tick();
    // The datagram is still queued after the tick: it arrived at 30 ms and the step that ran
    // stands for 20 ms, so taking it is left to the following step.
    EXPECT_EQ(live.left.weighingScaleQueue.Count(), 1u);
    while (sampler.Running()) live.Step(load);
    ASSERT_TRUE(sampler.result);
    EXPECT_TRUE(sampler.result->ok()) << CalibrationRefusalText(sampler.result->refusal) << ", spread "
                                      << sampler.result->spreadUnits;
    EXPECT_NEAR(sampler.result->meanUnits, 100.0, 1e-4);
}

}  // namespace
}  // namespace footstation

namespace footstation {
namespace {

// JudgeFactor has three outcomes: accepted silently, accepted with a question, or refused with a
// reason. Over the 200 units used in most rows, 21 kg gives 0.105 (+5 %, accepted), 24 kg gives
// 0.12 (+20 %, asked about) and 200 kg gives 1.0 (refused).
TEST(PlateCalibration, TyposAndFarChangesAreRefusedOrAskedAbout) {
    const PlateCalibration last{0.1, "2026-12-01T09:00:00"};
    CalibrationSettings narrowRight;
    // Only the right plate's range is narrowed. 24 / 200 = 0.12 passes on the left plate with its
    // default range but is refused on the right, which shows that each plate is judged by its own
    // limits.
    narrowRight.rightRange = {0.09, 0.11};
    struct Case {
        const char* what;
        bool left;
        double empty, loaded, mass;
        std::optional<PlateCalibration> last;
        CalibrationSettings settings;
        bool stored, asked;
        const char* says;  // in the reason or the question
    } cases[] = {
        {"20 kg over 200 units: the plate's own 0.1", true, 10, 210, 20, last, {}, true, false, ""},
        {"200 typed for 20 kg: 1.0 kg a unit", true, 10, 210, 200, last, {}, false, false, "outside the left plate's plausible 0.04 … 0.25"},
        {"2 typed for 20 kg: 0.01 kg a unit", true, 10, 210, 2, std::nullopt, {}, false, false, "is 2 kg the mass on the plate?"},
        {"1e308 kg", true, 10, 210, 1e308, std::nullopt, {}, false, false, "outside"},
        {"no last factor: nothing to compare with", true, 10, 210, 24, std::nullopt, {}, true, false, ""},
        {"5 % off the last", true, 10, 210, 21, last, {}, true, false, ""},
        {"20 % off the last", true, 10, 210, 24, last, {}, true, true, "change by +20 %, from 0.1 kg per unit (2026-12-01T09:00:00) to 0.12"},
        {"15 % under the last", false, 10, 210, 17, last, {}, true, true, "right plate's factor would change by -15 %"},
        {"the right plate's own range", false, 10, 210, 24, std::nullopt, narrowRight, false, false, "right plate's plausible 0.09 … 0.11"},
        {"a mass that barely changes the reading", true, 10, 11, 20, last, {}, false, false, "barely changes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FactorVerdict v = JudgeFactor(c.left, c.empty, c.loaded, c.mass, c.last, c.settings);
        // A large change still counts as ok; it only adds a question. A caller that looks at ok()
        // alone would therefore miss the need to ask.
        EXPECT_EQ(v.ok(), c.stored) << v.reason;
        EXPECT_EQ(!v.question.empty(), c.asked) << v.question;
        // The reason and the question are joined so that one column can serve both. An empty text
        // is found in any string, so for the plainly accepted rows the two checks above do the
        // work.
        EXPECT_NE((v.reason + v.question).find(c.says), std::string::npos) << v.reason << v.question;
    }
}

TEST(PlateCalibration, HostileSettingsAndSideFilesAreRefusedWithTheReasonAndLogged) {
    const std::string good = CalibrationFileText({PlateCalibration{0.1, "2026-12-01T09:00:00"}, std::nullopt});
    ASSERT_EQ(ReadCalibrationText(good).error, "");
    // Compared exactly, not nearly: the text written to the file has to keep enough digits to give
    // back the same double.
    ASSERT_EQ(ReadCalibrationText(good).calibration.left->kgPerUnit, 0.1);
    // An imported recording's loads, kilograms already: its factor 1 is no plate's, and is read back.
    const std::string kilograms = CalibrationFileText({PlateCalibration{1.0, "2026-12-01T09:00:00", true}, std::nullopt});
    ASSERT_EQ(ReadCalibrationText(kilograms).error, "");
    ASSERT_TRUE(ReadCalibrationText(kilograms).calibration.left->loadsInKg);
    // Duplicate keys are refused even when one of the values would be fine, as with 0.1 followed
    // by 3.5, so that which value wins never depends on the JSON reader. The rows with an "empty"
    // section show that ReadCalibrationText checks that part too.
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {R"({"calibration":{"left":{"kgPerUnit":1e30,"date":"2026-12-01T09:00:00"}}})", "factor 1e+30 is outside its plausible"},
        {R"({"calibration":{"left":{"kgPerUnit":3.5,"date":"2026-12-01T09:00:00"}}})", "factor 3.5 is outside"},
        {R"({"calibration":{"left":{"kgPerUnit":0.1,"kgPerUnit":3.5,"date":"2026-12-01T09:00:00"}}})", "\"kgPerUnit\" appears twice"},
        {R"({"calibration":{"left":null,"left":{"kgPerUnit":0.1,"date":"2026-12-01T09:00:00"}}})", "\"left\" appears twice"},
        {R"({"calibration":null,"calibration":{}})", "\"calibration\" appears twice"},
        {R"({"calibration":{"left":{"kgPerUnit":-0.1,"date":"2026-12-01T09:00:00"}}})", "outside"},
        {R"({"calibration":{"left":{"kgPerUnit":"0.1","date":"2026-12-01T09:00:00"}}})", "is not a number"},
        {R"({"calibration":{"left":{"kgPerUnit":0.1,"date":"yesterday"}}})", "\"yesterday\" is not a date"},
        {R"({"calibration":{"left":{"kgPerUnit":0.1}}})", "has no date"},
        {R"({"calibration":{"left":{"kgPerUnit":1e999,"date":"2026-12-01T09:00:00"}}})", "not"},
        {R"({"calibration":{"right":{"kgPerUnit":0.1,"date":"2026-12-01T09:00:00"}},"empty":{"left":{"units":1e30}}})", "empty reading 1e+30 is outside"},
        {R"({"empty":{"right":{"units":5,"units":6}}})", "\"units\" appears twice"},
        {R"({"calibration":)", "not"},
        {R"([1,2])", "not a JSON object"},
        {R"({"calibration":{"left":{"kgPerUnit":0.1,"date":"2026-12-01T09:00:00","loads":"kg"}}})", "loads are in kg, so its factor is 1, not 0.1"},
        {R"({"calibration":{"left":{"kgPerUnit":1,"date":"2026-12-01T09:00:00","loads":"lb"}}})", "loads are not \"kg\""},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CalibrationFileRead read = ReadCalibrationText(c.text);
        EXPECT_NE(read.error.find(c.says), std::string::npos) << read.error;
        // One bad entry discards the rest: the row with a valid right factor of 0.1 and an empty
        // reading of 1e30 must give no right plate either.
        EXPECT_FALSE(read.calibration.left || read.calibration.right);
        // As the settings file: refused whole, with the path, and logged.
        std::ofstream(SettingsFilePath(dir.path()), std::ios::trunc) << c.text;
        // Created anew for each case and before the load, so a message logged for an earlier row
        // cannot satisfy the check for this one.
        ScopedLogCapture log;
        const StationSettings settings = LoadSettings(dir.path());
        EXPECT_NE(settings.error.find("settings.json cannot be used: "), std::string::npos) << settings.error;
        EXPECT_FALSE(settings.calibration.left || settings.calibration.right || settings.emptyLeft || settings.emptyRight);
        EXPECT_TRUE(log.sink().Contains("settings.json cannot be used")) << settings.error;
    }
}

// EmptyReadingProblem returns the reason a reading may not be used, or an empty text when it may.
// The time is passed in, so the ages are fixed: 09:54 against 10:00 is 6 minutes, and three days
// are 4320.
TEST(PlateCalibration, AnEmptyReadingIsTakenAgainOnceOlderThanAFewMinutes) {
    const LocalDateTime now{2026, 12, 1, 10, 0, 0, 0};
    const struct {
        std::optional<EmptyReading> empty;
        const char* says;  // "" when it may be used
    } cases[] = {
        {EmptyReading{12.0, "2026-12-01T09:58:00"}, ""},
        {EmptyReading{12.0, "2026-12-01T09:54:00"}, "6 min old (at most 5 min)"},
        {EmptyReading{12.0, "2026-11-28T10:00:00"}, "4320 min old"},
        {EmptyReading{12.0, "2026-12-01T23:00:00"}, "take it again"},  // a clock set back since
        {EmptyReading{12.0, ""}, "has no date"},                         // an earlier settings file's
        {std::nullopt, "take the empty plate's reading first"},
    };
    for (const auto& c : cases) {
        const std::string problem = EmptyReadingProblem(c.empty, now);
        // Needed beside the search below, which finds an empty text in any message and so could
        // not notice a usable reading being refused.
        EXPECT_EQ(problem.empty(), std::string(c.says).empty()) << problem;
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
    // The settings file keeps it with its date; an undated one of an earlier file reads undated.
    test::TempDir dir;
    StationSettings s;
    s.emptyLeft = EmptyReading{12.25, "2026-12-01T09:58:00"};
    ASSERT_EQ(SaveSettings(dir.path(), s), "");
    EXPECT_EQ(LoadSettings(dir.path()), s);
    // The earlier form stores a bare number where the present one stores an object with units and
    // date.
    std::ofstream(SettingsFilePath(dir.path()), std::ios::trunc) << R"({"calibration":null,"empty":{"left":12.3,"right":null}})";
    const StationSettings old = LoadSettings(dir.path());
    ASSERT_TRUE(old.emptyLeft);
    // The value is kept but its date stays empty, which the "has no date" row above turns into a
    // refusal, so an old file loads without its reading being taken as recent.
    EXPECT_EQ(old.emptyLeft->date, "");
}

// The percentage is relative to the registered mass: (72.4 - 61) / 61 rounds to +19 %, (50 - 61) /
// 61 to -18 %, and 66 kg is about 8 % over, which gives no warning.
TEST(PlateCalibration, ABodyWeightOffTheRegisteredMassIsFlaggedAndCalibrationsCompared) {
    EXPECT_NE(BodyWeightWarning(72.4, 61.0).find("the plates weigh 72.4 kg, the subject's registered body mass is 61.0 kg (+19 %)"),
              std::string::npos);
    EXPECT_NE(BodyWeightWarning(50.0, 61.0).find("(-18 %)"), std::string::npos);
    EXPECT_EQ(BodyWeightWarning(66.0, 61.0), "");  // within 10 %
    // With no registered mass there is nothing to divide by, and the answer is no warning.
    EXPECT_EQ(BodyWeightWarning(0.0, 0.0), "");

    const StationCalibration a{PlateCalibration{0.1, "2026-12-01T09:00:00"}, PlateCalibration{0.05, "2026-12-01T09:00:00"}};
    StationCalibration b = a;
    // The order of the arguments matters for the wording: the first is reported as the side file,
    // the second as the catalogue.
    EXPECT_EQ(CalibrationDifference(a, b), "");
    b.right->kgPerUnit = 0.5;
    EXPECT_EQ(CalibrationDifference(a, b),
              "right 0.05 kg per unit (2026-12-01T09:00:00) in the side file, 0.5 kg per unit (2026-12-01T09:00:00) in the catalogue");
    // Now both plates differ. Left is reported first, with a missing calibration written as
    // "none", and the right plate's part follows after a semicolon.
    b.left.reset();
    EXPECT_NE(CalibrationDifference(a, b).find("left 0.1 kg per unit (2026-12-01T09:00:00) in the side file, none in the catalogue; right"),
              std::string::npos);
}

}  // namespace
}  // namespace footstation
