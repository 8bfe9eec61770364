#pragma once
// The left/right load split as the live view shows it: with both feet carrying at least 5 total
// units, each side's share in whole percent (halves to the even neighbour, so 12.5 shows 12 and
// 87.5 shows 88); otherwise 0 and 0.

#include <cmath>

namespace fs {

struct LoadSplit {
    float left = 0.0f;
    float right = 0.0f;
    bool shown = false;  // both feet carry enough load for a split
};

inline LoadSplit ComputeLoadSplit(float left, float right) {
    LoadSplit s;
    if (left >= 5.0f && right >= 5.0f) {
        s.left = std::nearbyint(100.0f * left / (left + right));
        s.right = std::nearbyint(100.0f * right / (right + left));
        s.shown = true;
    }
    return s;
}

}  // namespace fs
