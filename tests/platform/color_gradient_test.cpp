#include "platform/color_gradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace footstation {
namespace {

TEST(ColorGradient, BlendsBetweenNeighbouringKeysAndHoldsTheEndKeysOutside) {
    // Keys given out of order: the gradient sorts them.
    const ColorGradient g({{1, 0, 0, 0.75f}, {0, 0, 1, 0.25f}, {0, 1, 0, 0.5f}}, {{0.5f, 0.5f}, {1.0f, 1.0f}});
    struct Case {
        float t;
        Color expected;
    };
    const Case cases[] = {
        {0.0f, {0, 0, 1, 0.5f}},          // before the first colour key: blue; before the first alpha key
        {0.25f, {0, 0, 1, 0.5f}},         // on a key
        {0.375f, {0, 0.5f, 0.5f, 0.5f}},  // half way from blue to green
        {0.5f, {0, 1, 0, 0.5f}},
        {0.625f, {0.5f, 0.5f, 0, 0.625f}},
        {0.75f, {1, 0, 0, 0.75f}},
        {0.9f, {1, 0, 0, 0.9f}},          // after the last colour key: red
        {1.0f, {1, 0, 0, 1.0f}},
        {3.5f, {1, 0, 0, 1.0f}},          // beyond 1: the end
        {-2.0f, {0, 0, 1, 0.5f}},
        {std::numeric_limits<float>::quiet_NaN(), {0, 0, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        const Color got = g.Evaluate(c.t);
        EXPECT_FLOAT_EQ(got.r, c.expected.r) << c.t;
        EXPECT_FLOAT_EQ(got.g, c.expected.g) << c.t;
        EXPECT_FLOAT_EQ(got.b, c.expected.b) << c.t;
        EXPECT_FLOAT_EQ(got.a, c.expected.a) << c.t;
    }
}

TEST(ColorGradient, WithoutKeysIsOpaqueWhiteAndAtEqualPositionsTheLaterKeyWins) {
    EXPECT_EQ(ColorGradient().Evaluate(0.3f), (Color{1, 1, 1, 1}));
    const ColorGradient step({{0, 0, 0, 0.5f}, {1, 1, 1, 0.5f}}, {});
    EXPECT_EQ(step.Evaluate(0.49f), (Color{0, 0, 0, 1}));
    EXPECT_EQ(step.Evaluate(0.5f), (Color{1, 1, 1, 1}));
}

}  // namespace
}  // namespace footstation
