/*
 * Compares the text of formatted numbers with exact strings: rounding, sign, padding and unit
 * marks.
 */
#include "core/number_format.h"

#include <gtest/gtest.h>

namespace footstation {
namespace {

TEST(NumberFormat, FixedDecimalsRoundHalfAwayFromZero) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // 2.5 and 0.125 are exact in binary, so they are true ties: rounding half to even would give 2
    // and 0.12. A negative value that rounds to zero loses its sign, so -0.004 gives 0.00.
    for (const Case c : {Case{0.0, 2, "0.00"}, Case{2.5, 0, "3"}, Case{-2.5, 0, "-3"}, Case{0.125, 2, "0.13"},
                         Case{35.3f, 1, "35.3"}, Case{1234.5678, 2, "1234.57"}, Case{-0.004, 2, "0.00"},
                         Case{-0.4, 0, "0"}, Case{99.95, 1, "100.0"}, Case{7.0, 1, "7.0"},
                         Case{0.05, 1, "0.1"}, Case{1e20, 0, "100000000000000000000"}}) {
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value << " F" << c.decimals;
    }
}

TEST(NumberFormat, WholeNumbersPercentAndDegrees) {
    // Two digits are a minimum: 5 is padded, 123 is not cut.
    EXPECT_EQ(FormatD2(5), "05");
    EXPECT_EQ(FormatD2(123), "123");
    EXPECT_EQ(FormatPercent(12), "12%");
    EXPECT_EQ(FormatDegrees(2.94), "2.9\u00B0");
    EXPECT_EQ(FormatDegrees(-11.31), "-11.3\u00B0");
}

}  // namespace
}  // namespace footstation
