// The data file of a one-hour recording (180 000 samples per foot, 3.24 million numbers, about
// 53 MB): writing it, reading it with the station's reader, and, for comparison, reading it with
// nlohmann-json's DOM into the same structs (only here: the station does not ship nlohmann-json).
//
//   cmake --build build --target data_file_bench && ./build/bench/data_file_bench
//
// Goals: write <= 0.3 s; read <= 0.35 s and at least 5 times faster than the DOM read; the peak
// memory of reading the file from disk (ReadDataFile, as footctl inspect does) at most 2.5 times
// the file's size (counter "peak_per_file_size"; run it alone, --benchmark_filter=PeakMemory, so
// that no earlier read has warmed the parser).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "storage/data_file.h"

namespace {

constexpr std::size_t kSamplesPerFoot = 180'000;  // one hour at 50 fixed steps a second

// Samples as the engine makes them from plate readings around 35 kg a foot: whole corner loads,
// totals in tenths, centres of pressure as quotients of loads times 548 and 1057.
const footstation::Pressure1& OneHour() {
    static const footstation::Pressure1 recording = [] {
        footstation::Pressure1 p;
        std::mt19937 random(42);
        std::uniform_int_distribution<int> reading(60, 120);
        auto sample = [&] {
            const int r0 = reading(random), r1 = reading(random), r2 = reading(random), r3 = reading(random);
            const float TL = static_cast<float>(r0), BL = static_cast<float>(r1), TR = static_cast<float>(r2),
                        BR = static_cast<float>(r3), T = TL + BL + TR + BR;
            return footstation::WeighingScaleCapture{((TL + BL) / T - (TR + BR) / T) * 548.0f,
                                            ((TL + TR) / T - (BL + BR) / T) * 1057.0f,
                                            static_cast<float>(r0 + r1 + r2 + r3) / 10.0f,
                                            TL, TR, BL, BR, 0.0f, 0.0f};
        };
        for (std::size_t i = 0; i < kSamplesPerFoot; ++i) {
            p.zuoList.push_back(sample());
            p.youList.push_back(sample());
        }
        return p;
    }();
    return recording;
}

const std::string& OneHourText() {
    static const std::string text = footstation::WriteDataFileText(OneHour());
    return text;
}

void BM_WriteDataFile(benchmark::State& state) {
    const footstation::Pressure1& p = OneHour();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = footstation::WriteDataFileText(p);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_WriteDataFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ReadDataFile(benchmark::State& state) {
    const std::string& text = OneHourText();
    for (auto _ : state) {
        footstation::RecordingRead read = footstation::ReadDataFileText(text);
        benchmark::DoNotOptimize(read.zuoList->data());
        if (read.zuoList->size() != kSamplesPerFoot) state.SkipWithError("wrong sample count");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_ReadDataFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#ifdef __linux__
// Resident memory of this process now, in bytes.
double ResidentBytes() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Reads the one-hour file from disk in a child process of its own and reports how far the
// child's resident memory rose above what it started with (its peak, from the system).
void BM_ReadDataFilePeakMemory(benchmark::State& state) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "footstation-bench-hour.txt";
    std::ofstream(path, std::ios::binary) << OneHourText();
    const double fileBytes = static_cast<double>(std::filesystem::file_size(path));
    double peak = 0;
    for (auto _ : state) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) state.SkipWithError("pipe");
        const pid_t child = fork();
        if (child == 0) {
            const double start = ResidentBytes();
            bool ok = false;
            try {
                ok = footstation::ReadDataFile(path).zuoList->size() == kSamplesPerFoot;
            } catch (...) {
            }
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            const double grown = ok ? static_cast<double>(usage.ru_maxrss) * 1024.0 - start : -1.0;
            [[maybe_unused]] auto n = write(pipeFds[1], &grown, sizeof grown);
            _exit(0);
        }
        close(pipeFds[1]);
        double grown = -1;
        if (read(pipeFds[0], &grown, sizeof grown) != sizeof grown) grown = -1;
        close(pipeFds[0]);
        waitpid(child, nullptr, 0);
        if (grown < 0) state.SkipWithError("the child could not read the file");
        peak = grown;
    }
    std::filesystem::remove(path);
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_per_file_size"] = peak / fileBytes;
}
BENCHMARK(BM_ReadDataFilePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

float DomNumber(const nlohmann::json& v) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s == "NaN") return std::nanf("");
        return s == "Infinity" ? INFINITY : -INFINITY;
    }
    return v.get<float>();
}

std::vector<footstation::WeighingScaleCapture> DomList(const nlohmann::json& list) {
    std::vector<footstation::WeighingScaleCapture> out;
    out.reserve(list.size());
    for (const auto& s : list)
        out.push_back({DomNumber(s["posX"]), DomNumber(s["posY"]), DomNumber(s["sum"]), DomNumber(s["TopLeft"]),
                       DomNumber(s["TopRight"]), DomNumber(s["BottomLeft"]), DomNumber(s["BottomRight"]),
                       DomNumber(s["textureX"]), DomNumber(s["textureY"])});
    return out;
}

void BM_ReadDataFileNlohmannDom(benchmark::State& state) {
    const std::string& text = OneHourText();
    for (auto _ : state) {
        const nlohmann::json doc = nlohmann::json::parse(text);
        footstation::Pressure1 p{DomList(doc["zuoList"]), DomList(doc["youList"])};
        benchmark::DoNotOptimize(p.zuoList.data());
        if (p.zuoList.size() != kSamplesPerFoot) state.SkipWithError("wrong sample count");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_ReadDataFileNlohmannDom)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
