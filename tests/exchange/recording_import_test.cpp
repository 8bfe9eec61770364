// Other programs' recordings made into station recordings: another writer's C3D, the real PDS
// (two plates) and BDS (one platform) trials, which the review, the measures and the report then
// read; and the sources that cannot be mapped, refused with what is missing.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "exchange/c3d_file.h"
#include "exchange/recording_export.h"
#include "exchange/recording_import.h"
#include "recordings/trial_keeper.h"
#include "review/balance_measures.h"
#include "review/calibrated_load.h"
#include "review/review_fixture.h"
#include "storage/data_file.h"
#include "support/test_support.h"

namespace footstation {
namespace {

const std::filesystem::path kShared = FOOTSTATION_SHARED_DATA_DIR;
const LocalDateTime kNow{2027, 1, 5, 9, 30, 0, 250};

TEST(RecordingImport, AnotherWritersC3dBecomesBothFeet) {
    const std::string bytes = test::ReadFile(std::filesystem::path(FOOTSTATION_FIXTURES_DIR) / "c3d/two_platforms_type2.c3d");
    const PlateGeometry plates{40.0, 60.0, 50.0};
    const ImportedRecording r = ReadForImport(bytes, plates, kNow);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.source, "C3D, 2 force platforms of type 2");
    ASSERT_EQ(r.samples.zuoList.size(), 25u);  // 0.5 s at 200 Hz, every fourth analog sample
    ASSERT_EQ(r.calibration.left->kgPerUnit, 1.0);
    EXPECT_EQ(r.calibration.left->date, "2027-01-05T09:30:00");
    for (std::size_t k = 0; k < 25; ++k) {
        const double w = 2 * 3.14159265358979323846 * static_cast<double>(k) / 50.0;
        for (const bool right : {false, true}) {
            const WeighingScaleCapture& s = right ? r.samples.youList[k] : r.samples.zuoList[k];
            const double fz = right ? 250 - 15 * std::cos(w) : 300 + 20 * std::sin(w);
            const double cx = (right ? -12 : 10) * std::sin(w) + (right ? -3 : 5);  // mm on its platform
            const double cy = (right ? 25 : 20) * std::cos(w) - 7;                  // the platform's y is backwards
            EXPECT_NEAR(s.sum, fz / kStandardGravity, 1e-3) << k;
            const CopCm cm = FootCopCm(s, plates);
            EXPECT_NEAR(cm.x, (right ? cx : -cx) / 10.0, 1e-4) << k;  // cm towards the plate's outer side
            EXPECT_NEAR(cm.y, -cy / 10.0, 1e-4) << k;
            // The corner loads say the same as the position.
            const float T = s.TopLeft + s.TopRight + s.BottomLeft + s.BottomRight;
            EXPECT_NEAR(T / 10.0f, s.sum, 1e-3);
            const float outward = right ? s.TopRight + s.BottomRight - s.TopLeft - s.BottomLeft
                                        : s.TopLeft + s.BottomLeft - s.TopRight - s.BottomRight;
            EXPECT_NEAR(outward / T * 548.0f, s.posX, 1e-2);
        }
    }
}

TEST(RecordingImport, OwnC3dExportComesBack) {
    test::TempDir dir;
    Pressure1 p;
    for (int k = 0; k < 60; ++k) {
        WeighingScaleCapture l, r;
        // Corners as the plates give them: 300 readings on the inner side, more on the outer.
        l.TopLeft = 400.0f + static_cast<float>(k), l.BottomLeft = 350.0f, l.TopRight = 300.0f, l.BottomRight = 250.0f;
        r.TopRight = 420.0f, r.BottomRight = 380.0f - static_cast<float>(k), r.TopLeft = 310.0f, r.BottomLeft = 260.0f;
        for (WeighingScaleCapture* s : {&l, &r}) s->sum = (s->TopLeft + s->TopRight + s->BottomLeft + s->BottomRight) / 10.0f;
        l.posX = (l.TopLeft + l.BottomLeft - l.TopRight - l.BottomRight) / (l.sum * 10.0f) * 548.0f;
        l.posY = (l.TopLeft + l.TopRight - l.BottomLeft - l.BottomRight) / (l.sum * 10.0f) * 1057.0f;
        r.posX = (r.TopRight + r.BottomRight - r.TopLeft - r.BottomLeft) / (r.sum * 10.0f) * 548.0f;
        r.posY = (r.TopLeft + r.TopRight - r.BottomLeft - r.BottomRight) / (r.sum * 10.0f) * 1057.0f;
        p.zuoList.push_back(l);
        p.youList.push_back(r);
    }
    ExportTrial trial;
    trial.calibration.left = PlateCalibration{0.1, "2026-12-25T14:50:00"};
    trial.calibration.right = PlateCalibration{0.1, "2026-12-25T14:50:00"};
    const ExportContent c3d = ExportRecording(p, {}, ExportFormat::C3d, trial);
    const ImportedRecording back = ReadForImport(c3d.text, {}, kNow);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.source, "C3D, 2 force platforms of type 3");
    ASSERT_EQ(back.samples.zuoList.size(), 60u);
    for (std::size_t k = 0; k < 60; ++k)
        for (const bool right : {false, true}) {
            const WeighingScaleCapture& s = right ? p.youList[k] : p.zuoList[k];
            const WeighingScaleCapture& b = right ? back.samples.youList[k] : back.samples.zuoList[k];
            EXPECT_NEAR(b.sum, s.sum * 0.1, 1e-4) << k;  // kg, at 1 kg a unit
            EXPECT_NEAR(b.posX, s.posX, 1e-3) << k;
            EXPECT_NEAR(b.posY, s.posY, 1e-3) << k;
            // The corners are shared anew from the load and its position: their sum is the same.
            EXPECT_NEAR(b.TopLeft + b.TopRight + b.BottomLeft + b.BottomRight,
                        (s.TopLeft + s.TopRight + s.BottomLeft + s.BottomRight) * 0.1, 1e-2) << k;
        }
}

