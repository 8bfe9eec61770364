/*
 * Draws a number as a strip of black and white blocks at the top of a picture and recovers it from
 * the decoded brightness. Both directions take their block edges from BlockStart, so they agree at
 * any width, even one 24 does not divide.
 */
#include "sim/time_code.h"

#include <algorithm>
#include <cstring>

namespace footstation {

void TimeCode::Write(std::uint8_t* pixels, int stride, int width, int height, std::uint32_t value) {
    const int rows = std::min(kRows, height);
    for (int k = 0; k < kBits; ++k) {
        const bool one = ((value >> (kBits - 1 - k)) & 1u) != 0;
        const int from = BlockStart(k, width);
        const int to = BlockStart(k + 1, width);
        // A picture narrower than 24 columns leaves some blocks without a column; their bits are
        // not drawn.
        if (to <= from) continue;
        const std::uint8_t level = one ? 255 : 0;
        for (int y = 0; y < rows; ++y) {
            std::uint8_t* p = pixels + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(from) * 4;
            for (int x = from; x < to; ++x, p += 4) {
                p[0] = level;
                p[1] = level;
                p[2] = level;
                p[3] = 255;
            }
        }
    }
}

std::uint32_t TimeCode::Read(const std::uint8_t* luma, int stride, int width, int height) {
    const int rows = std::min(kRows, height);
    std::uint32_t value = 0;
    for (int k = 0; k < kBits; ++k) {
        const int from = BlockStart(k, width);
        const int to = BlockStart(k + 1, width);
        const int w = to - from;
        // The middle half of the block, rows 4 to 11.
        const int x0 = from + w / 4;
        // At width 1280 block 1 spans columns 53 to 105, so 66 to 92 are averaged.
        const int x1 = std::max(x0 + 1, to - w / 4);
        long long sum = 0;
        int count = 0;
        for (int y = rows / 4; y < rows - rows / 4; ++y) {
            const std::uint8_t* row = luma + static_cast<std::ptrdiff_t>(y) * stride;
            for (int x = x0; x < x1; ++x) {
                sum += row[x];
                ++count;
            }
        }
        // An average of exactly 128 reads as 0, as does a block with no rows.
        const bool one = count > 0 && sum > 128LL * count;
        value = (value << 1) | (one ? 1u : 0u);
    }
    return value;
}

}  // namespace footstation
