#pragma once
// One plate's arithmetic, free of sockets and screen: four corner readings and the plate's zero
// offsets in, the foot's total, corner loads and centre of pressure out. The live measurement
// calls it once per plate and fixed step.
//
// All of it is 32-bit float arithmetic in a fixed order: the recorded numbers depend on it bit for
// bit (the build forbids fused multiply-adds for the same reason).
//
//   total   = min(S / 10, 400) - total offset, with S the sum of the four readings; a negative
//             S / 10 counts as 0
//   corner  = reading - corner offset
//   centre  = (left pair - right pair) / sum of corners sideways (mirrored for the right foot),
//             (top pair - bottom pair) / sum of corners lengthways, each limited to -1 … 1 and
//             scaled by widthMax or heighMax; (0, 0) when the corners sum to 0

#include <array>
#include <cstdint>

namespace footstation {

// Readings in the plate datagram's order: top-left, bottom-left, top-right, bottom-right.
using PlateReadings = std::array<std::int32_t, 4>;

struct FootZero {
    std::array<float, 4> corners{0, 0, 0, 0};  // reading units, order top-left, top-right, bottom-left, bottom-right
    float total = 0.0f;                        // total units
};

struct FootLoad {
    float sum = 0.0f;  // total units, after zeroing
    float topLeft = 0.0f, topRight = 0.0f, bottomLeft = 0.0f, bottomRight = 0.0f;  // reading units
    float x = 0.0f, y = 0.0f;  // centre of pressure, screen units
};

struct FootGeometry {
    float widthMax = 548.0f;   // screen units for a centre of pressure at the side edge
    float heighMax = 1057.0f;  // screen units at the front or back edge
    bool mirrored = false;     // the right foot: sideways mirrored
};

FootLoad ComputeFootLoad(const PlateReadings& readings, const FootZero& zero, const FootGeometry& geometry);

}  // namespace footstation