struct ImportedReview : test::ReviewFixture {};

TEST_F(ImportedReview, PdsTrialOpensInTheReviewAndMeasuresInKilograms) {
    const std::string text = test::ReadFile(kShared / "PDS13OR1grf.txt");
    const ImportedRecording r = ReadForImport(text, {}, kNow);
    ASSERT_TRUE(r.ok()) << r.error;
    const ImportSave save = SaveImport(r, dir.path(), kNow);
    ASSERT_TRUE(save.ok()) << save.error;
    EXPECT_EQ(save.baseName, "recording_2027_01_05_09_30_00_250");
    EXPECT_EQ(save.dataFile, StorageLayout::DataFilePath(save.baseName));
    // A second import at the same moment takes a name of its own; nothing is replaced.
    const ImportSave again = SaveImport(r, dir.path(), kNow);
    EXPECT_EQ(again.baseName, "recording_2027_01_05_09_30_00_250-2");

    Open(save.baseName, 3000);  // 60 s of 100 Hz rows at 50 samples a second
    const RecordingRead read = ReadDataFile(save.dataFile);
    const StationCalibration calibration = RecordingCalibration(save.dataFile);
    const CalibratedLoads kg = MeasureLoadsKg(RecordingMeasures(read, {}).Measure({0, 3000}).load, calibration);
    // The data set's means: about 346 N left and 289 N right.
    EXPECT_NEAR(*kg.leftMeanKg * kStandardGravity, 346.0, 8.0);
    EXPECT_NEAR(*kg.rightMeanKg * kStandardGravity, 289.0, 8.0);
    // Each foot sways about its own mean, within the data set's ±2 cm forwards and ±0.6 cm sideways.
    const BalanceMeasures m = RecordingMeasures(read, {}).Measure({0, 3000});
    EXPECT_NEAR(*m.left.meanXCm, 0.0, 1e-3);  // the mean of the 100 Hz rows
    EXPECT_NEAR(*m.right.meanYCm, 0.0, 1e-3);
    EXPECT_LT(*m.left.rangeYCm, 5.0);
    EXPECT_LT(*m.right.rangeXCm, 1.5);
    EXPECT_GT(*m.right.rangeXCm, 0.1);
}

TEST(RecordingImport, BdsPlatformUnderBothFeetKeepsItsPublishedSway) {
    const ImportedRecording r = ReadForImport(test::ReadFile(kShared / "BDS00001.txt"), {}, kNow);
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.samples.zuoList.size(), 3000u);
    const BalanceMeasures m = RecordingMeasures(r.samples, {}).Measure({0, 3000});
    // Published from the 100 Hz rows: 0.9446915167 cm² and 0.6201899117 cm/s; every second row of
    // them gives nearly the same.
    EXPECT_NEAR(*m.combined.ellipseArea95Cm2, 0.9446915167, 0.01);
    EXPECT_NEAR(*m.combined.meanVelocityCmPerS, 0.6201899117, 0.01);
    EXPECT_NEAR(*m.load.meanLeftSharePercent, 50.0, 1e-6);
}

