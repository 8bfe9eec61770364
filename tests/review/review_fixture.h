#pragma once
// A review on the test clock: the headless review scene on a frame loop, with a data root in a
// temporary folder into which tests write real data files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/frame_loop.h"
#include "view/headless_review_scene.h"
#include "storage/data_file.h"
#include "storage/storage_layout.h"
#include "support/test_support.h"

namespace footstation::test {

// A sample with a position and a load.
inline WeighingScaleCapture Sample(float posX, float posY, float sum) {
    WeighingScaleCapture s;
    s.posX = posX;
    s.posY = posY;
    s.sum = sum;
    return s;
}

// `n` samples per foot; sample k's loads come from `zuo(k)` and `you(k)`, positions from k.
inline Pressure1 MakeRecording(int n, const std::function<float(int)>& zuo, const std::function<float(int)>& you) {
    Pressure1 p;
    for (int k = 0; k < n; ++k) {
        p.zuoList.push_back(Sample(static_cast<float>(k % 17) * 20.0f - 150.0f, static_cast<float>(k % 23) * 40.0f - 400.0f, zuo(k)));
        p.youList.push_back(Sample(static_cast<float>(k % 19) * 15.0f - 120.0f, static_cast<float>(k % 29) * 30.0f - 400.0f, you(k)));
    }
    return p;
}

struct ReviewFixture : ::testing::Test {
    TestFrameDriver driver;
    TempDir dir;
    ScopedDataRoot dataRoot{dir.path()};
    HeadlessReviewScene scene{driver.loop};
    DataPanel& panel = scene.panel;

    void SetUp() override {
        std::filesystem::create_directories(StorageLayout::DataFolder());
        std::filesystem::create_directories(StorageLayout::VideoFolder());
        driver.RunFrames(1);  // start-up
    }

    // Writes a recording's data file under `name` (the bare video file name).
    void WriteRecording(const std::string& name, const Pressure1& recording) {
        WriteText(name, WriteDataFileText(recording));
    }
    void WriteText(const std::string& name, const std::string& text) {
        std::ofstream out(StorageLayout::DataFilePath(name), std::ios::binary);
        out << text;
    }

    // Runs frames until `condition` holds (the fetch completes on another thread).
    bool RunUntil(const std::function<bool()>& condition) {
        return WaitFor([&] {
            driver.RunFrames(1);
            return condition();
        });
    }

    // Opens a recording and runs until its data are loaded and the vertical scale is fixed.
    void Open(const std::string& name, std::size_t expectedSamples) {
        const auto before = panel.RecordingGeneration();
        panel.Init(name);
        ASSERT_TRUE(RunUntil([&] { return panel.RecordingGeneration() != before; })) << name;
        ASSERT_EQ(scene.chart.Data(DataPanel::kZuoSerieName).size(), expectedSamples) << name;
        driver.Advance(1.0);
    }
};

}  // namespace footstation::test
