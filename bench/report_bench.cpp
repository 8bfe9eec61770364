// The trial report of a one-hour recording (180 000 samples per foot).
//
//   cmake --build build --target report_bench && ./build/bench/report_bench
//
// Goal: the report of the whole recording, its measures and a PDF written to the disk, <= 1 s
// (with the PNG of its first page, and with a second recording to compare, alike).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "one_hour_recording.h"
#include "report/trial_report.h"

namespace {

// As footctl report makes it: the recording prepared and measured, the report drawn and written.
void BM_ReportOneHour(benchmark::State& state) {
    const bool png = state.range(0) & 1, compare = state.range(0) & 2;
    const footstation::Pressure1& rec = footstation::bench::OneHour();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "footstation_report_bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const footstation::ReportRecording r = footstation::AnalyseRecording(
            "recording_2026_01_02_03_04_05_006.mp4", std::make_shared<const footstation::RecordingMeasures>(rec, footstation::PlateGeometry{}),
            std::nullopt, nullptr, {});
        // A comparison of the recording with itself: its first page, then the comparison's.
        const std::optional<footstation::Comparison> c =
            compare ? std::optional(footstation::CompareRecordings({r, r})) : std::nullopt;
        footstation::TrialReportFiles files{folder / "report.pdf", {}};
        if (png) files.png = folder / "report.png";
        const std::string error = footstation::WriteTrialReport(r, c ? &*c : nullptr, files);
        if (!error.empty()) state.SkipWithError(error.c_str());
        state.PauseTiming();
        bytes = std::filesystem::file_size(files.pdf);
        std::filesystem::remove(files.pdf);
        if (files.png) std::filesystem::remove(*files.png);
        state.ResumeTiming();
    }
    state.counters["PDF_MB"] = static_cast<double>(bytes) / 1e6;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReportOneHour)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
