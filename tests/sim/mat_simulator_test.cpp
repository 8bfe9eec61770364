/*
 * Checks the simulated pressure mat from both sides: that its datagram survives the real link
 * decoder, and that its image behaves like two feet under load. Plate states go through
 * MatPressureImage to a 32 × 32 image and through MatDatagram to the bytes the link would receive.
 * The image is judged by pressure-weighted centres of column ranges, the left foot in columns 0 to
 * 15 and the right in 16 to 31, rather than by exact cell values.
 */
#include "sim/mat_simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "links/udp_manager.h"

namespace footstation::sim {
namespace {

struct Centre {
    double row = 0, column = 0, total = 0;
};

// The pressure-weighted centre of the columns [first, last].
Centre CentreOf(const MatImage& image, int first, int last) {
    Centre c;
    for (int r = 0; r < 32; ++r)
        for (int col = first; col <= last; ++col) {
            const double v = image[static_cast<std::size_t>(r * 32 + col)];
            c.row += v * r;
            c.column += v * col;
            c.total += v;
        }
    // Columns without pressure keep a centre of 0 instead of dividing by zero, so callers should
    // look at the total first.
    if (c.total > 0) c.row /= c.total, c.column /= c.total;
    return c;
}

PlatesState Standing(float leftKg, float rightKg, float a = 0, float b = 0) {
    return {{leftKg, a, b}, {rightKg, a, b}};
}

TEST(MatSimulator, TheDatagramIsWhatTheLinkDecodesBackIntoTheImage) {
    const MatImage image = MatPressureImage(Standing(36, 34, 0.2f, -0.3f));
    const std::string d = MatDatagram(image);
    ASSERT_EQ(d.size(), kMatDatagramBytes);
    EXPECT_NE(static_cast<std::uint8_t>(d[0]), kMatRowMarker);
    // No cell may hold the marker value, because a pressure byte equal to it could not be told
    // from a row marker.
    EXPECT_EQ(std::count(image.begin(), image.end(), kMatRowMarker), 0);

    std::array<std::uint8_t, kMatFrameBytes> frame{};
    std::array<std::int32_t, kMatCells> cells;
    // Filled with -1, which no image cell can hold, so that a cell the decoder leaves out fails
    // the comparison instead of passing as zero pressure.
    cells.fill(-1);
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(d.data()), d.size());
    ASSERT_EQ(DecodeMatDatagram(bytes, frame, cells), MatDatagramResult::Decoded);
    for (std::size_t k = 0; k < kMatCells; ++k) ASSERT_EQ(cells[k], image[k]) << "cell " << k;
}

TEST(MatSimulator, TwoFeetWhosePressureFollowsLoadAndSway) {
    EXPECT_EQ(MatPressureImage(Standing(0, 0)), MatImage{});

    const MatImage still = MatPressureImage(Standing(42, 28));
    const Centre left = CentreOf(still, 0, 15), right = CentreOf(still, 16, 31);
    // The loads are 42 and 28 kg, a ratio of 1.5; asking for 1.3 leaves room for the rounding of
    // cells to bytes.
    EXPECT_GT(left.total, 1.3 * right.total);  // the heavier foot presses harder
    EXPECT_GT(right.total, 0);
    EXPECT_LT(left.column, 15.5);
    EXPECT_GT(right.column, 15.5);
    EXPECT_GT(*std::max_element(still.begin(), still.end()), 150);

    // Leaning forwards moves the pressure towards row 0; leaning left towards column 0.
    const Centre forwards = CentreOf(MatPressureImage(Standing(35, 35, 0, 0.3f)), 0, 31);
    const Centre backwards = CentreOf(MatPressureImage(Standing(35, 35, 0, -0.3f)), 0, 31);
    EXPECT_LT(forwards.row + 1.0, backwards.row);
    // Only the left foot's columns are measured, so the shift is that of pressure under one foot
    // and not of load between the two.
    const Centre leftwards = CentreOf(MatPressureImage(Standing(35, 35, 0.3f, 0)), 0, 15);
    const Centre rightwards = CentreOf(MatPressureImage(Standing(35, 35, -0.3f, 0)), 0, 15);
    EXPECT_LT(leftwards.column + 0.5, rightwards.column);
}

}  // namespace
}  // namespace footstation::sim
