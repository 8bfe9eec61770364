// Balance measures: hand-computed series, the conversion to cm, the combined centre, the load
// split, spans, and a real quiet-standing trial against the values its authors published.

#include "review/balance_measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "review/calibrated_load.h"
#include "review/review_fixture.h"

namespace footstation {
namespace {

using Expected = std::map<std::string, double>;  // a measure's name → value; names not listed are absent

// Compares every named measure: present with the value (relative 1e-9) when listed, else absent.
void ExpectMeasures(const CopMeasures& m, std::size_t samples, const Expected& expected) {
    EXPECT_EQ(m.samples, samples);
    for (const NamedMeasure& n : NamedMeasures(m)) {
        const auto it = expected.find(n.name);
        if (it == expected.end()) {
            EXPECT_FALSE(n.value.has_value()) << n.name << " = " << n.value.value_or(0.0);
        } else {
            ASSERT_TRUE(n.value.has_value()) << n.name << " is absent";
            EXPECT_NEAR(*n.value, it->second, 1e-9 * std::max(1.0, std::abs(it->second))) << n.name;
        }
    }
}

CopPath Path(std::initializer_list<std::optional<CopCm>> points) { return CopPath(points); }

TEST(BalanceMeasures, HandComputedSeries) {
    const double pi = 3.14159265358979323846;
    struct Case {
        const char* name;
        CopPath path;
        std::size_t samples;
        Expected expected;
    };
    // At 50 samples a second. The ellipse factor 2 (N + 1)(N − 1) / (N (N − 2)) · F is 71.25 for
    // N = 4 (F = 19) and 1064 for N = 3 (F = 199.5).
    const Case cases[] = {
        {"square path (0,0) (1,0) (1,1) (0,1)", Path({CopCm{0, 0}, CopCm{1, 0}, CopCm{1, 1}, CopCm{0, 1}}), 4,
         {{"meanXCm", 0.5}, {"meanYCm", 0.5}, {"sdXCm", std::sqrt(1.0 / 3)}, {"sdYCm", std::sqrt(1.0 / 3)},
          {"rangeXCm", 1}, {"rangeYCm", 1}, {"meanDistanceCm", std::sqrt(0.5)}, {"rmsDistanceCm", std::sqrt(0.5)},
          {"pathLengthCm", 3}, {"meanVelocityCmPerS", 37.5}, {"meanVelocityXCmPerS", 25}, {"meanVelocityYCmPerS", 12.5},
          {"ellipseArea95Cm2", pi / 3 * 71.25}, {"ellipseMajorSemiAxisCm", std::sqrt(23.75)},
          {"ellipseMinorSemiAxisCm", std::sqrt(23.75)},  // round: no major axis, no angle
          // Each of the 3 steps sweeps 0.5 cm² about the mean point, over T = 0.08 s. The spectrum:
          // L = 2, 3 segments; both bins (0 and 25 Hz) hold 1/300 (x) + 1/600 (y) cm²/Hz.
          {"swayAreaCm2PerS", 1.5 / 0.16}, {"meanFrequencyHz", 37.5 / (2 * pi * std::sqrt(0.5))},
          {"totalPowerCm2", 0.125}, {"spectralMeanFrequencyHz", 12.5}, {"centroidalFrequencyHz", 25 / std::sqrt(2.0)},
          {"frequencyDispersion", std::sqrt(0.5)}, {"medianFrequencyHz", 12.5}, {"powerFrequency95Hz", 23.75},
          {"medianFrequencyXHz", 12.5}, {"medianFrequencyYHz", 12.5}}},
        {"line (0,0) (1,1) (2,2)", Path({CopCm{0, 0}, CopCm{1, 1}, CopCm{2, 2}}), 3,
         {{"meanXCm", 1}, {"meanYCm", 1}, {"sdXCm", 1}, {"sdYCm", 1}, {"rangeXCm", 2}, {"rangeYCm", 2},
          {"meanDistanceCm", 2 * std::sqrt(2.0) / 3}, {"rmsDistanceCm", std::sqrt(4.0 / 3)},
          {"pathLengthCm", 2 * std::sqrt(2.0)}, {"meanVelocityCmPerS", 2 * std::sqrt(2.0) / 0.06},
          {"meanVelocityXCmPerS", 2 / 0.06}, {"meanVelocityYCmPerS", 2 / 0.06}, {"ellipseArea95Cm2", 0},
          {"ellipseMajorSemiAxisCm", std::sqrt(2 * 1064.0)}, {"ellipseMinorSemiAxisCm", 0}, {"ellipseAngleDeg", 45},
          {"swayAreaCm2PerS", 0}, {"meanFrequencyHz", (2 * std::sqrt(2.0) / 0.06) / (2 * pi * 2 * std::sqrt(2.0) / 3)}}},
        {"line straight back (0,1) (0,0) (0,-1): angle 90", Path({CopCm{0, 1}, CopCm{0, 0}, CopCm{0, -1}}), 3,
         {{"meanXCm", 0}, {"meanYCm", 0}, {"sdXCm", 0}, {"sdYCm", 1}, {"rangeXCm", 0}, {"rangeYCm", 2},
          {"meanDistanceCm", 2.0 / 3}, {"rmsDistanceCm", std::sqrt(2.0 / 3)}, {"pathLengthCm", 2},
          {"meanVelocityCmPerS", 2 / 0.06}, {"meanVelocityXCmPerS", 0}, {"meanVelocityYCmPerS", 2 / 0.06},
          {"ellipseArea95Cm2", 0}, {"ellipseMajorSemiAxisCm", std::sqrt(1064.0)}, {"ellipseMinorSemiAxisCm", 0},
          {"ellipseAngleDeg", 90}, {"swayAreaCm2PerS", 0}, {"meanFrequencyHz", (2 / 0.06) / (2 * pi * 2.0 / 3)}}},
        {"two samples (0,0) (3,4): no ellipse", Path({CopCm{0, 0}, CopCm{3, 4}}), 2,
         {{"meanXCm", 1.5}, {"meanYCm", 2}, {"sdXCm", std::sqrt(4.5)}, {"sdYCm", std::sqrt(8.0)}, {"rangeXCm", 3},
          {"rangeYCm", 4}, {"meanDistanceCm", 2.5}, {"rmsDistanceCm", 2.5}, {"pathLengthCm", 5},
          {"meanVelocityCmPerS", 125}, {"meanVelocityXCmPerS", 75}, {"meanVelocityYCmPerS", 100},
          {"swayAreaCm2PerS", 0}, {"meanFrequencyHz", 125 / (2 * pi * 2.5)}}},
        {"constant point", Path({CopCm{2, -1}, CopCm{2, -1}, CopCm{2, -1}, CopCm{2, -1}, CopCm{2, -1}}), 5,
         {{"meanXCm", 2}, {"meanYCm", -1}, {"sdXCm", 0}, {"sdYCm", 0}, {"rangeXCm", 0}, {"rangeYCm", 0},
          {"meanDistanceCm", 0}, {"rmsDistanceCm", 0}, {"pathLengthCm", 0}, {"meanVelocityCmPerS", 0},
          {"meanVelocityXCmPerS", 0}, {"meanVelocityYCmPerS", 0}, {"ellipseArea95Cm2", 0},
          {"ellipseMajorSemiAxisCm", 0}, {"ellipseMinorSemiAxisCm", 0}, {"swayAreaCm2PerS", 0},
          {"totalPowerCm2", 0}}},  // no sway: no frequency
        {"one sample", Path({CopCm{1, 2}}), 1,
         {{"meanXCm", 1}, {"meanYCm", 2}, {"rangeXCm", 0}, {"rangeYCm", 0}, {"meanDistanceCm", 0}, {"rmsDistanceCm", 0}}},
        {"a foot without load", Path({std::nullopt, std::nullopt, std::nullopt, std::nullopt}), 0, {}},
        {"no samples", Path({}), 0, {}},
        // The foot is lifted at sample 1: no step joins sample 0 to sample 2.
        {"lifted in between (0,0) - (10,0) (11,0)", Path({CopCm{0, 0}, std::nullopt, CopCm{10, 0}, CopCm{11, 0}}), 3,
         {{"meanXCm", 7}, {"meanYCm", 0}, {"sdXCm", std::sqrt(37.0)}, {"sdYCm", 0}, {"rangeXCm", 11}, {"rangeYCm", 0},
          {"meanDistanceCm", 14.0 / 3}, {"rmsDistanceCm", std::sqrt(74.0 / 3)}, {"pathLengthCm", 1},
          {"meanVelocityCmPerS", 1 / 0.06}, {"meanVelocityXCmPerS", 1 / 0.06}, {"meanVelocityYCmPerS", 0},
          {"ellipseArea95Cm2", 0}, {"ellipseMajorSemiAxisCm", std::sqrt(37 * 1064.0)}, {"ellipseMinorSemiAxisCm", 0},
          {"ellipseAngleDeg", 0}, {"swayAreaCm2PerS", 0}, {"meanFrequencyHz", (1 / 0.06) / (2 * pi * 14.0 / 3)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectMeasures(MeasureCopPath(c.path, {0, c.path.size()}, kRecordingRateHz), c.samples, c.expected);
    }
}

TEST(BalanceMeasures, SpanPicksItsSamples) {
    // The square path inside other points: measuring samples 2..5 gives the square's figures.
    const CopPath path = Path({CopCm{50, 50}, CopCm{-50, 9}, CopCm{0, 0}, CopCm{1, 0}, CopCm{1, 1}, CopCm{0, 1}, CopCm{7, 7}});
    const CopMeasures m = MeasureCopPath(path, {2, 4}, kRecordingRateHz);
    EXPECT_EQ(m.samples, 4u);
    EXPECT_DOUBLE_EQ(*m.pathLengthCm, 3.0);
    EXPECT_DOUBLE_EQ(*m.rangeXCm, 1.0);
    // A span beyond the end is cut to the path.
    EXPECT_EQ(MeasureCopPath(path, {5, 100}, kRecordingRateHz).samples, 2u);
    EXPECT_EQ(MeasureCopPath(path, {100, 5}, kRecordingRateHz).samples, 0u);

    struct SecondsCase {
        std::optional<double> from, to;
        std::size_t first, count;
    };
    for (const SecondsCase& c : {SecondsCase{std::nullopt, std::nullopt, 0, 3000}, SecondsCase{1.0, 2.0, 50, 50},
                                 SecondsCase{0.01, std::nullopt, 1, 2999}, SecondsCase{-5.0, 0.1, 0, 5},
                                 SecondsCase{59.0, 100.0, 2950, 50}, SecondsCase{2.0, 1.0, 100, 0}}) {
        const SampleSpan s = SpanFromSeconds(c.from, c.to, kRecordingRateHz, 3000);
        EXPECT_EQ(s.first, c.first) << c.from.value_or(-1) << " " << c.to.value_or(-1);
        EXPECT_EQ(s.count, c.count) << c.from.value_or(-1) << " " << c.to.value_or(-1);
    }
    struct PercentCase {
        double start, end;
        std::size_t first, count;
    };
    // 101 samples: index = percent.
    for (const PercentCase& c : {PercentCase{0, 100, 0, 101}, PercentCase{-5, 120, 0, 101}, PercentCase{25, 75, 25, 51},
                                 PercentCase{50, 50, 50, 1}, PercentCase{60, 40, 60, 1}, PercentCase{10.2, 10.4, 10, 1}}) {
        const SampleSpan s = SpanFromPercent(c.start, c.end, 101);
        EXPECT_EQ(s.first, c.first) << c.start << " " << c.end;
        EXPECT_EQ(s.count, c.count) << c.start << " " << c.end;
    }
    EXPECT_EQ(SpanFromPercent(0, 100, 0).count, 0u);
}

using test::Sample;

TEST(BalanceMeasures, CentimetresAndCombinedCentre) {
    const PlateGeometry plates;  // 16 cm × 30 cm, centres 20 cm apart
    // The left foot at its plate's outer edge, half-way to the front; the right half-way to its inner side.
    const WeighingScaleCapture left = Sample(548.0f, 528.5f, 30.0f);
    const WeighingScaleCapture right = Sample(-274.0f, -1057.0f, 10.0f);
    EXPECT_EQ(FootCopCm(left, plates), (CopCm{8.0, 7.5}));
    EXPECT_EQ(FootCopCm(right, plates), (CopCm{-4.0, -15.0}));
    // Left at x = −10 − 8 = −18, right at 10 − 4 = 6 (+x to the person's right): (30 · −18 + 10 · 6) / 40.
    const std::optional<CopCm> both = CombinedCopCm(left, right, plates);
    ASSERT_TRUE(both);
    EXPECT_DOUBLE_EQ(both->x, -12.0);
    EXPECT_DOUBLE_EQ(both->y, (30 * 7.5 + 10 * -15.0) / 40);

    // Other plates: 20 cm × 40 cm, 30 cm apart.
    const PlateGeometry big{20.0, 40.0, 30.0};
    EXPECT_EQ(FootCopCm(left, big), (CopCm{10.0, 10.0}));
    EXPECT_DOUBLE_EQ(CombinedCopCm(left, right, big)->x, (30 * (-15.0 - 10.0) + 10 * (15.0 - 5.0)) / 40);

    // A foot without load (an empty plate's noise below 0.5, or below 0 after zeroing) weighs
    // nothing; both without: none.
    EXPECT_EQ(CombinedCopCm(left, Sample(300.0f, 0.0f, -0.5f), plates), (CopCm{-18.0, 7.5}));
    EXPECT_EQ(CombinedCopCm(left, Sample(548.0f, 0.0f, 0.4f), plates), (CopCm{-18.0, 7.5}));
    EXPECT_DOUBLE_EQ(CombinedCopCm(left, Sample(0.0f, 0.0f, 0.5f), plates)->x, (30 * -18.0 + 0.5 * 10.0) / 30.5);
    EXPECT_EQ(CombinedCopCm(Sample(0, 0, 0), right, plates), (CopCm{6.0, -15.0}));
    EXPECT_FALSE(CombinedCopCm(Sample(10, 10, 0), Sample(10, 10, -1), plates));

    EXPECT_DOUBLE_EQ(ParsePlateSize("16x30")->widthCm, 16.0);
    EXPECT_DOUBLE_EQ(ParsePlateSize("20.5X40")->lengthCm, 40.0);
    for (const char* bad : {"16", "16x", "x30", "0x30", "16x-3", "16x30cm", "16x2000", ""})
        EXPECT_FALSE(ParsePlateSize(bad)) << bad;
    EXPECT_DOUBLE_EQ(*ParsePlateDistance("22.5"), 22.5);
    EXPECT_FALSE(ParsePlateDistance("0"));
    EXPECT_FALSE(ParsePlateDistance("nan"));
}

TEST(BalanceMeasures, RecordingLoadsAndFeetWithoutLoad) {
    Pressure1 rec;
    // Left share 75 %, 25 %, then only the noise of empty plates; the right list is one longer (cut off).
    rec.zuoList = {Sample(0, 0, 30), Sample(548, 0, 10), Sample(100, 100, 0.3f)};
    rec.youList = {Sample(0, 0, 10), Sample(0, 0, 30), Sample(-548, 1057, 0.2f), Sample(9, 9, 99)};
    const RecordingMeasures measures(rec, PlateGeometry{});
    ASSERT_EQ(measures.Samples(), 3u);
    const BalanceMeasures m = measures.MeasureAll();
    EXPECT_EQ(m.load.samples, 3u);
    EXPECT_EQ(m.load.loadedSamples, 2u);
    EXPECT_DOUBLE_EQ(*m.load.meanLeftSharePercent, 50.0);
    EXPECT_DOUBLE_EQ(*m.load.sdLeftSharePercent, std::sqrt(2 * 25.0 * 25.0));
    // The mean loads over the samples with load, as the share: left + right = total.
    EXPECT_DOUBLE_EQ(*m.load.meanTotal, 40.0);
    EXPECT_DOUBLE_EQ(*m.load.meanLeft, 20.0);
    EXPECT_DOUBLE_EQ(*m.load.meanRight, 20.0);
    EXPECT_EQ(m.left.samples, 2u);  // the third sample carries no load
    EXPECT_DOUBLE_EQ(*m.left.pathLengthCm, 8.0);
    EXPECT_EQ(m.combined.samples, 2u);
    // Combined x: (30 · −10 + 10 · 10) / 40 = −5, then (10 · −18 + 30 · 10) / 40 = 3.
    EXPECT_DOUBLE_EQ(*m.combined.pathLengthCm, 8.0);

    // A span without any load: every figure that needs a sample is absent, none is NaN.
    const BalanceMeasures empty = measures.Measure({2, 1});
    ExpectMeasures(empty.left, 0, {});
    ExpectMeasures(empty.combined, 0, {});
    EXPECT_FALSE(empty.load.meanLeftSharePercent);
    EXPECT_FALSE(empty.load.meanTotal);

    // Values that are not numbers do not count.
    rec.zuoList[1].posX = std::nanf("");
    rec.youList[1].sum = INFINITY;
    const BalanceMeasures odd = RecordingMeasures(rec, PlateGeometry{}).MeasureAll();
    EXPECT_EQ(odd.left.samples, 1u);
    EXPECT_EQ(odd.combined.samples, 1u);
    for (const NamedMeasure& n : NamedMeasures(odd.load))
        EXPECT_TRUE(std::isfinite(n.value.value_or(0.0))) << n.name;
}

// A left plate silent for samples 2 … 4 holds its last reading (x 4 cm, 40 total units) there:
// those samples count for neither the left foot, both feet nor the load, as a lifted foot's do not.
TEST(BalanceMeasures, SilentAndDamagedSpansAreLeftOut) {
    Pressure1 rec;
    rec.zuoList = {Sample(0, 0, 30), Sample(274, 0, 40), Sample(274, 0, 40), Sample(274, 0, 40), Sample(274, 0, 40), Sample(0, 0, 30)};
    rec.youList.assign(6, Sample(0, 0, 30));
    const std::vector<SilentSpan> spans = {{false, 2, 5, SilentSpan::Kind::Silent, ""},
                                           {true, 5, 9, SilentSpan::Kind::Damaged, ""},  // runs past the end
                                           {true, 0, 2, SilentSpan::Kind::Device, "10.0.0.1 10.0.0.2"}};

    const BalanceMeasures before = RecordingMeasures(rec, PlateGeometry{}).MeasureAll();
    EXPECT_EQ(before.left.samples, 6u);
    EXPECT_DOUBLE_EQ(*before.left.pathLengthCm, 8.0);
    EXPECT_DOUBLE_EQ(*before.load.meanLeft, (30.0 + 4 * 40.0 + 30.0) / 6);

    const RecordingMeasures measures(rec, PlateGeometry{}, kRecordingRateHz, spans);
    EXPECT_EQ(measures.LeftLoads()[3], 40.0f);  // kept as recorded, for the charts
    const BalanceMeasures m = measures.MeasureAll();
    EXPECT_EQ(m.left.samples, 3u);  // 0, 1 and 5
    EXPECT_EQ(m.left.leftOut, 3u);
    // One step of 4 cm (0 → 1); 1 and 5 do not follow each other.
    EXPECT_DOUBLE_EQ(*m.left.pathLengthCm, 4.0);
    EXPECT_DOUBLE_EQ(*m.left.meanVelocityCmPerS, 4.0 / (3 / 50.0));
    EXPECT_DOUBLE_EQ(*m.left.meanXCm, 4.0 / 3);  // the foot's own frame: 0, 4 and 0 cm
    // The damaged sample 5 of the right plate is left out; another device's readings are not.
    EXPECT_EQ(m.right.samples, 5u);
    EXPECT_EQ(m.right.leftOut, 1u);
    EXPECT_EQ(m.combined.samples, 2u);
    EXPECT_EQ(m.combined.leftOut, 4u);
    EXPECT_EQ(m.load.samples, 6u);
    EXPECT_EQ(m.load.leftOut, 4u);
    EXPECT_EQ(m.load.loadedSamples, 2u);
    EXPECT_DOUBLE_EQ(*m.load.meanLeft, 35.0);
    EXPECT_DOUBLE_EQ(*m.load.meanLeftSharePercent, (50.0 + 40.0 / 70.0 * 100.0) / 2);
    ASSERT_EQ(measures.LeftOutSpans().size(), 2u);
    EXPECT_EQ(measures.LeftOutSpans()[1].end, 6u);  // limited to the recording
    EXPECT_EQ(m.leftOutSpans.size(), 2u);

    // The kg loads leave the same samples out (left factor 0.5, right 0.25).
    StationCalibration calibration;
    calibration.left = PlateCalibration{0.5, "2026-01-01"};
    calibration.right = PlateCalibration{0.25, "2026-01-01"};
    const CalibratedLoads kg = MeasureLoadsKg(m.load, calibration);
    EXPECT_DOUBLE_EQ(*kg.leftMeanKg, 35.0 * 0.5);
    EXPECT_DOUBLE_EQ(*kg.bothMeanKg, (30 * 0.5 + 30 * 0.25 + 40 * 0.5 + 30 * 0.25) / 2);

    // A span that holds part of the silence: its own samples, and the texts name what it leaves out.
    const BalanceMeasures part = measures.Measure({3, 2});
    EXPECT_EQ(part.left.samples, 0u);
    EXPECT_EQ(part.left.leftOut, 2u);
    EXPECT_EQ(part.right.leftOut, 0u);
    ASSERT_EQ(part.leftOutSpans.size(), 1u);
    EXPECT_EQ(LeftOutText(part.leftOutSpans, 3, 5), "left plate silent 0.06 s – 0.10 s (2 samples)");
    EXPECT_EQ(LeftOutText(spans), "left plate silent 0.04 s – 0.10 s (3 samples); right plate: journal damaged 0.10 s – 0.18 s (4 samples)");
    EXPECT_EQ(LeftOutSamples(spans, true, 0, 6), 1u);
    EXPECT_TRUE(measures.Measure({0, 2}).leftOutSpans.empty());
}

// BDS00001: quiet standing, 60 s at 100 Hz; its authors published the 95 % ellipse area
// 0.9446915167229832 cm², the mean velocity 0.620189911656219 cm/s and the mean frequency of the
// power spectrum 0.2565758824783575 Hz (not documented how: the Welch spectrum here comes within 3e-5).
TEST(BalanceMeasures, RealTrialReproducesPublishedValues) {
    const std::string file = std::string(FOOTSTATION_SHARED_DATA_DIR) + "/BDS00001.txt";
    std::ifstream in(file);
    ASSERT_TRUE(in) << "cannot open " << file;
    std::string line;
    std::getline(in, line);  // header
    CopPath path;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        double column[9];
        for (double& v : column) row >> v;
        ASSERT_TRUE(row) << line;
        path.push_back(CopCm{column[7], column[8]});  // COPx medio-lateral, COPy anterior-posterior, cm
    }
    ASSERT_EQ(path.size(), 6000u);
    const CopMeasures m = MeasureCopPath(path, {0, path.size()}, 100.0);
    EXPECT_NEAR(*m.ellipseArea95Cm2, 0.9446915167229832, 0.9446915167229832 * 1e-9);
    EXPECT_NEAR(*m.meanVelocityCmPerS, 0.620189911656219, 0.620189911656219 * 1e-9);
    EXPECT_NEAR(*m.spectralMeanFrequencyHz, 0.2565758824783575, 1e-4);
}

}  // namespace
}  // namespace footstation
