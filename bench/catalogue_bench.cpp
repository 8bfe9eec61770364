// Listing the catalogue's trials with 10 000 trials of 200 subjects in it: all of them, one
// subject's, and a search by part of an ID or name.
//
//   cmake --build build --target catalogue_bench && ./build/bench/catalogue_bench
//
// Goal: each list <= 100 ms.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "recordings/sqlite_catalogue.h"

namespace {

constexpr int kTrials = 10'000;
constexpr int kSubjects = 200;

// The benchmark's own data root, removed when the program ends.
struct BenchRoot {
    // The random suffix keeps runs at the same time out of each other's folder.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("footstation-catalogue-bench-" + std::to_string(std::random_device{}()));
    ~BenchRoot() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

footstation::SqliteCatalogue& Catalogue() {
    static BenchRoot root;
    static std::unique_ptr<footstation::SqliteCatalogue> db = [] {
        std::filesystem::remove_all(root.path);
        auto c = std::make_unique<footstation::SqliteCatalogue>(footstation::SqliteCatalogue::PathIn(root.path));
        for (int s = 0; s < kSubjects; ++s)
            c->SaveSubject({"P-" + std::to_string(1000 + s), "Subject " + std::to_string(s), 1970 + s % 40, "", 170.0, 70.0});
        for (int k = 0; k < kTrials; ++k) {
            char name[64];
            std::snprintf(name, sizeof name, "recording_2024_%02d_%02d_%02d_%02d_%02d_000.mp4", 1 + k / 1000 % 12,
                          1 + k / 40 % 28, k / 60 % 24, k % 60, k % 59);
            footstation::Trial t;
            t.recording = name;
            t.subjectId = "P-" + std::to_string(1000 + k % kSubjects);
            t.condition = {"feet together", k % 2 ? "closed" : "open", "firm", ""};
            t.start = "2024-03-07T10:11:12";
            t.calibration.left = footstation::PlateCalibration{0.1, "2024-03-01T08:00:00"};
            t.calibration.right = footstation::PlateCalibration{0.1, "2024-03-01T08:00:00"};
            c->BeginTrial(t);
            c->CompleteTrial(name, 30.0);
        }
        return c;
    }();
    return *db;
}

void BM_ListAll(benchmark::State& state) {
    footstation::SqliteCatalogue& db = Catalogue();
    std::size_t n = 0;
    for (auto _ : state) n = db.Trials().size();
    state.counters["trials"] = static_cast<double>(n);
}
BENCHMARK(BM_ListAll)->Unit(benchmark::kMillisecond);

void BM_ListOneSubject(benchmark::State& state) {
    footstation::SqliteCatalogue& db = Catalogue();
    std::size_t n = 0;
    for (auto _ : state) n = db.Trials({"P-1007", ""}).size();
    state.counters["trials"] = static_cast<double>(n);
}
BENCHMARK(BM_ListOneSubject)->Unit(benchmark::kMillisecond);

void BM_Search(benchmark::State& state) {
    footstation::SqliteCatalogue& db = Catalogue();
    std::size_t n = 0;
    for (auto _ : state) n = db.Trials({"", "subject 1"}).size();
    state.counters["trials"] = static_cast<double>(n);
}
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
