// Refreshing the recordings list with 10 000 recordings in the video folder (each with its data
// file and side file in the data folder): listing the folder and making 10 000 headless rows.
//
//   cmake --build build --target recordings_list_bench && ./build/bench/recordings_list_bench
//
// Goal: a refresh <= 100 ms.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/screen_rows.h"
#include "storage/storage_layout.h"
#include "recordings/video_list_panel.h"

namespace {

constexpr int kRecordings = 10'000;

void BM_RefreshTenThousand(benchmark::State& state) {
    const auto root = std::filesystem::temp_directory_path() / "footstation-recordings-list-bench";
    std::filesystem::remove_all(root);
    footstation::ScopedDataRoot dataRoot(root);
    std::filesystem::create_directories(footstation::StorageLayout::VideoFolder());
    std::filesystem::create_directories(footstation::StorageLayout::DataFolder());
    for (int k = 0; k < kRecordings; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "recording_2024_03_07_%02d_%02d_%02d_%03d.mp4", k / 3600 % 24, k / 60 % 60, k % 60, k % 1000);
        std::ofstream(footstation::StorageLayout::VideoFilePath(name)) << "v";
        std::ofstream(footstation::StorageLayout::DataFilePath(name)) << "{}";
    }
    footstation::HeadlessScreenRowTemplate item({"flieName", "Name"});
    footstation::HeadlessScreenRowContainer grid;
    footstation::VideoListPanel list;
    list.item = &item;
    list.grid = &grid;
    for (auto _ : state) {
        list.Refresh();
        benchmark::DoNotOptimize(grid.ChildCount());
    }
    state.counters["rows"] = static_cast<double>(grid.ChildCount());
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_RefreshTenThousand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
