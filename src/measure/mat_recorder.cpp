#include "measure/mat_recorder.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/frame_loop.h"

namespace footstation {

void MatRecorder::Start() {
    for (UDPManager* mat : {leftMat, rightMat})
        if (mat) mat->keepStampedFrames = true;
}

void MatRecorder::OnDisable() { Stop(); }

void MatRecorder::Take(std::int64_t byNs) {
    FrameLoop* loop = Loop();
    const std::int64_t stepNs = loop ? static_cast<std::int64_t>(std::llround(loop->fixedDeltaTime * 1e9)) : 20'000'000;
    // Both mats' frames, in the order they arrived (of one moment, the left mat's first).
    std::vector<std::pair<std::int64_t, MatFrame>> taken;
    for (int m = 0; m < 2; ++m) {
        UDPManager* mat = m == 0 ? leftMat : rightMat;
        if (!mat) continue;
        while (auto t = mat->stampedQueue.TryTakeStampedBy(byNs)) {
            // Before the step ahead of the first sample: the recording had not begun.
            if (!recording_ || t->arrivedNs <= firstNs_ - stepNs) continue;
            MatFrame frame;
            frame.mat = m;
            frame.timeUs = (t->arrivedNs - firstNs_) / 1000;
            frame.cells = t->value;
            taken.emplace_back(t->arrivedNs, frame);
        }
    }
    std::stable_sort(taken.begin(), taken.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [arrivedNs, frame] : taken) writer.Append(frame);
    kept_ += taken.size();
}

void MatRecorder::Update() {
    if (!capture) return;
    FrameLoop* loop = Loop();
    const std::int64_t nowNs = loop ? loop->clock().NowNs() : 0;
    const std::size_t samples = capture->zuojiaoWeighingScaleList.size();
    if (!recording_ && capture->isJilu && samples > 0) {
        recording_ = true;
        firstNs_ = capture->captureFirstStepNs;
        kept_ = 0;
        writer.Begin(capture->captureBaseName);
    }
    if (recording_ && !capture->isJilu) {
        Stop();
        return;
    }
    Take(nowNs);
}

void MatRecorder::Stop() {
    if (!recording_) return;
    // The frames up to the last sample's time belong to the recording; later ones do not.
    Take(capture ? capture->captureLastStepNs : firstNs_);
    recording_ = false;
    writer.Finish();
}

}  // namespace footstation
