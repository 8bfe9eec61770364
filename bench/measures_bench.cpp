// Balance measures and CSV export of a one-hour recording (180 000 samples per foot).
//
//   cmake --build build --target measures_bench && ./build/bench/measures_bench
//
// Goals: all the measures of the whole recording (the sway's spectrum included), preparing it
// included, <= 50 ms; recomputing them for a 10-minute zoom window as it moves <= 3 ms an update;
// the export of the whole recording as a CSV file <= 0.5 s.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "one_hour_recording.h"
#include "review/balance_measures.h"
#include "review/recording_csv.h"

namespace {

using footstation::bench::kSamplesPerFoot;
using footstation::bench::OneHour;
constexpr std::size_t kWindow = 30'000;  // ten minutes

// Preparing the recording (centres of pressure in cm) and measuring all of it.
void BM_MeasuresOneHour(benchmark::State& state) {
    const footstation::Pressure1& rec = OneHour();
    for (auto _ : state) {
        const footstation::RecordingMeasures measures(rec, footstation::PlateGeometry{});
        footstation::BalanceMeasures m = measures.MeasureAll();
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_MeasuresOneHour)->Unit(benchmark::kMillisecond);

// A 10-minute zoom window moving along the prepared recording, a second (50 samples) an update.
void BM_ZoomWindowMoves(benchmark::State& state) {
    static const footstation::RecordingMeasures measures(OneHour(), footstation::PlateGeometry{});
    std::size_t first = 0;
    for (auto _ : state) {
        footstation::BalanceMeasures m = measures.Measure({first, kWindow});
        benchmark::DoNotOptimize(m);
        first = (first + 50) % (kSamplesPerFoot - kWindow);
    }
}
BENCHMARK(BM_ZoomWindowMoves)->Unit(benchmark::kMillisecond);

// The CSV text of the whole recording.
void BM_CsvTextOneHour(benchmark::State& state) {
    const footstation::Pressure1& rec = OneHour();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = footstation::RecordingCsvText(rec, footstation::PlateGeometry{}, footstation::kRecordingRateHz);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_CsvTextOneHour)->Unit(benchmark::kMillisecond);

// The export as the review's Export control does it: the text, written as a new file and
// flushed to the disk.
void BM_ExportOneHour(benchmark::State& state) {
    const footstation::Pressure1& rec = OneHour();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "footstation_measures_bench";
    std::filesystem::remove_all(folder);
    for (auto _ : state) {
        const footstation::CsvExport e = footstation::ExportRecordingCsv(rec, footstation::PlateGeometry{}, footstation::kRecordingRateHz, folder, "one_hour");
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
