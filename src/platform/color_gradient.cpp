#include "platform/color_gradient.h"

#include <algorithm>

namespace footstation {

ColorGradient::ColorGradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

void ColorGradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    std::stable_sort(colorKeys.begin(), colorKeys.end(), [](const auto& x, const auto& y) { return x.time < y.time; });
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](const auto& x, const auto& y) { return x.time < y.time; });
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
}

namespace {

// The index k of the key pair [k, k + 1] around t, with the blend fraction; keys are sorted. A
// fraction of 0 at k selects key k alone (before the first key, after the last, or on a key).
template <class Key>
std::pair<std::size_t, float> Locate(const std::vector<Key>& keys, float t) {
    if (t < keys.front().time) return {0, 0.0f};
    if (t >= keys.back().time) return {keys.size() - 1, 0.0f};
    std::size_t k = 0;
    while (keys[k + 1].time <= t) ++k;  // stops before the last key: t < keys.back().time
    const float span = keys[k + 1].time - keys[k].time;
    return {k, (t - keys[k].time) / span};
}

float Mix(float x, float y, float f) { return x + (y - x) * f; }

}  // namespace

Color ColorGradient::Evaluate(float time) const {
    float t = time >= 0.0f ? time : 0.0f;  // also turns NaN into 0
    if (t > 1.0f) t = 1.0f;
    Color c;
    if (!colorKeys_.empty()) {
        const auto [k, f] = Locate(colorKeys_, t);
        const GradientColorKey& x = colorKeys_[k];
        if (f == 0.0f) {
            c.r = x.r, c.g = x.g, c.b = x.b;
        } else {
            const GradientColorKey& y = colorKeys_[k + 1];
            c.r = Mix(x.r, y.r, f), c.g = Mix(x.g, y.g, f), c.b = Mix(x.b, y.b, f);
        }
    }
    if (!alphaKeys_.empty()) {
        const auto [k, f] = Locate(alphaKeys_, t);
        c.a = f == 0.0f ? alphaKeys_[k].alpha : Mix(alphaKeys_[k].alpha, alphaKeys_[k + 1].alpha, f);
    }
    return c;
}

}  // namespace footstation
