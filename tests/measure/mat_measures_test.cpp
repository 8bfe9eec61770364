// The mats' measures on crafted frames whose answers are known: peak and its cell, contact area,
// centre of pressure, and the fore-, mid- and rearfoot shares over a trial.

#include <gtest/gtest.h>

#include "measure/mat_measures.h"

namespace footstation {
namespace {

MatCells Cells(std::initializer_list<std::tuple<int, int, int>> set) {
    MatCells c{};
    for (auto [row, column, value] : set) c[static_cast<std::size_t>(row * 32 + column)] = static_cast<std::uint8_t>(value);
    return c;
}

TEST(MatMeasures, OneFrame) {
    const struct {
        const char* what;
        MatCells cells;
        double cellMm;
        int peak, peakRow, peakColumn, contact;
        double areaCm2;
        double copX, copY;  // mm; < 0: none
    } cases[] = {
        {"nothing", Cells({}), 10, 0, -1, -1, 0, 0, -1, -1},
        {"noise only (values up to 2)", Cells({{3, 3, 2}, {4, 4, 1}}), 10, 0, -1, -1, 0, 0, -1, -1},
        {"one cell", Cells({{0, 0, 50}}), 10, 50, 0, 0, 1, 1.0, 5, 5},
        {"two cells of one weight", Cells({{10, 4, 20}, {10, 6, 20}}), 10, 20, 10, 4, 2, 2.0, 55, 105},
        {"weighted 3 : 1", Cells({{0, 0, 30}, {0, 4, 10}, {31, 31, 2}}), 8, 30, 0, 0, 2, 1.28, 12, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MatGeometry g;
        g.cellSizeMm = c.cellMm;
        const MatFrameMeasures m = MeasureMatFrame(c.cells, g);
        EXPECT_EQ(m.peak, c.peak);
        EXPECT_EQ(m.peakRow, c.peakRow);
        EXPECT_EQ(m.peakColumn, c.peakColumn);
        EXPECT_EQ(m.contactCells, c.contact);
        EXPECT_NEAR(m.contactAreaCm2, c.areaCm2, 1e-9);
        EXPECT_EQ(m.copXMm.has_value(), c.copX >= 0);
        if (m.copXMm) {
            EXPECT_NEAR(*m.copXMm, c.copX, 1e-9);
            EXPECT_NEAR(*m.copYMm, c.copY, 1e-9);
        }
    }
}

TEST(MatMeasures, ATrialOfOneFootWithItsRegions) {
    // A footprint from row 2 (toes) to row 13 (heel), 12 rows: thirds of 4 rows each. The front
    // third carries 10 a cell, the middle 5, the back 25, over 4 columns; the right mat's frames
    // and another mat's do not count.
    MatCells foot{};
    for (int row = 2; row <= 13; ++row)
        for (int column = 10; column < 14; ++column) foot[static_cast<std::size_t>(row * 32 + column)] = row < 6 ? 10 : row < 10 ? 5 : 25;
    MatCells heavier = foot;
    heavier[13 * 32 + 11] = 200;
    std::vector<MatFrame> frames = {{0, 0, foot}, {1, 0, heavier}, {0, 20'000, heavier}, {0, 40'000, MatCells{}}};
    const MatTrialMeasures t = MeasureMatTrial(frames, 0);
    EXPECT_EQ(t.frames, 3u);
    EXPECT_EQ(t.peakPressure, 200);
    EXPECT_EQ(t.peakRow, 13);
    EXPECT_EQ(t.peakColumn, 11);
    EXPECT_NEAR(t.maxContactAreaCm2, 48.0, 1e-9);
    EXPECT_NEAR(t.meanContactAreaCm2, 32.0, 1e-9);  // (48 + 48 + 0) / 3
    EXPECT_EQ(t.outlineFrontRow, 2);
    EXPECT_EQ(t.outlineBackRow, 13);
    // Loads summed over the frames: front 2 × 160, middle 2 × 80, back 2 × 400 + (200 − 25).
    const double front = 320, middle = 160, back = 800 + 175, all = front + middle + back;
    ASSERT_TRUE(t.forefootPercent && t.midfootPercent && t.rearfootPercent);
    EXPECT_NEAR(*t.forefootPercent, 100 * front / all, 1e-9);
    EXPECT_NEAR(*t.midfootPercent, 100 * middle / all, 1e-9);
    EXPECT_NEAR(*t.rearfootPercent, 100 * back / all, 1e-9);
    EXPECT_EQ(t.peakImage[13 * 32 + 11], 200);
    EXPECT_EQ(t.peakImage[2 * 32 + 10], 10);
    EXPECT_EQ(MatFrameNearest(frames, 0, 26'000), 2u);
    EXPECT_EQ(MatFrameNearest(frames, 1, 99'000), 1u);
    EXPECT_EQ(MeasureMatTrial(frames, 1).frames, 1u);
    EXPECT_EQ(MeasureMatTrial({}, 0).frames, 0u);
}

}  // namespace
}  // namespace footstation
