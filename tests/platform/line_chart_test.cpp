// The line chart's y axis maximum and the headless chart.

#include "platform/line_chart.h"

#include <gtest/gtest.h>

#include <cmath>

namespace footstation {
namespace {

// The axis has five equal steps of a round size, and the smallest that reaches the data is wanted.
// For 37 a step must be at least 7.4, so it is 8 and the maximum 40; for 101 it must be at least
// 20.2, so it is 30 and the maximum 150. Zero, negative and NaN data give 1.
TEST(NiceAxisMaximum, FiveNiceIntervalsReachingTheData) {
    struct Case {
        double data, max;
    };
    const Case cases[] = {
        {37, 40},   {40, 40},     {36.01, 40}, {100, 100},  {101, 150}, {180, 200}, {950, 1000}, {1, 1},
        {0.3, 0.3}, {0.71, 0.8},  {7, 8},      {49.5, 50},  {23, 25},   {0, 1},     {-3, 1},     {std::nan(""), 1},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(NiceAxisMaximum(c.data), c.max) << c.data;
    // The factor 1.37 lands on different leading digits in each decade.
    for (double d = 0.013; d < 5e6; d *= 1.37) {
        const double m = NiceAxisMaximum(d);
        EXPECT_GE(m, d);
        EXPECT_LE(m, d * 2.5 + 1e-9) << d;  // never far above the data
    }
}

TEST(HeadlessLineChart, SeriesAxesAndTheMaximumOfAllData) {
    HeadlessLineChart chart({"a", "b"});
    ASSERT_NE(chart.GetSerie("a"), nullptr);
    EXPECT_EQ(chart.GetSerie("c"), nullptr);
    chart.GetSerie("a")->AddData(0, 12);
    chart.GetSerie("b")->AddData(0, 33);
    chart.FirstXAxis()->AddLabel("1");
    EXPECT_EQ(chart.FirstYAxis()->MaxValue(), 40.0);
    // With no data left the maximum falls back to 1.
    chart.ClearData();  // series only: the labels stay
    EXPECT_EQ(chart.Data("b").size(), 0u);
    EXPECT_EQ(chart.Labels().size(), 1u);
    EXPECT_EQ(chart.FirstYAxis()->MaxValue(), 1.0);
    chart.FirstXAxis()->ClearLabels();
    EXPECT_EQ(chart.FirstXAxis()->LabelCount(), 0u);
}

}  // namespace
}  // namespace footstation
