#pragma once
// Conversion of a float to a 32-bit integer that is defined for every value: truncated towards
// zero, limited to the integer's range, and 0 for a value that is not a number. (A plain cast is
// undefined behaviour outside the range, and recordings may hold any float.)

#include <cmath>
#include <cstdint>
#include <limits>

namespace footstation {

inline std::int32_t ToInt32Saturated(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace footstation
