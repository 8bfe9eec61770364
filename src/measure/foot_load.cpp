/*
 * Works out one foot's total, zeroed corner loads and scaled centre of pressure from a single set
 * of readings, keeping nothing between calls.
 */
#include "measure/foot_load.h"

#include <algorithm>

namespace footstation {

FootLoad ComputeFootLoad(const PlateReadings& r, const FootZero& zero, const FootGeometry& geometry) {
    FootLoad foot;
    // The sum in 32 bits as the plate's firmware adds it; readings are six characters, so it
    // cannot overflow.
    const std::int32_t S = r[0] + r[1] + r[2] + r[3];
    const float tenth = static_cast<float>(S) / 10.0f;
    foot.sum = tenth >= 0.0f ? std::min(tenth, 400.0f) - zero.total : 0.0f - zero.total;

    foot.topLeft = static_cast<float>(r[0]) - zero.corners[0];
    // Readings run down each side while offsets run row by row, so r[2] pairs with corners[1].
    foot.topRight = static_cast<float>(r[2]) - zero.corners[1];
    foot.bottomLeft = static_cast<float>(r[1]) - zero.corners[2];
    foot.bottomRight = static_cast<float>(r[3]) - zero.corners[3];

    const float TL = foot.topLeft, TR = foot.topRight, BL = foot.bottomLeft, BR = foot.bottomRight;
    const float T = TL + BL + TR + BR;
    float x = 0.0f, y = 0.0f;
    if (T != 0.0f) {
        x = geometry.mirrored ? (TR + BR) / T - (TL + BL) / T : (TL + BL) / T - (TR + BR) / T;
        y = (TL + TR) / T - (BL + BR) / T;
        // Zeroed corners can be negative: a left pair of 30 and a right pair of -10 give 1.5 + 0.5
        // = 2, limited here to 1.
        x = std::clamp(x, -1.0f, 1.0f);
        y = std::clamp(y, -1.0f, 1.0f);
    }
    foot.x = x * geometry.widthMax;
    foot.y = y * geometry.heighMax;
    return foot;
}

}  // namespace footstation
