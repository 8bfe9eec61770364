#pragma once
// The live measurement's headless scene with both plate links on ephemeral loopback ports, a
// sender that feeds them real datagrams, and a test clock: the base of the engine's and the live
// view's fixtures. Configure the component (sliders, texts, line) before Start().

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/frame_loop.h"
#include "measure/headless_live_scene.h"
#include "support/test_support.h"

namespace footstation::test {

struct LoopbackLiveScene {
    TestFrameDriver driver;
    HeadlessLiveScene scene;
    WeighingScale& left = scene.left;
    WeighingScale& right = scene.right;
    HeadlessScreenElement& zuoPoint = scene.zuoPoint;
    HeadlessScreenElement& youPoint = scene.youPoint;
    HeadlessScreenElement& zhongxin = scene.zhongxin;
    HeadlessScreenElement& zuoImage = scene.zuoImage;
    HeadlessScreenElement& youImage = scene.youImage;
    Button& zero = scene.zero;
    WeighingScaleCaptureUI& ui = scene.ui;
    LoopbackSender sender;

    LoopbackLiveScene() {
        // Markers in a panel that is moved and scaled, so world and anchored positions differ.
        scene.panel = {{100.0f, 50.0f, 0.0f}, {0.5f, 0.5f, 1.0f}};
        for (WeighingScale* l : {&left, &right}) {
            l->port = 0;
            l->bindAddress = "127.0.0.1";
        }
    }

    // Adds the scene to the loop and runs the start-up frame; both links must have bound.
    void Start() {
        scene.AddTo(driver.loop);
        driver.RunFrames(1);
        ASSERT_TRUE(left.error.empty() && right.error.empty()) << left.error << right.error;
    }

    // Sends one datagram to each given plate, waits until it is queued, then runs one frame of
    // one fixed step.
    void Step(const std::optional<std::string>& l = std::nullopt, const std::optional<std::string>& r = std::nullopt) {
        if (l) sender.Send(left.BoundPort(), *l);
        if (r) sender.Send(right.BoundPort(), *r);
        ASSERT_TRUE(WaitFor([&] {
            return (!l || left.weighingScaleQueue.Count() > 0) && (!r || right.weighingScaleQueue.Count() > 0);
        }));
        driver.RunFrames(1);
    }
    void StepBoth(const std::string& d) { Step(d, d); }
};

}  // namespace footstation::test
