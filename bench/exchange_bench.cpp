// The exchange formats of a one-hour recording (180 000 samples a foot): each format's content
// made from the samples, and written as a new file (goal: under 1 s). `footctl export` of a
// one-hour data file, reading it included, is timed in README (Exchange formats).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "exchange/recording_export.h"
#include "exchange/recording_import.h"
#include "one_hour_recording.h"

namespace {

footstation::ExportTrial Calibrated() {
    footstation::ExportTrial t;
    t.calibration.left = footstation::PlateCalibration{0.1, "2026-12-25T14:50:00"};
    t.calibration.right = footstation::PlateCalibration{0.1, "2026-12-25T14:50:00"};
    return t;
}

void BM_ExportOneHour(benchmark::State& state) {
    const auto format = static_cast<footstation::ExportFormat>(state.range(0));
    const footstation::Pressure1& r = footstation::bench::OneHour();
    const footstation::ExportTrial trial = Calibrated();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "footstation_exchange_bench";
    std::filesystem::create_directories(folder);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const footstation::ExportContent c = footstation::ExportRecording(r, {}, format, trial);
        const footstation::RecordingExport e = footstation::ExportRecordingInto(c, format, folder, "one_hour");
        if (!e.result.ok()) state.SkipWithError(e.result.error.c_str());
        bytes = c.text.size() + c.sidecar.size();
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
    state.SetLabel(std::string(footstation::ExportFormatName(format)) + ", " + std::to_string(bytes / 1000) + " kB");
}
BENCHMARK(BM_ExportOneHour)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The station's own C3D of the hour imported again (the C3D read, its force platforms, the samples).
void BM_ImportOneHourC3d(benchmark::State& state) {
    const std::string c3d =
        footstation::ExportRecording(footstation::bench::OneHour(), {}, footstation::ExportFormat::C3d, Calibrated()).text;
    for (auto _ : state) {
        const footstation::ImportedRecording r = footstation::ReadForImport(c3d, {}, {});
        benchmark::DoNotOptimize(r.samples.zuoList.data());
    }
}
BENCHMARK(BM_ImportOneHourC3d)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
