#pragma once
// The one-hour recording the measuring benchmarks work on (180 000 samples per foot).

#include <algorithm>
#include <random>

#include "storage/data_file.h"

namespace footstation::bench {

constexpr std::size_t kSamplesPerFoot = 180'000;  // one hour at 50 samples a second

// A person standing for an hour: loads around 35 total units a foot and centres of pressure that
// sway, with the loads' and positions' digits of real samples.
inline const footstation::Pressure1& OneHour() {
    static const footstation::Pressure1 recording = [] {
        footstation::Pressure1 r;
        std::mt19937 random(42);
        std::normal_distribution<float> step(0.0f, 4.0f);
        float x = 0, y = 0, shift = 0;
        for (std::size_t k = 0; k < kSamplesPerFoot; ++k) {
            x = std::clamp(x + step(random), -300.0f, 300.0f);
            y = std::clamp(y + step(random), -600.0f, 600.0f);
            shift = std::clamp(shift + 0.01f * step(random), -5.0f, 5.0f);
            for (int foot = 0; foot < 2; ++foot) {
                footstation::WeighingScaleCapture s;
                s.posX = (foot ? -x : x) * 1.0001f;
                s.posY = y * 0.9997f;
                s.sum = 35.0f + (foot ? -shift : shift) + 0.1f * static_cast<float>(k % 7);
                s.TopLeft = s.sum * 2.5f + 0.3f;
                s.TopRight = s.sum * 2.4f - 0.7f;
                s.BottomLeft = s.sum * 2.6f + 1.1f;
                s.BottomRight = s.sum * 2.5f - 0.2f;
                (foot ? r.youList : r.zuoList).push_back(s);
            }
        }
        return r;
    }();
    return recording;
}

}  // namespace footstation::bench
