// The per-plate arithmetic without sockets: readings and zero offsets in, loads and centre out.

#include "measure/foot_load.h"

#include <gtest/gtest.h>

namespace footstation {
namespace {

TEST(FootLoad, ReadingsAndOffsetsGiveTotalCornersAndCentre) {
    struct Case {
        const char* what;
        PlateReadings r;  // top-left, bottom-left, top-right, bottom-right
        FootZero zero;
        bool mirrored;
        FootLoad want;
    };
    const Case cases[] = {
        {"no load", {0, 0, 0, 0}, {}, false, {0, 0, 0, 0, 0, 0, 0}},
        {"even load", {10, 10, 10, 10}, {}, false, {4.0f, 10, 10, 10, 10, 0, 0}},
        // Corners are read in datagram order 0, 2, 1, 3 into top-left, top-right, bottom-left, bottom-right.
        {"all on the top-left", {100, 0, 0, 0}, {}, false, {10.0f, 100, 0, 0, 0, 548.0f, 1057.0f}},
        {"the right foot mirrors sideways", {100, 0, 0, 0}, {}, true, {10.0f, 100, 0, 0, 0, -548.0f, 1057.0f}},
        {"bottom-right", {0, 0, 0, 40}, {}, false, {4.0f, 0, 0, 0, 40, -548.0f, -1057.0f}},
        {"total limited to 400", {2000, 2000, 2000, 2000}, {}, false, {400.0f, 2000, 2000, 2000, 2000, 0, 0}},
        {"negative sum counts as 0", {-50, 0, 0, 0}, {{0, 0, 0, 0}, 1.5f}, false, {-1.5f, -50, 0, 0, 0, 548.0f, 1057.0f}},
        {"zeroed", {30, 10, 20, 40}, {{30, 20, 10, 40}, 10.0f}, false, {0.0f, 0, 0, 0, 0, 0, 0}},
        // Offsets can push the corners past the edge: the centre is limited to -1 … 1.
        {"limited centre", {10, 0, 0, 0}, {{0, 0, 5, 0}, 0}, false, {1.0f, 10, 0, -5, 0, 548.0f, 1057.0f}},
        {"six-digit readings", {999999, 999999, 999999, 999999}, {}, false,
         {400.0f, 999999, 999999, 999999, 999999, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const FootLoad got = ComputeFootLoad(c.r, c.zero, {548.0f, 1057.0f, c.mirrored});
        EXPECT_EQ(got.sum, c.want.sum) << c.what;
        EXPECT_EQ(got.topLeft, c.want.topLeft) << c.what;
        EXPECT_EQ(got.topRight, c.want.topRight) << c.what;
        EXPECT_EQ(got.bottomLeft, c.want.bottomLeft) << c.what;
        EXPECT_EQ(got.bottomRight, c.want.bottomRight) << c.what;
        EXPECT_EQ(got.x, c.want.x) << c.what;
        EXPECT_EQ(got.y, c.want.y) << c.what;
    }
}

TEST(FootLoad, TheCentreIsComputedInTheRecordedOrder) {
    // (TL + BL) / T - (TR + BR) / T, each quotient rounded on its own: not (TL + BL - TR - BR) / T,
    // which gives 456.666656 and -704.666687 for these readings (top-left 1, bottom-left 10,
    // top-right 1, bottom-right 0).
    const FootLoad got = ComputeFootLoad({1, 10, 1, 0}, {}, {548.0f, 1057.0f, false});
    EXPECT_EQ(got.x, 456.666687f);
    EXPECT_EQ(got.y, -704.666626f);
    EXPECT_EQ(got.sum, 1.2f);
}

}  // namespace
}  // namespace footstation
