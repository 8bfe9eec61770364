#pragma once
// The left/right load split as the live view shows it: with both feet carrying at least 5 total
// units, each side's share in whole percent (halves to the even neighbour, so 12.5 shows 12 and
// 87.5 shows 88); otherwise 0 and 0.
//
// And the combined centre, live and in the review alike: the point between the left foot's
// point (share 0) and the right foot's (share 1) at the centre share of the feet's load shares.

#include <algorithm>
#include <cmath>

#include <glm/vec3.hpp>

namespace footstation {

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

// The centre share from the left and right shares m and r: 0.5 when both are ≤ 0 (or not
// numbers), else the larger side's value read from the left: r when r > m, 1 − m when m > r.
inline float CentreShare(float m, float r) {
    if (m <= 0.0f && r <= 0.0f) return 0.5f;
    if (r > m) return r;
    if (m > r) return 1.0f - m;
    return 0.5f;
}

// The combined centre's share from the two feet's loads (total units), within 0 … 1: 0.5 with no
// load at all.
inline float CombinedCentreShare(float left, float right) {
    return std::clamp(CentreShare(left / (left + right), right / (left + right)), 0.0f, 1.0f);
}

// The point at share `t` from `left` to `right`, in the plane z = 0.
inline glm::vec3 BetweenFeet(glm::vec3 left, glm::vec3 right, float t) {
    return {left.x + t * (right.x - left.x), left.y + t * (right.y - left.y), 0.0f};
}

}  // namespace footstation
