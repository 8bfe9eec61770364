#pragma once
// The time-code strip: the station's clapperboard in the test-pattern picture. The top 16 rows of
// a frame hold 24 blocks of equal width (block k spans columns ⌊k·W/24⌋ to ⌊(k+1)·W/24⌋ − 1),
// white for 1 and black for 0, most significant bit first. The number is how many samples the
// live capture had taken when the frame was made, so a decoded frame tells which sample was taken
// when it was filmed.

#include <cstdint>

namespace footstation {

struct TimeCode {
    static constexpr int kRows = 16;
    static constexpr int kBits = 24;
    static constexpr std::uint32_t kMax = (1u << kBits) - 1;

    // First column of block k in a picture `width` wide.
    static int BlockStart(int k, int width) { return static_cast<int>(static_cast<long long>(k) * width / kBits); }

    // Paints `value` (its low 24 bits) into the top rows of a 4-byte-per-pixel picture (any of
    // the BGRA/RGBA orders: white and black are the same in both; alpha is set opaque).
    static void Write(std::uint8_t* pixels, int stride, int width, int height, std::uint32_t value);

    // Reads the strip back from a luma plane (8-bit, as decoded): each block's middle is compared
    // with mid-grey, so encoding noise at the block edges does not matter.
    static std::uint32_t Read(const std::uint8_t* luma, int stride, int width, int height);
};

}  // namespace footstation
