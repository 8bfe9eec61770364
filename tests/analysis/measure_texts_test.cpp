// The measures panel's texts: fixed decimals, a dash where the span cannot give a measure, the
// load line with or without the calibration.

#include <gtest/gtest.h>

#include "analysis/measure_texts.h"
#include "core/number_format.h"
#include "review/review_fixture.h"

namespace footstation {
namespace {

TEST(MeasureTexts, CellsLoadAndSpanLines) {
    const Pressure1 p = test::MakeRecording(300, [](int) { return 30.0f; }, [](int) { return 25.0f; });
    const RecordingMeasures prepared(p, PlateGeometry{});
    const BalanceMeasures two = prepared.Measure({100, 2});  // too few samples for an ellipse
    const std::vector<MeasureRowText> rows = MeasuresPanelRows(two);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].key, "samples");
    EXPECT_EQ(rows[0].cells, (std::array<std::string, 3>{"2", "2", "2"}));
    for (const MeasureRowText& r : rows) {
        if (r.key == "ellipseArea95Cm2") {
            EXPECT_EQ(r.cells[2], "–");
        }
        if (r.key == "pathLengthCm") {
            EXPECT_EQ(r.cells[0], FormatFixed(*two.left.pathLengthCm, 1));
        }
        EXPECT_NE(r.key, "meanXCm");
    }
    EXPECT_EQ(SpanLine(two), "2.00 s – 2.04 s · 2 samples");
    EXPECT_EQ(LoadLine(two.load, {}, false), "Left share 54.5 % ± 0.0 %   ·   mean total 55.0 (left 30.0, right 25.0)   ·   not calibrated");
    EXPECT_TRUE(LoadLine(two.load, {15.0, 10.0, std::nullopt}, true).ends_with("in kg: left 15.0, right 10.0, both –"));
    EXPECT_EQ(MeasureCell(-0.0001, 2), "0.00");
}

}  // namespace
}  // namespace footstation
