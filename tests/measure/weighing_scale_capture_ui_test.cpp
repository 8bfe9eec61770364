#include "measure/weighing_scale_capture_ui.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/frame_loop.h"
#include "core/log.h"
#include "measure/load_split.h"
#include "links/reading_parser.h"
#include "support/loopback_live_scene.h"
#include "storage/silent_spans.h"
#include "storage/storage_layout.h"
#include "support/test_support.h"

namespace footstation {
namespace {

using test::PlateDatagram;
using test::WaitFor;

TEST(ParseReading, FollowsTheReadingRules) {
    struct Case {
        std::string text;
        std::optional<std::int32_t> value;
    };
    const Case cases[] = {
        {"000000", 0},          {"   100", 100},       {"-00030", -30},    {"+12345", 12345},
        {" 12   ", 12},         {"\t\r\n42", 42},       {std::string("12\0\0\0\0", 6), 12},
        {"1 2   ", std::nullopt}, {"12a   ", std::nullopt}, {"      ", std::nullopt}, {"   -  ", std::nullopt},
        {"--1   ", std::nullopt}, {std::string("\0" "12345", 6), std::nullopt},
        {std::string("12\0 \0\0", 6), std::nullopt},       {"1.5   ", std::nullopt}, {"2147483648", std::nullopt},
        {"-2147483648", INT32_MIN}, {"\xef\xbc\x91", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseReading(c.text), c.value) << '"' << c.text << '"';
}

TEST(LoadSplit, HalvesGoToTheEvenNeighbourAndSmallLoadsShowNothing) {
    auto s = ComputeLoadSplit(5.0f, 35.0f);
    EXPECT_EQ(s.left, 12.0f);
    EXPECT_EQ(s.right, 88.0f);
    s = ComputeLoadSplit(4.9f, 60.0f);
    EXPECT_EQ(s.left, 0.0f);
    EXPECT_EQ(s.right, 0.0f);
    EXPECT_FALSE(s.shown);
}

// The engine fed by two real plate links on loopback, one frame per fixed step.
struct EngineFixture : ::testing::Test, test::LoopbackLiveScene {
    void SetUp() override { Start(); }
};

TEST_F(EngineFixture, ArithmeticOfTotalsCornersAndCentres) {
    struct Case {
        int tl, bl, tr, br;  // datagram order: top-left, bottom-left, top-right, bottom-right
        float sum, x, y;     // left foot; the right foot's x is mirrored
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0.0f, 0.0f, 0.0f},
        // 4500 / 10 limited to 400; the centre is a difference of two quotients, in 32-bit floats, which
        // differs in the last bits from the quotient of the difference.
        {1000, 1000, 1500, 1000, 400.0f, 2000.0f / 4500.0f - 2500.0f / 4500.0f, 2500.0f / 4500.0f - 2000.0f / 4500.0f},
        {-10, -10, -5, -5, 0.0f, 0.33333334f, 0.0f},  // negative sum: total 0; the centre still follows the corners
        {10, 10, 0, 0, 2.0f, 1.0f, 0.0f},
        {5, 5, 5, 5, 2.0f, 0.0f, 0.0f},
        {30, 10, 30, 10, 8.0f, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        StepBoth(PlateDatagram(c.tl, c.bl, c.tr, c.br));
        SCOPED_TRACE(testing::Message() << c.tl << "," << c.bl << "," << c.tr << "," << c.br);
        const float TL = static_cast<float>(c.tl), BL = static_cast<float>(c.bl), TR = static_cast<float>(c.tr),
                    BR = static_cast<float>(c.br);
        EXPECT_EQ(ui.zuojiaoSum, c.sum);
        EXPECT_EQ(ui.youjiaoSum, c.sum);
        EXPECT_EQ(ui.zuoTopLeft, TL);
        EXPECT_EQ(ui.zuoTopRight, TR);  // record 2
        EXPECT_EQ(ui.zuoBottomLeft, BL);  // record 1
        EXPECT_EQ(ui.zuoBottomRight, BR);
        EXPECT_EQ(ui.zuojiaoX, c.x * 548.0f);
        EXPECT_EQ(ui.zuojiaoY, c.y * 1057.0f);
        EXPECT_EQ(ui.youjiaoX, -c.x * 548.0f);
        EXPECT_EQ(ui.youjiaoY, ui.zuojiaoY);
        EXPECT_EQ(zuoPoint.AnchoredPosition(), glm::vec2(ui.zuojiaoX, ui.zuojiaoY));
        EXPECT_EQ(youPoint.AnchoredPosition(), glm::vec2(ui.youjiaoX, ui.youjiaoY));
    }
    // Left TL = BL = 10 sits at the plate's edge: widthMax; the same corners on the right: -widthMax.
    StepBoth(PlateDatagram(10, 10, 0, 0));
    EXPECT_EQ(ui.zuojiaoX, 548.0f);
    EXPECT_EQ(ui.youjiaoX, -548.0f);
}

TEST_F(EngineFixture, APlateWithoutADatagramKeepsItsValues) {
    StepBoth(PlateDatagram(10, 10, 0, 0));
    Step(std::nullopt, PlateDatagram(0, 0, 20, 20));
    EXPECT_EQ(ui.zuojiaoSum, 2.0f);
    EXPECT_EQ(ui.zuojiaoX, 548.0f);
    EXPECT_EQ(zuoPoint.AnchoredPosition().x, 548.0f);
    EXPECT_EQ(ui.youjiaoSum, 4.0f);
    EXPECT_EQ(ui.youjiaoX, 548.0f);
}

TEST_F(EngineFixture, CombinedCentreSitsNearerTheLoadedFoot) {
    // Left 30 total units, right 10: t = 1 - 0.75 = 0.25 of the way from the left marker.
    Step(PlateDatagram(75, 75, 75, 75), PlateDatagram(25, 25, 25, 25));
    const glm::vec3 P = zuoPoint.WorldPosition(), Q = youPoint.WorldPosition();
    const float t = 1.0f - 0.75f;
    EXPECT_EQ(zhongxin.WorldPosition(), glm::vec3(P.x + t * (Q.x - P.x), P.y + t * (Q.y - P.y), 0.0f));
    // Both empty: the middle.
    StepBoth(PlateDatagram(0, 0, 0, 0));
    EXPECT_EQ(zhongxin.WorldPosition().x, P.x + 0.5f * (Q.x - P.x));
}

TEST_F(EngineFixture, ZeroingTwiceBeforeTheNextDatagramOvershoots) {
    StepBoth(PlateDatagram(100, 200, 300, 400));
    ui.Rectify();
    EXPECT_EQ(ui.zuojiaoRectify, 100.0f);
    EXPECT_EQ(ui.zuoList, (std::array<float, 4>{100, 300, 200, 400}));
    EXPECT_EQ(ui.zuojiaoSum, 100.0f);  // present values are not cleared
    ui.Rectify();
    EXPECT_EQ(ui.zuojiaoRectify, 200.0f);
    EXPECT_EQ(ui.zuoList, (std::array<float, 4>{200, 600, 400, 800}));
    StepBoth(PlateDatagram(100, 200, 300, 400));
    EXPECT_EQ(ui.zuojiaoSum, -100.0f);
    EXPECT_EQ(ui.zuoTopLeft, -100.0f);
    EXPECT_EQ(ui.youBottomRight, -400.0f);

    // Once a datagram with the load unchanged was processed, a single zero gives 0 from then on.
    ui.Rectify();
    StepBoth(PlateDatagram(100, 200, 300, 400));
    EXPECT_EQ(ui.zuojiaoSum, 0.0f);
    EXPECT_EQ(ui.zuoTopRight, 0.0f);
    ui.Rectify();  // adds 0
    EXPECT_EQ(ui.zuojiaoRectify, 100.0f);
}

TEST_F(EngineFixture, ADatagramWithAReadingThatIsNotANumberNeverReachesTheEngine) {
    ui.isJilu = true;
    StepBoth(PlateDatagram(10, 10, 10, 10));
    // The link refuses it (counted as failed) and the right plate's datagram of the same step is
    // processed as usual.
    sender.Send(left.BoundPort(), PlateDatagram(0, 0, 0, 0).replace(1, 6, "  12ab"));
    ASSERT_TRUE(WaitFor([&] { return left.FailedCount() == 1; }));
    Step(std::nullopt, PlateDatagram(40, 40, 40, 40));
    EXPECT_EQ(left.ReceivedCount(), 1u);
    EXPECT_EQ(ui.zuojiaoSum, 4.0f);
    EXPECT_EQ(ui.youjiaoSum, 16.0f);
    EXPECT_EQ(ui.zuojiaoWeighingScaleList.size(), 2u);
}

TEST_F(EngineFixture, StandingCountsLoadedTimeAcrossPausesAndTakesTheBaseline) {
    zuoImage.SetAnchoredPosition({7.0f, 7.0f});
    const std::string light = PlateDatagram(1, 1, 1, 0);  // 0.3 total units per foot, 0.6 in all
    const std::string none = PlateDatagram(0, 0, 0, 0);
    auto steps = [&](const std::string& d, int n) {
        for (int i = 0; i < n; ++i) StepBoth(d);
    };
    steps(light, 30);  // 0.6 s
    EXPECT_FALSE(ui.isZhanding);
    EXPECT_NEAR(ui.zhandingjishi, 0.6f, 1e-5f);
    // A pause without load: not standing, and the count is kept.
    steps(none, 10);
    EXPECT_NEAR(ui.zhandingjishi, 0.6f, 1e-5f);
    steps(light, 20);  // 1.0 s counted: not yet more than 1.0
    EXPECT_FALSE(ui.isZhanding);
    steps(light, 5);  // 0.5 s more in all: more than 1.0 s counted
    EXPECT_TRUE(ui.isZhanding);
    EXPECT_TRUE(ui.isSetZhanding);
    EXPECT_EQ(ui.zhandingjishi, 0.0f);
    EXPECT_EQ(ui.zuojiaoZhandingTopLeft, 1.0f);
    EXPECT_EQ(ui.youjiaoZhandingBottomRight, 0.0f);
    EXPECT_EQ(zuoImage.AnchoredPosition(), glm::vec2(0.0f));

    // Stepping off leaves standing at once and returns the markers and images to the origin.
    StepBoth(none);
    EXPECT_FALSE(ui.isZhanding);
    EXPECT_FALSE(ui.isSetZhanding);
    EXPECT_EQ(zuoPoint.AnchoredPosition(), glm::vec2(0.0f));
}

TEST_F(EngineFixture, ACaptureTakesOneSamplePerFixedStepWithOrWithoutDatagrams) {
    ui.isJilu = true;
    StepBoth(PlateDatagram(10, 10, 0, 0));
    driver.RunFrames(4);  // no datagrams: the last values repeat
    ASSERT_EQ(ui.zuojiaoWeighingScaleList.size(), 5u);
    ASSERT_EQ(ui.youjiaoWeighingScaleList.size(), 5u);
    const WeighingScaleCapture& s = ui.zuojiaoWeighingScaleList.back();
    EXPECT_EQ(s.posX, 548.0f);
    EXPECT_EQ(s.sum, 2.0f);
    EXPECT_EQ(s.TopLeft, 10.0f);
    EXPECT_EQ(s.BottomLeft, 10.0f);
    EXPECT_EQ(ui.youjiaoWeighingScaleList.back().posX, -548.0f);
}

TEST_F(EngineFixture, TheZeroButtonIsRefusedDuringACaptureAndAsksFirstUnderLoad) {
    ScopedLogCapture log;
    ManualWallClock clock({2024, 3, 7, 10, 11, 12, 0});
    ui.wallClock = &clock;
    StepBoth(PlateDatagram(100, 100, 100, 100));  // 40 total units on each plate

    // Under load the button only asks; cancelling leaves the zero as it was.
    zero.Click();
    EXPECT_TRUE(ui.zeroQuestion);
    EXPECT_EQ(ui.zuojiaoRectify, 0.0f);
    ui.CancelZero();
    EXPECT_FALSE(ui.zeroQuestion);
    EXPECT_EQ(ui.zuojiaoRectify, 0.0f);
    EXPECT_EQ(ui.zeroCount, 0);

    // Confirmed, it zeroes, keeps the time and says so in the log.
    zero.Click();
    ui.ConfirmZero();
    EXPECT_EQ(ui.zuojiaoRectify, 40.0f);
    EXPECT_EQ(ui.zeroCount, 1);
    EXPECT_EQ(ui.lastZeroTime, (LocalDateTime{2024, 3, 7, 10, 11, 12, 0}));
    EXPECT_TRUE(log.sink().Contains("plates zeroed at 10:11:12 (left 40.0, right 40.0 total units taken as zero)"));

    // Without load it zeroes at once.
    StepBoth(PlateDatagram(101, 100, 100, 100));
    zero.Click();
    EXPECT_FALSE(ui.zeroQuestion);
    EXPECT_EQ(ui.zeroCount, 2);

    // While a capture runs nothing zeroes: not the button, not a question asked before it began.
    StepBoth(PlateDatagram(300, 300, 300, 300));
    zero.Click();
    ASSERT_TRUE(ui.zeroQuestion);
    ui.isJilu = true;
    ui.ConfirmZero();
    StepBoth(PlateDatagram(0, 0, 0, 0));
    zero.Click();
    EXPECT_FALSE(ui.zeroQuestion);
    EXPECT_EQ(ui.zeroCount, 2);
    EXPECT_EQ(log.sink().CountContaining("zero refused: a recording runs"), 2u);
}

TEST_F(EngineFixture, SpansWithoutDatagramsDuringACaptureAreKeptBesideTheRecording) {
    test::TempDir root;
    ScopedDataRoot scoped(root.path());
    std::filesystem::create_directories(StorageLayout::DataFolder());
    const std::string d = PlateDatagram(50, 50, 50, 50);

    ui.On_Start_Capture();
    const std::string base = ui.captureBaseName;
    for (int i = 0; i < 10; ++i) StepBoth(d);
    for (int i = 0; i < 30; ++i) Step(std::nullopt, d);  // the left plate is silent for 0.6 s
    for (int i = 0; i < 10; ++i) Step(d, std::nullopt);  // the right for 0.2 s: a hiccup, not kept
    for (int i = 0; i < 5; ++i) StepBoth(d);
    for (int i = 0; i < 25; ++i) Step(d, std::nullopt);  // the right is silent up to the end
    ASSERT_EQ(ui.zuojiaoWeighingScaleList.size(), 80u);
    ui.On_Stop_Capture();

    const std::vector<SilentSpan> expected{{false, 10, 40}, {true, 55, 80}};
    EXPECT_EQ(ui.silentSpans, expected);
    EXPECT_EQ(LoadSilentSpans(base), expected);
    EXPECT_EQ(test::ReadFile(SilentSpansPath(base)), "left 10 40\nright 55 80\n");

    // A capture without silence leaves no side file; the next one starts its own spans.
    ui.On_Start_Capture();
    const std::string second = base + "-second";
    ui.captureBaseName = second;
    for (int i = 0; i < 5; ++i) StepBoth(d);
    ui.On_Stop_Capture();
    ui.recorder.WaitIdle();  // both data files are written into this test's data root
    EXPECT_TRUE(ui.silentSpans.empty());
    EXPECT_FALSE(std::filesystem::exists(SilentSpansPath(second)));
}

TEST(SilentSpansText, ReadsWhatItWritesAndPassesOverOtherLines) {
    const std::vector<SilentSpan> spans{{false, 0, 25}, {true, 100, 4000000}};
    EXPECT_EQ(ReadSilentSpansText(WriteSilentSpansText(spans)), spans);
    EXPECT_EQ(ReadSilentSpansText("left 5 30\r\nmiddle 1 2\nright 9 9\nright 3\nleft -1 4\nleft 1 2 3\nright 7 8"),
              (std::vector<SilentSpan>{{false, 5, 30}, {true, 7, 8}}));
}

}  // namespace
}  // namespace footstation
