#pragma once
// Colours and colour gradients, as plain values the host draws with.
//
// A gradient is two lists of keys over positions 0..1: colour keys (red, green, blue) and alpha
// keys. Evaluate(t) blends each list linearly between the two keys around t; before the first key
// it gives the first key's value, after the last key the last one's. Positions outside 0..1 are
// taken as 0 or 1. A gradient without colour keys is white, without alpha keys opaque.

#include <vector>

namespace footstation {

// Red, green, blue and alpha, each 0..1.
struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    friend bool operator==(const Color&, const Color&) = default;
};

struct GradientColorKey {
    float r = 1.0f, g = 1.0f, b = 1.0f;
    float time = 0.0f;  // position, 0..1
};

struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;  // position, 0..1
};

class ColorGradient {
public:
    // White and opaque everywhere.
    ColorGradient() = default;
    ColorGradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);

    // Replaces the keys; each list is put in order of position (keys at equal positions keep their
    // order: the later one wins from that position on).
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& ColorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& AlphaKeys() const { return alphaKeys_; }

    Color Evaluate(float time) const;

private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace footstation
