#include "links/rate_meter.h"

#include <gtest/gtest.h>

namespace footstation {
namespace {

TEST(RateMeter, RateOverTheLastSecondAndSilenceAfterIt) {
    RateMeter m(1.0);
    EXPECT_EQ(m.PerSecond(), 0.0);
    EXPECT_FALSE(m.ArrivedWithin(1.0));
    // 50 a second for two seconds, sampled four times a second.
    for (int i = 0; i <= 8; ++i) m.Sample(0.25 * i, static_cast<std::uint64_t>(12.5 * i));
    EXPECT_DOUBLE_EQ(m.PerSecond(), 50.0);
    EXPECT_TRUE(m.ArrivedWithin(1.0));
    // Then nothing: the rate falls to 0 within a second and the link counts as silent after one.
    for (int i = 9; i <= 13; ++i) m.Sample(0.25 * i, 100);
    EXPECT_EQ(m.PerSecond(), 0.0);
    EXPECT_FALSE(m.ArrivedWithin(1.0));
    EXPECT_TRUE(m.ArrivedWithin(1.25));
}

}  // namespace
}  // namespace footstation
