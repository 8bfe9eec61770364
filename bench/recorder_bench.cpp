// The recorder's costs: what the journal adds to a fixed step, the frame loop's pause at the stop
// of an hour's capture, recovery of an hour's journal, and the journal thread's CPU at 50 Hz.
//
//   FixedStepCapture/0   a fixed step of a running capture without a journal (the samples go
//                        into memory only: the cost before the journal existed)
//   FixedStepCapture/1   the same with the journal running (the samples are handed to its worker)
//   StopOfAnHourLongCapture   the frame loop's time in the stop notification of a capture of
//                        180 000 fixed steps (the data file is written on the worker meanwhile)
//   RecoverAnHourLongJournal  recovery of a journal of 180 000 entries into its data file
//   JournalThreadCpu     the worker's CPU while a capture runs at 50 fixed steps a second for
//                        10 s, in percent of one core (counter cpu_percent)
//
// Run: build/bench/recorder_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "core/frame_loop.h"
#include "measure/headless_live_scene.h"
#include "storage/capture_journal.h"
#include "storage/journal_recovery.h"
#include "recordings/my_capture.h"
#include "storage/storage_layout.h"
#include "recordings/utility.h"

#if defined(__unix__)
#include <time.h>
#endif

namespace {

namespace stdfs = std::filesystem;
constexpr std::size_t kHour = 180000;  // fixed steps of 0.02 s

// A data root of its own under the temporary folder.
struct BenchRoot {
    stdfs::path root = stdfs::temp_directory_path() / ("footstation-recorder-bench-" + std::to_string(std::random_device{}()));
    footstation::ScopedDataRoot scope{root};
    BenchRoot() { stdfs::create_directories(footstation::StorageLayout::DataFolder()); }
    ~BenchRoot() {
        std::error_code ignored;
        stdfs::remove_all(root, ignored);
    }
};

// The live scene on a test-clock loop (its links are not started: no sockets).
struct BenchScene {
    footstation::TestFrameDriver driver;
    footstation::HeadlessLiveScene scene;
    footstation::WeighingScaleCaptureUI& ui = scene.ui;
    BenchScene() {
        driver.loop.Add(ui);
        driver.RunFrames(1);
    }
    ~BenchScene() { driver.loop.RemoveAll(); }
    void WaitForSave() {
        while (ui.recorderState == footstation::RecorderState::Saving) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            driver.loop.Tick();
        }
    }
};

footstation::WeighingScaleCapture Sample(std::size_t i) {
    const float f = static_cast<float>(i % 1000);
    return {f * 0.548f, -f, 40.0f + f / 7.0f, f, f + 1, f + 2, f + 3, 0, 0};
}

void FixedStepCapture(benchmark::State& state) {
    BenchRoot root;
    BenchScene s;
    const bool journal = state.range(0) != 0;
    footstation::Utility::GetPath(s.scene.session, ".mp4");
    if (journal)
        s.scene.session.On_Start_Capture.Raise();
    else
        s.ui.isJilu = true;
    std::size_t n = 0;
    for (auto _ : state) {
        s.ui.FixedUpdate();
        if (++n % kHour == 0) {  // an hour's samples: start over, so memory stays bounded
            state.PauseTiming();
            s.ui.zuojiaoWeighingScaleList.clear();
            s.ui.youjiaoWeighingScaleList.clear();
            state.ResumeTiming();
        }
    }
    s.ui.isJilu = false;
    if (journal) {
        s.scene.session.On_Stop_Capture.Raise();
        s.WaitForSave();
    }
}
BENCHMARK(FixedStepCapture)->Arg(0)->Arg(1)->Iterations(1000000);

void StopOfAnHourLongCapture(benchmark::State& state) {
    BenchRoot root;
    BenchScene s;
    for (auto _ : state) {
        footstation::Utility::GetPath(s.scene.session, ".mp4");
        s.scene.session.On_Start_Capture.Raise();
        for (std::size_t i = 0; i < kHour; ++i) {
            s.ui.zuojiaoWeighingScaleList.push_back(Sample(i));
            s.ui.youjiaoWeighingScaleList.push_back(Sample(i + 1));
        }
        const auto begin = std::chrono::steady_clock::now();
        s.scene.session.On_Stop_Capture.Raise();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        s.WaitForSave();
        if (s.ui.recorderState != footstation::RecorderState::Saved) state.SkipWithError("the data file was not written");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a new base name
    }
}
BENCHMARK(StopOfAnHourLongCapture)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void RecoverAnHourLongJournal(benchmark::State& state) {
    BenchRoot root;
    const std::string base = "recording_2024_03_07_10_11_12_123.mp4";
    std::vector<footstation::JournalEntry> entries;
    for (std::size_t i = 0; i < kHour; ++i) entries.push_back(footstation::EncodeJournalEntry(Sample(i), Sample(i + 1)));
    for (auto _ : state) {
        {
            footstation::CaptureJournalFile file;
            file.Create(footstation::CaptureJournalPath(base));
            file.Write(entries);
        }
        const auto begin = std::chrono::steady_clock::now();
        const auto done = footstation::RecoverCaptureJournals();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        if (done.size() != 1 || done[0].samples != kHour) state.SkipWithError("not recovered");
        stdfs::remove(footstation::StorageLayout::DataFilePath(base));
    }
}
BENCHMARK(RecoverAnHourLongJournal)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

#if defined(__unix__)
double CpuSeconds(clockid_t which) {
    timespec t{};
    clock_gettime(which, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void JournalThreadCpu(benchmark::State& state) {
    BenchRoot root;
    for (auto _ : state) {
        footstation::CaptureRecorder recorder;
        recorder.Begin("recording_2024_03_07_10_11_12_123.mp4");
        const double process0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID), main0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto start = std::chrono::steady_clock::now();
        auto next = start;
        for (std::size_t i = 0; i < 500; ++i) {  // 10 s at 50 steps a second
            next += std::chrono::milliseconds(20);
            std::this_thread::sleep_until(next);
            recorder.Journal(Sample(i), Sample(i + 1));
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double worker = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0) - (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main0);
        state.counters["cpu_percent"] = 100.0 * worker / wall;
        recorder.Finish({});
        recorder.WaitIdle();
    }
}
BENCHMARK(JournalThreadCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
