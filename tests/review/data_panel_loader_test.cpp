// The recording loader: real data files in a temporary data root, fetched on the worker thread
// and processed on the test clock.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "core/log.h"
#include "review/review_fixture.h"

namespace footstation {
namespace {

using test::MakeRecording;
using test::ReviewFixture;
using test::Sample;

struct LoaderTest : ReviewFixture {
    // The vertical scale that belongs to what the chart shows now.
    float OwnScaleY() { return DataPanel::ToolTipScaleY(panel.chartPlotHeight, scene.chart.FirstYAxis()->MaxValue()); }
};

TEST(VectorAngle, SignFollowsTheTurnFromFromToTo) {
    struct Case {
        glm::vec2 from, to;
        float degrees;
    };
    const Case cases[] = {
        {{10, 200}, {0, 10}, -2.862405f},  // `to` counter-clockwise of `from`: negative
        {{0, 10}, {10, 200}, 2.862405f},
        {{1, 0}, {0, 1}, -90.0f},
        {{0, 1}, {1, 0}, 90.0f},
        {{1, 0}, {-1, 0}, 180.0f},         // on one line: positive
        {{0, 0}, {0, 10}, 0.0f},           // a zero vector
    };
    for (const Case& c : cases) EXPECT_NEAR(VectorAngle(c.from, c.to), c.degrees, 1e-4f) << c.from.x << "," << c.from.y;
}

TEST_F(LoaderTest, OpeningAnglesComeFromTheExtremePointsOfEachFoot) {
    struct Case {
        std::vector<glm::vec2> zuo, you;
        const char* zuoText;
        const char* youText;
    };
    const Case cases[] = {
        // lowest (0, −100), highest (10, 100): a = (10, 200) against u = (0, 10)
        {{{5, 0}, {0, -100}, {10, 100}}, {{-20, 100}, {3, 50}, {0, 0}}, "2.9\u00B0", "-11.3\u00B0"},
        // all points coincide: a = (0, 0)
        {{{7, 7}, {7, 7}, {7, 7}}, {{0, 0}, {0, 0}, {0, 0}}, "0.0\u00B0", "0.0\u00B0"},
        // equal lowest values: only the vertical value decides
        {{{0, -50}, {0, -50}, {0, 50}}, {{0, 10}, {0, 10}, {0, 10}}, "0.0\u00B0", "0.0\u00B0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        Pressure1 p;
        for (std::size_t k = 0; k < c.zuo.size(); ++k) {
            p.zuoList.push_back(Sample(c.zuo[k].x, c.zuo[k].y, 1));
            p.youList.push_back(Sample(c.you[k].x, c.you[k].y, 1));
        }
        const std::string name = "angles" + std::to_string(n++) + ".mp4";
        WriteRecording(name, p);
        Open(name, c.zuo.size());
        EXPECT_EQ(scene.zuokaifangText.GetText(), c.zuoText);
        EXPECT_EQ(scene.youkaifangText.GetText(), c.youText);
    }
    // The last case's markers sit on its extreme points.
    EXPECT_EQ(scene.tempZuoMinPoint.AnchoredPosition(), glm::vec2(0, -50));
    EXPECT_EQ(scene.tempZuoMaxPoint.AnchoredPosition(), glm::vec2(0, 50));
}

TEST_F(LoaderTest, HundredSamplesFillTheChartAndFixBothScales) {
    // Combined loads up to 36, so the y axis shows 0 … 40.
    WriteRecording("r.mp4", MakeRecording(100, [](int k) { return 10.0f + static_cast<float>(k % 10); },
                                          [](int k) { return 8.0f + static_cast<float>(k % 10); }));
    panel.Init("r.mp4");
    ASSERT_TRUE(RunUntil([&] { return panel.pressure1 != nullptr; }));

    ASSERT_EQ(scene.chart.Labels().size(), 100u);
    EXPECT_EQ(scene.chart.Labels().front(), "1");
    EXPECT_EQ(scene.chart.Labels().back(), "100");
    for (auto serie : {DataPanel::kZuoSerieName, DataPanel::kYouSerieName, DataPanel::kShuangSerieName}) {
        const auto& data = scene.chart.Data(serie);
        ASSERT_EQ(data.size(), 100u);
        EXPECT_EQ(data.front().x, 0.0);
        EXPECT_EQ(data.back().x, 99.0);
    }
    EXPECT_EQ(scene.chart.Data(DataPanel::kShuangSerieName)[9].y, 19.0 + 17.0);
    EXPECT_EQ(panel.currentConfigScalMax, 99.0f);
    EXPECT_EQ(panel.pingjunjiangeToolTipX, 1570.0f / 99.0f);
    EXPECT_NEAR(panel.pingjunjiangeToolTipX, 15.86f, 0.005f);
    EXPECT_EQ(scene.chart.FirstYAxis()->MaxValue(), 40.0);

    // The vertical scale waits one second for the chart to show the new data.
    EXPECT_EQ(panel.pingjunjiangeToolTipY, 0.0f);
    driver.Advance(0.98);
    EXPECT_EQ(panel.pingjunjiangeToolTipY, 0.0f);
    driver.Advance(0.04);
    EXPECT_EQ(panel.pingjunjiangeToolTipY, static_cast<float>(350.0 / 39.0));
    EXPECT_NEAR(panel.pingjunjiangeToolTipY, 8.97f, 0.005f);
}

TEST(ToolTipScales, StayOnTheChartForOneSampleAndSmallMaxima) {
    EXPECT_EQ(DataPanel::ToolTipScaleX(1570, 100), 1570.0f / 99.0f);
    EXPECT_EQ(DataPanel::ToolTipScaleX(1570, 2), 1570.0f);
    EXPECT_EQ(DataPanel::ToolTipScaleX(1570, 1), 0.0f);  // one sample: the line stays at the start
    EXPECT_EQ(DataPanel::ToolTipScaleX(1570, 0), 0.0f);
    struct Case {
        double M;
        float Y;
    };
    const Case cases[] = {
        {40, static_cast<float>(350.0 / 39.0)},  // 350 / (M − 1)
        {2, 350.0f},
        {1, 350.0f},   // 350 / (M − 1) would divide by zero: 350 / M
        {0.5, 700.0f},
        {0, 0.0f},
        {std::nan(""), 0.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(DataPanel::ToolTipScaleY(350, c.M), c.Y) << c.M;
}

TEST_F(LoaderTest, OneSampleKeepsTheTooltipOnTheChart) {
    Pressure1 p;
    p.zuoList.push_back(Sample(0, 0, 0.6f));
    p.youList.push_back(Sample(0, 0, 0.4f));
    WriteRecording("one.mp4", p);
    Open("one.mp4", 1);
    EXPECT_EQ(panel.pingjunjiangeToolTipX, 0.0f);
    EXPECT_EQ(scene.chart.FirstYAxis()->MaxValue(), 1.0);
    EXPECT_EQ(panel.pingjunjiangeToolTipY, 350.0f);

    scene.videoDurationMs = 1000.0f;
    panel.Init("one.mp4");
    ASSERT_TRUE(RunUntil([&] { return scene.player.HasMediaInfo(); }));
    driver.RunFrames(2);
    EXPECT_EQ(scene.ToolTipLine.AnchoredPosition(), glm::vec2(0, 0));
    EXPECT_FLOAT_EQ(scene.ToolTipHePoint.AnchoredPosition().y, 350.0f);
}

TEST_F(LoaderTest, ReopeningAReviewKeepsOneSetOfLabelsAndCells) {
    WriteRecording("a.mp4", MakeRecording(30, [](int) { return 5.0f; }, [](int) { return 6.0f; }));
    Open("a.mp4", 30);
    EXPECT_EQ(panel.zuojiaoCells.size(), 1024u);
    EXPECT_EQ(panel.youjiaoCells.size(), 1024u);
    EXPECT_EQ(panel.zuojiaoCells[0]->GetColor(), (Color{1, 1, 1, 0.01f}));
    scene.chart.FirstXAxis()->AddLabel("stale");
    Open("a.mp4", 30);
    EXPECT_EQ(scene.chart.Labels().size(), 30u);
    EXPECT_EQ(scene.zuojiaoGrid.clones, 1024);
    EXPECT_EQ(scene.youjiaoGrid.clones, 1024);
}

TEST_F(LoaderTest, NamesWithHashPercentAndBlanksAreRead) {
    const std::string name = "rec #1 100% done.mp4";
    WriteRecording(name, MakeRecording(3, [](int) { return 1.0f; }, [](int) { return 2.0f; }));
    Open(name, 3);
    ASSERT_TRUE(panel.pressure1);
    EXPECT_EQ(panel.pressure1->youList->size(), 3u);
}

TEST_F(LoaderTest, FailuresLeaveWhatWasLoadedAndLogTheError) {
    WriteRecording("good.mp4", MakeRecording(10, [](int) { return 1.0f; }, [](int) { return 2.0f; }));
    Open("good.mp4", 10);
    const float scaleY = panel.pingjunjiangeToolTipY;

    struct Case {
        const char* name;
        const char* text;  // null: no file at all
        const char* logged;
    };
    const Case cases[] = {
        {"missing.mp4", nullptr, "cannot read"},
        {"not-json.mp4", "{\"zuoList\":[{\"posX\":1.0", "data file"},
        {"wrong-shape.mp4", "{\"zuoList\":{}}", "data file"},
    };
    for (const Case& c : cases) {
        if (c.text) WriteText(c.name, c.text);
        ScopedLogCapture log;
        panel.Init(c.name);
        ASSERT_TRUE(RunUntil([&] { return log.sink().Contains(c.logged); })) << c.name;
        driver.Advance(1.1);
        EXPECT_EQ(panel.pressure1->zuoList->size(), 10u) << c.name;
        EXPECT_EQ(scene.chart.Data(DataPanel::kShuangSerieName).size(), 10u) << c.name;
        EXPECT_EQ(panel.currentConfigScalMax, 9.0f) << c.name;
        EXPECT_EQ(panel.pingjunjiangeToolTipY, scaleY) << c.name;
    }
}

TEST_F(LoaderTest, TextsWithoutSamplesStopWhereTheSamplesAreNeeded) {
    struct Case {
        const char* name;
        std::string text;
        bool recording;           // pressure1 holds a recording afterwards
        std::size_t zuoPoints;    // left-series points afterwards
        const char* logged;
    };
    const Case cases[] = {
        // No recording: nothing after the pause happens, the chart keeps the previous data.
        {"blank.mp4", " \r\n", false, 10, "holds no recording"},
        {"null.mp4", "null", false, 10, "holds no recording"},
        {"empty.mp4", "{\"zuoList\":[],\"youList\":[]}", true, 0, "no left-foot samples"},
        {"short-right.mp4", "{\"zuoList\":[{\"sum\":1},{\"sum\":2}],\"youList\":[{\"sum\":3}]}", true, 2,
         "fewer than its 2 left-foot samples"},
        {"null-left.mp4", "{\"zuoList\":null,\"youList\":[]}", true, 10, "left-foot list"},
    };
    for (const Case& c : cases) {
        WriteRecording("good.mp4", MakeRecording(10, [](int) { return 1.0f; }, [](int) { return 2.0f; }));
        Open("good.mp4", 10);
        scene.videoDurationMs = 1000.0f;
        WriteText(c.name, c.text);
        ScopedLogCapture log;
        panel.Init(c.name);
        scene.player.Play();
        ASSERT_TRUE(RunUntil([&] { return log.sink().Contains(c.logged); })) << c.name;
        EXPECT_EQ(panel.pressure1 != nullptr, c.recording) << c.name;
        EXPECT_EQ(scene.chart.Data(DataPanel::kZuoSerieName).size(), c.zuoPoints) << c.name;
        EXPECT_FALSE(scene.player.IsPlaying()) << c.name << ": the video is paused";
        driver.RunFrames(3);  // the review skips what it cannot show, without failing
        scene.videoDurationMs.reset();
    }
}

// A reader whose reads the test completes, in any order.
struct ScriptedReader : RecordingFileReader {
    std::deque<std::pair<std::filesystem::path, Job>> pending;
    Job Read(const std::filesystem::path& path) override {
        Job job;
        job.cancel = std::make_shared<std::atomic<bool>>(false);
        pending.emplace_back(path, job);
        return job;
    }
    void Complete(std::size_t i) { pending[i].second.result.Complete(ReadRecordingFile(pending[i].first)); }
};

TEST_F(LoaderTest, ANewerOpeningSupersedesALoadStillRunning) {
    ScriptedReader fetcher;
    panel.reader = &fetcher;
    WriteRecording("first.mp4", MakeRecording(40, [](int) { return 1.0f; }, [](int) { return 1.0f; }));
    WriteRecording("second.mp4", MakeRecording(20, [](int) { return 2.0f; }, [](int) { return 2.0f; }));
    panel.Init("first.mp4");
    panel.Init("second.mp4");
    ASSERT_EQ(fetcher.pending.size(), 2u);
    fetcher.Complete(1);  // the newer read finishes first …
    driver.RunFrames(1);
    fetcher.Complete(0);  // … and the older one later
    driver.Advance(2.0);
    ASSERT_TRUE(panel.pressure1);
    EXPECT_EQ(panel.pressure1->zuoList->size(), 20u);
    EXPECT_EQ(scene.chart.Data(DataPanel::kZuoSerieName).size(), 20u);
    EXPECT_EQ(panel.currentConfigScalMax, 19.0f);

    // A load waiting for its vertical scale still fixes it for its own recording …
    panel.Init("first.mp4");
    fetcher.Complete(2);
    driver.RunFrames(1);
    EXPECT_EQ(panel.currentConfigScalMax, 39.0f);
    panel.pingjunjiangeToolTipY = -1.0f;
    panel.Init("second.mp4");
    driver.Advance(1.5);
    EXPECT_EQ(panel.pingjunjiangeToolTipY, OwnScaleY());
    // … and the newer load, once its data arrive, fixes the newer recording's.
    fetcher.Complete(3);
    driver.Advance(1.1);
    EXPECT_EQ(panel.currentConfigScalMax, 19.0f);
    EXPECT_EQ(panel.pingjunjiangeToolTipY, static_cast<float>(350.0 / 3.0));  // combined 4: axis 0 … 4
}

TEST_F(LoaderTest, ASupersededLoadKeepsItsOwnScalesWhenTheNewerOneFails) {
    ScriptedReader fetcher;
    panel.reader = &fetcher;
    WriteRecording("tall.mp4", MakeRecording(20, [](int) { return 20.0f; }, [](int) { return 20.0f; }));
    WriteRecording("low.mp4", MakeRecording(30, [](int) { return 1.0f; }, [](int) { return 1.0f; }));
    panel.Init("tall.mp4");
    fetcher.Complete(0);
    driver.Advance(1.1);
    const float tallScale = OwnScaleY();
    ASSERT_EQ(panel.pingjunjiangeToolTipY, tallScale);

    // The low recording is loaded and waits for its scale when a recording without a data file is
    // opened: the review goes on with the low one, and with the low one's scale.
    panel.Init("low.mp4");
    fetcher.Complete(1);
    driver.RunFrames(1);
    panel.Init("missing.mp4");
    fetcher.Complete(2);
    driver.Advance(1.1);
    ASSERT_TRUE(panel.pressure1);
    EXPECT_EQ(panel.pressure1->zuoList->size(), 30u);
    EXPECT_EQ(scene.chart.Data(DataPanel::kZuoSerieName).size(), 30u);
    EXPECT_EQ(panel.pingjunjiangeToolTipY, OwnScaleY());
    EXPECT_NE(panel.pingjunjiangeToolTipY, tallScale);
    EXPECT_EQ(panel.pingjunjiangeToolTipX, static_cast<float>(1570.0 / 29.0));
}

}  // namespace
}  // namespace footstation
