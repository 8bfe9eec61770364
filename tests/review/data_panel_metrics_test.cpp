// The review's metrics of one sample, and the trails held against the literal rebuild.

#include <gtest/gtest.h>

#include <random>

#include "core/frame_loop.h"
#include "view/headless_review_scene.h"
#include "review/review_fixture.h"

namespace footstation {
namespace {

using test::Sample;

// A review scene fed a recording's text directly (no fetch), showing sample `index`.
struct MetricsScene {
    explicit MetricsScene(const ReviewLayout& layout = kReviewLayout) : scene(driver.loop, layout) { driver.RunFrames(1); }
    void Show(const Pressure1& p, int index) {
        scene.panel.TakeRecordingText(WriteDataFileText(p));
        scene.panel.TakeChartScaleY();
        scene.panel.currentConfigIndex = index;
        ASSERT_TRUE(scene.panel.ShowSample());
    }
    TestFrameDriver driver;
    HeadlessReviewScene scene;
};

TEST(ReviewMetrics, LoadsPercentagesSharesAndTooltips) {
    struct Case {
        float zuo, you, firstZuo, firstYou;
        const char *zuo1, *you1, *he1, *zuo2, *you2, *he2;
        float m, r;
        const char *zuoShare, *youShare, *zuoTip, *youTip, *heTip;
        float t;
    };
    const Case cases[] = {
        {30, 10, 25, 25, "30", "10", "40", "60", "20", "80", 0.75f, 0.25f, "75%", "25%", "30.00", "10.00", "40.00", 0.25f},
        {2, 1, 2, 1, "2", "1", "3", "67", "33", "100", 2.0f / 3.0f, 1.0f / 3.0f, "66%", "33%", "2.00", "1.00", "3.00",
         1.0f - 2.0f / 3.0f},
        {0, 0, 0, 0, "0", "0", "0", "0", "0", "0", 0.0f, 0.0f, "0%", "0%", "0.00", "0.00", "1.00", 0.5f},
        {1, 3, 2, 2, "1", "3", "4", "25", "75", "100", 0.25f, 0.75f, "25%", "75%", "1.00", "3.00", "4.00", 0.75f},
        {-2, -1, 5, 5, "-2", "-1", "-3", "-20", "-10", "-30", -2.0f, -1.0f, "-200%", "-100%", "-2.00", "-1.00", "1.00", 0.5f},
    };
    for (const Case& c : cases) {
        MetricsScene s;
        Pressure1 p;
        p.zuoList = {Sample(0, 0, c.firstZuo), Sample(100, 200, c.zuo)};
        p.youList = {Sample(0, 0, c.firstYou), Sample(-50, 100, c.you)};
        s.Show(p, 1);
        const HeadlessReviewScene& v = s.scene;
        const std::string at = std::to_string(c.zuo) + "/" + std::to_string(c.you);
        EXPECT_EQ(v.zuoData1Text.GetText(), c.zuo1) << at;
        EXPECT_EQ(v.youData1Text.GetText(), c.you1) << at;
        EXPECT_EQ(v.heData1Text.GetText(), c.he1) << at;
        EXPECT_EQ(v.zuoData2Text.GetText(), c.zuo2) << at;
        EXPECT_EQ(v.youData2Text.GetText(), c.you2) << at;
        EXPECT_EQ(v.heData2Text.GetText(), c.he2) << at;
        EXPECT_EQ(v.zuojiaoSlider.Value(), std::max(c.m, 0.0f)) << at;  // the slider's range is 0 … 1
        EXPECT_EQ(v.youjiaoSlider.Value(), std::max(c.r, 0.0f)) << at;
        EXPECT_EQ(s.scene.panel.metrics.m, c.m) << at;
        EXPECT_EQ(v.zuojiaoSliderText.GetText(), c.zuoShare) << at;
        EXPECT_EQ(v.youjiaoSliderText.GetText(), c.youShare) << at;
        EXPECT_EQ(v.zuoToolTipText.GetText(), c.zuoTip) << at;
        EXPECT_EQ(v.youToolTipText.GetText(), c.youTip) << at;
        EXPECT_EQ(v.heToolTipText.GetText(), c.heTip) << at;
        EXPECT_FLOAT_EQ(s.scene.panel.metrics.t, c.t) << at;
        // The markers at the sample's positions, the centre marker at the share between them.
        EXPECT_EQ(v.zuoPoint.AnchoredPosition(), glm::vec2(100, 200));
        EXPECT_EQ(v.youPoint.AnchoredPosition(), glm::vec2(-50, 100));
        const glm::vec3 P = v.zuoPoint.WorldPosition(), Q = v.youPoint.WorldPosition();
        const float tc = std::clamp(c.t, 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(v.zhongxinPoint.WorldPosition().x, P.x + tc * (Q.x - P.x)) << at;
        EXPECT_FLOAT_EQ(v.zhongxinPoint.WorldPosition().y, P.y + tc * (Q.y - P.y)) << at;
        // The 3D markers: heights from the loads, the centre marker at the unlimited share.
        EXPECT_FLOAT_EQ(v.leftPoint.LocalPosition().z, c.zuo * 0.001f);
        EXPECT_FLOAT_EQ(v.centerPoint.LocalScale().y, (c.zuo + c.you) * 0.001f);
        // Tooltip: the line at the sample, the markers at each load's height.
        EXPECT_EQ(v.ToolTipLine.AnchoredPosition().x, 1570.0f * 1);
        const float Y = s.scene.panel.pingjunjiangeToolTipY;
        EXPECT_EQ(v.ToolTipZuoPoint.AnchoredPosition(), glm::vec2(0, Y * c.zuo));
        const float he = c.zuo + c.you <= 0 ? 1.0f : c.zuo + c.you;
        EXPECT_EQ(v.ToolTipHePoint.AnchoredPosition(), glm::vec2(0, Y * he));
    }
}

// Both panels one world unit per panel unit, the left one mirrored, on one origin.
ReviewLayout UnitLayout() {
    ReviewLayout l;
    l.plateCentreSpacingMm = 0.0f;
    l.panelScaleMm = {1.0f, 1.0f};
    return l;
}

TEST(ReviewMetrics, PressureLineAngleAndStanceWidth) {
    struct Case {
        glm::vec2 right;  // world offset of the right marker from the left one
        const char* angle;
        const char* width;
    };
    const Case cases[] = {
        {{100, 0}, "0.0\u00B0", "10.0cm"},
        {{100, 100}, "45.0\u00B0", "14.1cm"},
        {{0, -50}, "-90.0\u00B0", "5.0cm"},
        {{-100, 0}, "180.0\u00B0", "10.0cm"},
        {{0, 0}, "0.0\u00B0", "0.0cm"},
    };
    for (const Case& c : cases) {
        MetricsScene s(UnitLayout());
        Pressure1 p;
        // The left panel is mirrored: posX −20 is world x 20.
        p.zuoList = {Sample(-20, 30, 1)};
        p.youList = {Sample(20 + c.right.x, 30 + c.right.y, 1)};
        s.Show(p, 0);
        EXPECT_EQ(s.scene.yalixianText.GetText(), c.angle) << c.right.x << "," << c.right.y;
        EXPECT_EQ(s.scene.zhanweikuanText.GetText(), c.width) << c.right.x << "," << c.right.y;
    }
}

TEST(ReviewMetrics, TheApplicationLayoutShowsTrueCentimetres) {
    MetricsScene s;
    Pressure1 p;
    // Both centres of pressure 4 cm out from their plate's centre (posX 274 of 548 = half of 8 cm).
    p.zuoList = {Sample(274, 0, 30)};
    p.youList = {Sample(274, 0, 30)};
    s.Show(p, 0);
    EXPECT_EQ(s.scene.zhanweikuanText.GetText(), "28.0cm");
    EXPECT_EQ(s.scene.yalixianText.GetText(), "0.0\u00B0");
}

TEST(ReviewTrails, HoldTheRestPointThenOnePointPerSample) {
    MetricsScene s(UnitLayout());
    Pressure1 p;
    p.zuoList = {Sample(-10, 0, 0), Sample(-20, 0, 30)};
    p.youList = {Sample(30, 0, 0), Sample(40, 0, 10)};
    s.Show(p, 0);
    const DataPanel& panel = s.scene.panel;
    for (const auto* line : {panel.zuopointLine.get(), panel.youpointLine.get(), panel.hepointLine.get()})
        ASSERT_EQ(line->Points().size(), 2u);
    EXPECT_EQ(panel.zuopointLine->Points()[0], glm::vec2(0, 0));  // the rest point
    EXPECT_EQ(panel.zuopointLine->Points()[1], glm::vec2(10, 0));
    // No load at sample 0: the combined point lies half-way between the feet.
    EXPECT_EQ(panel.hepointLine->Points()[1], glm::vec2(20, 0));
    s.scene.panel.currentConfigIndex = 1;
    ASSERT_TRUE(s.scene.panel.ShowSample());
    ASSERT_EQ(panel.hepointLine->Points().size(), 3u);
    EXPECT_EQ(panel.hepointLine->Points()[1], glm::vec2(20, 0));
    EXPECT_EQ(panel.hepointLine->Points()[2], glm::vec2(20 + 0.25f * 20, 0));  // t = 1 − 0.75
    EXPECT_EQ(s.scene.Line(panel.hepointLine.get()).DrawnPoints(), panel.hepointLine->Points());
}

TEST(ReviewTrails, AreThoseOfTheLiteralRebuildWhereverTheIndexGoes) {
    MetricsScene s;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-600.0f, 600.0f), load(-2.0f, 60.0f);
    auto recording = [&](int n) {
        Pressure1 p;
        for (int k = 0; k < n; ++k) {
            // Every fifth sample without load, to cover the half-way rule.
            const bool empty = k % 5 == 3;
            p.zuoList.push_back(Sample(pos(rng), pos(rng), empty ? 0.0f : load(rng)));
            p.youList.push_back(Sample(pos(rng), pos(rng), empty ? 0.0f : load(rng)));
        }
        return p;
    };
    // A second set of helpers on the same panels, moved only by the literal rebuild.
    HeadlessScreenElement zuo(&s.scene.zuoPanel), you(&s.scene.youPanel), he(&s.scene.worldPanel);
    const DataPanel& panel = s.scene.panel;
    const TrailHelpers literalHelpers{&zuo, &you, &he, panel.tempZuoP0, panel.tempYouP0, panel.tempHeP0};

    Pressure1 p = recording(300);
    s.scene.panel.TakeRecordingText(WriteDataFileText(p));
    const int path[] = {0, 1, 2, 3, 40, 41, 41, 299, 120, 0, 7, 250, 249, 251};
    for (int pass = 0; pass < 2; ++pass) {
        for (int i : path) {
            s.scene.panel.currentConfigIndex = i;
            ASSERT_TRUE(s.scene.panel.ShowSample());
            const TrailPoints literal = BuildTrailsLiteral(literalHelpers, p.zuoList, p.youList, i);
            ASSERT_EQ(panel.zuopointLine->Points(), literal.zuo) << "index " << i;
            ASSERT_EQ(panel.youpointLine->Points(), literal.you) << "index " << i;
            ASSERT_EQ(panel.hepointLine->Points(), literal.he) << "index " << i;
            ASSERT_EQ(s.scene.Line(panel.hepointLine.get()).DrawnPoints(), literal.he) << "index " << i;
            // The helpers end where the literal rebuild leaves them.
            EXPECT_EQ(s.scene.tempZuo.AnchoredPosition(), zuo.AnchoredPosition());
            EXPECT_EQ(s.scene.tempHe.WorldPosition(), he.WorldPosition());
        }
        // A new recording of the same length at the same index is rebuilt, not extended.
        p = recording(300);
        s.scene.panel.TakeRecordingText(WriteDataFileText(p));
    }
}

// A helper marker that counts how often it is placed: the cost of a trail frame.
struct CountingElement final : ScreenElement {
    HeadlessScreenElement inner;
    int placed = 0;
    glm::vec2 AnchoredPosition() const override { return inner.AnchoredPosition(); }
    void SetAnchoredPosition(glm::vec2 p) override {
        ++placed;
        inner.SetAnchoredPosition(p);
    }
    glm::vec3 WorldPosition() const override { return inner.WorldPosition(); }
    void SetWorldPosition(glm::vec3 p) override { inner.SetWorldPosition(p); }
    bool Visible() const override { return true; }
    void SetVisible(bool) override {}
};

TEST(ReviewTrails, StepsBackCutAndStepsForwardAppendWithoutRebuilding) {
    Pressure1 p = test::MakeRecording(1000, [](int k) { return static_cast<float>(k % 7); }, [](int) { return 3.0f; });
    CountingElement zuo, you, he;
    HeadlessScreenElement literalZuo, literalYou, literalHe;
    const TrailHelpers helpers{&zuo, &you, &he, {1, 2, 0}, {3, 4, 0}, {5, 6, 0}};
    const TrailHelpers literalHelpers{&literalZuo, &literalYou, &literalHe, {1, 2, 0}, {3, 4, 0}, {5, 6, 0}};
    HeadlessScreenPolyline zuoLine("z", {}, nullptr, 1, LineType::Continuous), youLine("y", {}, nullptr, 1, LineType::Continuous),
        heLine("h", {}, nullptr, 1, LineType::Continuous);
    ReviewTrails trails;
    const ReviewTrails::Lines lines{&zuoLine, &youLine, &heLine};

    struct Step {
        int index;
        int placements;  // of the left helper: samples computed this frame
    };
    const Step steps[] = {{999, 1000}, {998, 1}, {998, 0}, {10, 1}, {12, 2}, {0, 1}, {999, 999}};
    for (const Step& step : steps) {
        zuo.placed = 0;
        trails.Show(helpers, lines, 1, p.zuoList, p.youList, step.index);
        EXPECT_EQ(zuo.placed, step.placements) << "index " << step.index;
        const TrailPoints literal = BuildTrailsLiteral(literalHelpers, p.zuoList, p.youList, step.index);
        ASSERT_EQ(zuoLine.DrawnPoints(), literal.zuo) << "index " << step.index;
        ASSERT_EQ(youLine.DrawnPoints(), literal.you) << "index " << step.index;
        ASSERT_EQ(heLine.DrawnPoints(), literal.he) << "index " << step.index;
        EXPECT_EQ(he.WorldPosition(), literalHe.WorldPosition());
    }
    // Another recording is rebuilt from its first sample.
    zuo.placed = 0;
    trails.Show(helpers, lines, 2, p.zuoList, p.youList, 500);
    EXPECT_EQ(zuo.placed, 501);
}

}  // namespace
}  // namespace footstation
