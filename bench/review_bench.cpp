// The review of a one-hour recording (180 000 samples per foot): one review frame near its end,
// with the trails extended as the index moves forward against the trails rebuilt from nothing each
// frame; one frame that steps a sample back from its end (the trails cut, not rebuilt); and
// loading the recording's data file into the chart model.
//
//   cmake --build build --target review_bench && ./build/bench/review_bench
//
// A frame is DataPanel::Update in the headless review scene: the synchronisation with a paused
// video (the slider moved one sample forward, which seeks), the metrics and texts, the 3D markers,
// the three trails and the line between the markers. Goals: a frame <= 1 ms and at least 100
// times faster than with the rebuilt trails; a step back at the end <= 1 ms; loading <= 0.6 s.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/frame_loop.h"
#include "platform/file_fetch.h"
#include "view/headless_review_scene.h"
#include "storage/data_file.h"

namespace {

constexpr int kSamplesPerFoot = 180'000;  // one hour at 50 fixed steps a second
constexpr int kFirstFrame = 178'000;      // frames run from here to the last sample, then again

// A person standing for an hour: loads around 35 kg a foot and centres of pressure that sway.
const footstation::RecordingRead& OneHour() {
    static const footstation::RecordingRead recording = [] {
        footstation::RecordingRead r;
        r.zuoList.emplace();
        r.youList.emplace();
        std::mt19937 random(42);
        std::normal_distribution<float> step(0.0f, 4.0f);
        float x = 0, y = 0, shift = 0;
        for (int k = 0; k < kSamplesPerFoot; ++k) {
            x = std::clamp(x + step(random), -300.0f, 300.0f);
            y = std::clamp(y + step(random), -600.0f, 600.0f);
            shift = std::clamp(shift + step(random) * 0.02f, -10.0f, 10.0f);
            r.zuoList->push_back({x, y, 35.0f + shift, 80, 90, 85, 95, 0, 0});
            r.youList->push_back({-x * 0.8f, y * 1.1f, 35.0f - shift, 85, 95, 80, 90, 0, 0});
        }
        return r;
    }();
    return recording;
}

// The review with the recording loaded and a paused one-hour video, at the first frame's sample.
struct Review {
    Review() {
        scene.videoDurationMs = static_cast<float>(kSamplesPerFoot) * 20.0f;
        driver.RunFrames(1);
        scene.player.OpenMedia("recording.mp4");
        scene.panel.TakeRecording(OneHour());
        scene.panel.TakeChartScaleY();
        MoveTo(kFirstFrame);
    }
    // The slider at sample `index` (its change seeks the video), then one review frame.
    void MoveTo(int index) {
        scene.seekSlider.SetValue(static_cast<float>(index) / static_cast<float>(kSamplesPerFoot - 1));
        scene.panel.Update();
    }
    footstation::TestFrameDriver driver;
    footstation::HeadlessReviewScene scene{driver.loop};
};

template <class Frame>
void RunFrames(benchmark::State& state, Review& review, Frame frame) {
    int index = kFirstFrame;
    for (auto _ : state) {
        if (++index >= kSamplesPerFoot) {
            state.PauseTiming();
            index = kFirstFrame;
            frame(index);
            state.ResumeTiming();
        }
        frame(index);
    }
    state.counters["index"] = review.scene.panel.currentConfigIndex;
    state.counters["trail points"] = static_cast<double>(review.scene.panel.hepointLine->Points().size());
}

void BM_ReviewFrame(benchmark::State& state) {
    Review review;
    RunFrames(state, review, [&](int index) { review.MoveTo(index); });
}
BENCHMARK(BM_ReviewFrame)->Unit(benchmark::kMicrosecond);

// One sample back per frame from the recording's last sample, as the step-back button does.
void BM_ReviewFrameStepBack(benchmark::State& state) {
    Review review;
    int index = kSamplesPerFoot - 1;
    review.MoveTo(index);
    for (auto _ : state) {
        if (--index < kFirstFrame) {
            state.PauseTiming();
            index = kSamplesPerFoot - 1;
            review.MoveTo(index);
            --index;
            state.ResumeTiming();
        }
        review.MoveTo(index);
    }
    state.counters["trail points"] = static_cast<double>(review.scene.panel.hepointLine->Points().size());
}
BENCHMARK(BM_ReviewFrameStepBack)->Unit(benchmark::kMicrosecond);

// The same frame with the trails rebuilt from the first sample, moving the helper markers through
// every sample (the review's trail step without its helpers, then the literal rebuild).
void BM_ReviewFrameRebuildingTrails(benchmark::State& state) {
    Review review;
    footstation::DataPanel& panel = review.scene.panel;
    const footstation::TrailHelpers helpers{panel.tempZuo, panel.tempYou, panel.tempHe, panel.tempZuoP0, panel.tempYouP0, panel.tempHeP0};
    panel.tempZuo = nullptr;  // the review leaves the trails alone
    RunFrames(state, review, [&](int index) {
        review.MoveTo(index);
        footstation::TrailPoints p = footstation::BuildTrailsLiteral(helpers, *OneHour().zuoList, *OneHour().youList, panel.currentConfigIndex);
        panel.zuopointLine->SetPoints(std::move(p.zuo));
        panel.zuopointLine->Draw();
        panel.youpointLine->SetPoints(std::move(p.you));
        panel.youpointLine->Draw();
        panel.hepointLine->SetPoints(std::move(p.he));
        panel.hepointLine->Draw();
    });
}
BENCHMARK(BM_ReviewFrameRebuildingTrails)->Unit(benchmark::kMillisecond);

// Fetching a one-hour data file (from the page cache) and loading it into the chart: the read, the
// three series of 180 000 points, the 180 000 labels, the extreme points and opening angles.
void BM_LoadOneHourIntoChart(benchmark::State& state) {
    const auto file = std::filesystem::temp_directory_path() / "footstation-review-bench.mp4.txt";
    {
        footstation::Pressure1 p;
        p.zuoList = *OneHour().zuoList;
        p.youList = *OneHour().youList;
        std::ofstream(file, std::ios::binary) << footstation::WriteDataFileText(p);
    }
    footstation::TestFrameDriver driver;
    footstation::HeadlessReviewScene scene(driver.loop);
    driver.RunFrames(1);
    for (auto _ : state) {
        const footstation::FetchedText fetched = footstation::ReadWholeFile(file);
        scene.panel.TakeRecordingText(fetched.text);
        benchmark::DoNotOptimize(scene.chart.Labels().data());
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    state.counters["points"] = static_cast<double>(scene.chart.Data(footstation::DataPanel::kShuangSerieName).size());
    std::filesystem::remove(file);
}
BENCHMARK(BM_LoadOneHourIntoChart)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