TEST(RecordingImport, WhatCannotBeMappedIsRefusedWithWhatIsMissing) {
    C3dFile noPlatforms;
    noPlatforms.frames = 2;
    noPlatforms.pointRate = 100;
    noPlatforms.analogChannels = 1;
    noPlatforms.analog = {1, 2};
    C3dFile typeOne = noPlatforms;
    typeOne.Set("FORCE_PLATFORM", C3dParameter::Ints("USED", {1}));
    typeOne.Set("FORCE_PLATFORM", C3dParameter::Ints("TYPE", {1}));
    typeOne.Set("FORCE_PLATFORM", C3dParameter::Floats("CORNERS", std::vector<double>(12, 0.0), {3, 4, 1}));
    typeOne.Set("FORCE_PLATFORM", C3dParameter::Floats("ORIGIN", {0, 0, 0}, {3, 1}));
    typeOne.Set("FORCE_PLATFORM", C3dParameter::Ints("CHANNEL", {1, 1, 1, 1, 1, 1}, {6, 1}));
    C3dFile textChannels = typeOne;  // CHANNEL as text: no channel numbers
    textChannels.Set("FORCE_PLATFORM", C3dParameter::Strings("CHANNEL", {"123456"}));
    C3dFile noCorners = typeOne;
    noCorners.groups.back().parameters.erase(noCorners.groups.back().parameters.begin() + 2);
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    for (const Case& c : {
             Case{"no platform", WriteC3d(noPlatforms), "has no force platform"},
             Case{"type 1", WriteC3d(typeOne), "is of type 1: only types 2, 3 and 4 are read"},
             Case{"no corners", WriteC3d(noCorners), "lacks TYPE, CORNERS, ORIGIN or CHANNEL"},
             Case{"text channels", WriteC3d(textChannels), "lacks TYPE, CORNERS, ORIGIN or CHANNEL"},
             Case{"no time", "Fz\tCOPx\tCOPy\n1\t2\t3\n", "no time column"},
             Case{"no centre of pressure", "time\tleft_force_z\n0\t300\n", "no centre of pressure"},
             Case{"half a foot", "time\tleft_cop_x\n0\t0.1\n", "no left_cop_y, right_cop_x or right_cop_y"},
             Case{"PDS without positions", "Time\tLGRF_Y\tRGRF_Y\n0\t300\t300\n", "LCOP_X, LCOP_Z, RCOP_X and RCOP_Z"},
             Case{"a word", "time\tcopx\tcopy\n0\t1\tx\n", "row 2, column copy: \"x\" is not a number"},
             Case{"time backwards", "time\tcopx\tcopy\n0\t1\t1\n0\t1\t1\n", "does not increase at row 3"},
             Case{"header alone", "time\tcopx\tcopy\n", "a header row and at least one row"},
         }) {
        const ImportedRecording r = ReadForImport(c.bytes, {}, kNow);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.what << ": " << r.error;
    }
}

TEST(RecordingImport, TableWithoutForcesGetsNominalLoadsAndNoCalibration) {
    // Centres of pressure in cm at 25 Hz, one platform: resampled to 50 Hz between the rows.
    const ImportedRecording r = ReadForImport("time\tCOPx[cm]\tCOPy[cm]\n0\t1\t-2\n0.04\t3\t-2\n0.08\t1\t-6\n", {}, kNow);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_FALSE(r.calibration.left);
    ASSERT_EQ(r.samples.zuoList.size(), 5u);
    const double expectedX[5] = {1, 2, 3, 2, 1}, expectedY[5] = {-2, -2, -2, -4, -6};
    for (std::size_t k = 0; k < 5; ++k) {
        const std::optional<CopCm> both = CombinedCopCm(r.samples.zuoList[k], r.samples.youList[k], {});
        ASSERT_TRUE(both);
        EXPECT_NEAR(both->x, expectedX[k] - 5.0 / 3, 1e-5) << k;  // about the rows' mean
        EXPECT_NEAR(both->y, expectedY[k] + 10.0 / 3, 1e-5) << k;
        EXPECT_EQ(r.samples.zuoList[k].sum, 5.0f);  // half of the nominal 10 on each plate
    }
}

}  // namespace
}  // namespace footstation
