// Plate calibration: the factor from two steady readings, the refusals, the settings file and the
// age flag; the sampler on real datagrams.

#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "measure/plate_calibration.h"
#include "support/loopback_live_scene.h"
#include "support/test_support.h"

namespace footstation {
namespace {

TEST(PlateCalibration, ReadingsAreRefusedWhenSilentUnsteadyOrSaturated) {
    const std::vector<float> steady(100, 12.5f);
    std::vector<float> wobbly = steady;
    wobbly[40] = 13.2f;  // 0.7 units off: beyond the 0.5 tolerance
    std::vector<float> justSteady = steady;
    justSteady[40] = 12.9f;
    const std::vector<float> halfSilent(49, 12.5f);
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
        EXPECT_FALSE(CalibrationRefusalText(c.refusal).empty() == (c.refusal != CalibrationRefusal::None));
    }
    EXPECT_NEAR(EvaluateTotals(justSteady, 100).meanUnits, 12.504, 1e-4);
}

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
        const PlateFactor f = CalibrationFactor(c.empty, c.loaded, c.mass);
        EXPECT_EQ(f.refusal, c.refusal) << c.empty << " " << c.loaded << " " << c.mass;
        if (f.ok()) {
            EXPECT_DOUBLE_EQ(f.kgPerUnit, c.k);
        }
    }
}

TEST(PlateCalibration, SettingsFileKeepsBothPlatesWithTheirDatesAndFlagsOldOnes) {
    test::TempDir dir;
    const std::filesystem::path root = dir.path() / "root";
    EXPECT_FALSE(LoadCalibration(root).left);  // no file yet
    StationCalibration c;
    c.left = PlateCalibration{0.1002, "2026-11-30T09:15:00"};
    c.right = PlateCalibration{0.0987, "2026-12-20T09:20:00"};
    ASSERT_EQ(SaveCalibration(root, c), "");
    EXPECT_EQ(LoadCalibration(root), c);
    c.right->kgPerUnit = 0.5;  // saved again: replaced whole
    ASSERT_EQ(SaveCalibration(root, c), "");
    EXPECT_EQ(LoadCalibration(root), c);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), 1) << "no temporary file is left";

    // The left plate's date decides: 25 days, 30 days, 31 days.
    EXPECT_FALSE(CalibrationIsOld(c, {2026, 12, 25, 8, 0, 0, 0}));
    EXPECT_FALSE(CalibrationIsOld(c, {2026, 12, 30, 23, 0, 0, 0}));
    EXPECT_TRUE(CalibrationIsOld(c, {2026, 12, 31, 0, 0, 0, 0}));
    EXPECT_TRUE(CalibrationIsOld(StationCalibration{c.left, std::nullopt}, {2026, 12, 1, 0, 0, 0, 0}));

    // A damaged file reads as no calibration, as does a factor that is not above 0.
    for (const char* text : {"{\"calibration\":", "[1,2]", "{\"calibration\":{\"left\":{\"kgPerUnit\":-1}}}"}) {
        std::ofstream(SettingsFilePath(root), std::ios::trunc) << text;
        const StationCalibration read = LoadCalibration(root);
        EXPECT_FALSE(read.left) << text;
    }
}

TEST(PlateCalibration, SamplerReadsAPlatesTotalFromRealDatagramsAndNoticesSilence) {
    test::LoopbackLiveScene live;
    PlateTotalSampler sampler;
    sampler.engine = &live.ui;
    sampler.settings.steadySeconds = 0.4;  // 20 fixed steps
    live.Start();
    live.driver.loop.Add(sampler);
    live.ui.zuojiaoRectify = 5.0f;  // a zero taken earlier does not change the plate's own total

    sampler.Begin();
    while (sampler.Running()) live.Step(test::PlateDatagram(300, 200, 250, 250));  // 1000 / 10
    ASSERT_TRUE(sampler.result);
    EXPECT_TRUE(sampler.result->ok()) << CalibrationRefusalText(sampler.result->refusal);
    EXPECT_NEAR(sampler.result->meanUnits, 100.0, 1e-4);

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
    sampler.Begin();
    const std::string load = test::PlateDatagram(300, 200, 250, 250);
    // The datagram comes 30 ms on; the frame then runs one step, standing for 20 ms on.
    live.driver.clock.Advance(0.03);
    live.sender.Send(live.left.BoundPort(), load);
    ASSERT_TRUE(test::WaitFor([&] { return live.left.weighingScaleQueue.Count() > 0; }));
    live.driver.loop.Tick();
    EXPECT_EQ(live.left.weighingScaleQueue.Count(), 1u);
    while (sampler.Running()) live.Step(load);
    ASSERT_TRUE(sampler.result);
    EXPECT_TRUE(sampler.result->ok()) << CalibrationRefusalText(sampler.result->refusal) << ", spread "
                                      << sampler.result->spreadUnits;
    EXPECT_NEAR(sampler.result->meanUnits, 100.0, 1e-4);
}

}  // namespace
}  // namespace footstation
