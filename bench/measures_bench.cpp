// Balance measures and CSV export of a one-hour recording (180 000 samples per foot).
//
//   cmake --build build --target measures_bench && ./build/bench/measures_bench
//
// Goals: the measures of the whole recording, preparing it included, <= 20 ms; recomputing them
// for a 10-minute zoom window as it moves <= 2 ms an update; the export of the whole recording as
// a CSV file <= 0.5 s.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "review/balance_measures.h"
#include "review/recording_csv.h"

namespace {

constexpr std::size_t kSamplesPerFoot = 180'000;  // one hour at 50 samples a second
constexpr std::size_t kWindow = 30'000;           // ten minutes

// A person standing for an hour: loads around 35 total units a foot and centres of pressure that
// sway, with the loads' and positions' digits of real samples.
const fs::Pressure1& OneHour() {
    static const fs::Pressure1 recording = [] {
        fs::Pressure1 r;
        std::mt19937 random(42);
        std::normal_distribution<float> step(0.0f, 4.0f);
        float x = 0, y = 0, shift = 0;
        for (std::size_t k = 0; k < kSamplesPerFoot; ++k) {
            x = std::clamp(x + step(random), -300.0f, 300.0f);
            y = std::clamp(y + step(random), -600.0f, 600.0f);
            shift = std::clamp(shift + 0.01f * step(random), -5.0f, 5.0f);
            for (int foot = 0; foot < 2; ++foot) {
                fs::WeighingScaleCapture s;
                s.posX = (foot ? -x : x) * 1.0001f;
                s.posY = y * 0.9997f;
                s.sum = 35.0f + (foot ? -shift : shift) + 0.1f * static_cast<float>(k % 7);
                s.TopLeft = s.sum * 2.5f + 0.3f;
                s.TopRight = s.sum * 2.4f - 0.7f;
                s.BottomLeft = s.sum * 2.6f + 1.1f;
                s.BottomRight = s.sum * 2.5f - 0.2f;
                (foot ? r.youList : r.zuoList).push_back(s);
            }
        }
        return r;
    }();
    return recording;
}

// Preparing the recording (centres of pressure in cm) and measuring all of it.
void BM_MeasuresOneHour(benchmark::State& state) {
    const fs::Pressure1& rec = OneHour();
    for (auto _ : state) {
        const fs::RecordingMeasures measures(rec, fs::PlateGeometry{});
        fs::BalanceMeasures m = measures.MeasureAll();
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_MeasuresOneHour)->Unit(benchmark::kMillisecond);

// A 10-minute zoom window moving along the prepared recording, a second (50 samples) an update.
void BM_ZoomWindowMoves(benchmark::State& state) {
    static const fs::RecordingMeasures measures(OneHour(), fs::PlateGeometry{});
    std::size_t first = 0;
    for (auto _ : state) {
        fs::BalanceMeasures m = measures.Measure({first, kWindow});
        benchmark::DoNotOptimize(m);
        first = (first + 50) % (kSamplesPerFoot - kWindow);
    }
}
BENCHMARK(BM_ZoomWindowMoves)->Unit(benchmark::kMillisecond);

// The CSV text of the whole recording.
void BM_CsvTextOneHour(benchmark::State& state) {
    const fs::Pressure1& rec = OneHour();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = fs::RecordingCsvText(rec, fs::PlateGeometry{}, fs::kRecordingRateHz);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_CsvTextOneHour)->Unit(benchmark::kMillisecond);

// The export as the review's Export control does it: the text, written as a new file and
// flushed to the disk.
void BM_ExportOneHour(benchmark::State& state) {
    const fs::Pressure1& rec = OneHour();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "footstation_measures_bench";
    std::filesystem::remove_all(folder);
    for (auto _ : state) {
        const fs::CsvExport e = fs::ExportRecordingCsv(rec, fs::PlateGeometry{}, fs::kRecordingRateHz, folder, "one_hour");
        if (!e.result.ok()) state.SkipWithError(e.result.error.c_str());
        state.PauseTiming();
        std::filesystem::remove(e.path);
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ExportOneHour)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
