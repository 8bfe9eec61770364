#pragma once
// A person swaying in slow ellipses on both plates, at 50 samples a second: the recording the
// measures, the comparison and the stabilogram tests read. Its variants are settings, so each
// test keeps the figures it was written with.

#include <cmath>

#include "storage/data_file.h"

namespace footstation::test {

struct Sway {
    int samples = 1000;         // 20 s
    double scale = 1.0;         // the centres of pressure this many times as far
    double leftX = 10.0;        // the left centre's offsets (screen units)
    double leftY = -30.0;
    double wobble = 0.0;        // a fast sideways sway of the left foot (7 rad/s) of this size
    int leftLifted = 0;         // samples at the start with the left foot lifted (load 0)
    bool steadyLoads = false;   // loads 34 and 31 throughout, else swaying slowly around them
};

inline Pressure1 SwayingRecording(const Sway& s = {}) {
    Pressure1 p;
    for (int k = 0; k < s.samples; ++k) {
        const double t = k * 0.02;
        WeighingScaleCapture l, r;
        l.posX = static_cast<float>(s.scale * (60.0 * std::sin(t) + s.wobble * std::sin(7 * t)) + s.leftX);
        l.posY = static_cast<float>(s.scale * 200.0 * std::cos(0.7 * t) + s.leftY);
        l.sum = k < s.leftLifted ? 0.0f : static_cast<float>(s.steadyLoads ? 34.0 : 34.0 + std::sin(0.3 * t));
        r.posX = static_cast<float>(s.scale * -40.0 * std::sin(1.3 * t));
        r.posY = static_cast<float>(s.scale * 150.0 * std::cos(0.5 * t) + 20.0);
        r.sum = static_cast<float>(s.steadyLoads ? 31.0 : 31.0 - std::sin(0.3 * t));
        p.zuoList.push_back(l);
        p.youList.push_back(r);
    }
    return p;
}

}  // namespace footstation::test
