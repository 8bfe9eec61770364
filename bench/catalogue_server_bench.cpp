// 8 stations recording at once against one PostgreSQL server of the bench's own, 100 trials each
// (a trial's start and its completion), the server stopped and started again twice during the run.
// Checks that every trial reached the server once and complete, and prints how long a trial's
// write took: the call on the station's frame loop, the server's transaction, and from the call
// until the row was on the server (the outages included).
//
//   taskset -c 4,5 build/bench/catalogue_server_bench [stations] [trials]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "recordings/postgres_catalogue.h"
#include "recordings/queued_catalogue.h"
#include "support/postgres_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using footstation::CatalogueChange;

struct Stats {
    std::mutex mutex;
    std::vector<double> callUs, serverMs, endToEndMs;
    std::map<std::string, Clock::time_point> queuedAt;
};

// The server's store, timing each applied change.
class TimedStore final : public footstation::CatalogueStore {
public:
    TimedStore(std::unique_ptr<footstation::CatalogueStore> inner, Stats& stats) : inner_(std::move(inner)), stats_(stats) {}
    bool ok() const override { return inner_->ok(); }
    const std::string& error() const override { return inner_->error(); }
    footstation::ApplyResult Apply(const CatalogueChange& c) override {
        const auto from = Clock::now();
        footstation::ApplyResult r = inner_->Apply(c);
        const auto to = Clock::now();
        if (r.outcome == footstation::ApplyOutcome::Applied && c.kind == CatalogueChange::Kind::BeginTrial) {
            std::lock_guard lock(stats_.mutex);
            stats_.serverMs.push_back(std::chrono::duration<double, std::milli>(to - from).count());
            stats_.endToEndMs.push_back(std::chrono::duration<double, std::milli>(to - stats_.queuedAt[c.trial.recording]).count());
        }
        return r;
    }
    std::optional<footstation::Subject> FindSubject(const std::string& id) override { return inner_->FindSubject(id); }
    std::vector<footstation::Subject> Subjects(const std::string& s) override { return inner_->Subjects(s); }
    std::optional<footstation::Trial> FindTrial(const std::string& r) override { return inner_->FindTrial(r); }
    std::vector<footstation::Trial> Trials(const footstation::TrialFilter& f) override { return inner_->Trials(f); }
    std::string ReadError() const override { return inner_->ReadError(); }

private:
    std::unique_ptr<footstation::CatalogueStore> inner_;
    Stats& stats_;
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    const int stations = argc > 1 ? std::atoi(argv[1]) : 8;
    const int trials = argc > 2 ? std::atoi(argv[2]) : 100;
    footstation::test::PostgresServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "catalogue_server_bench: no server: %s\n", server.error.c_str());
        return 1;
    }
    Stats stats;
    std::vector<std::filesystem::path> roots;
    std::vector<std::unique_ptr<footstation::QueuedCatalogue>> catalogues;
    for (int s = 0; s < stations; ++s) {
        roots.push_back(server.dir / ("station" + std::to_string(s)));
        footstation::QueuedCatalogue::Settings settings;
        settings.retrySeconds = 0.25;
        const footstation::PostgresCatalogue::Connection connection{server.Url(), server.password};
        catalogues.push_back(std::make_unique<footstation::QueuedCatalogue>(
            footstation::QueuedCatalogue::PathIn(roots.back()),
            [connection, &stats]() -> std::unique_ptr<footstation::CatalogueStore> {
                return std::make_unique<TimedStore>(std::make_unique<footstation::PostgresCatalogue>(connection), stats);
            },
            settings));
    }

    // Each station starts a trial every 40 ms and completes the one before (a 4 s run).
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int s = 0; s < stations; ++s) {
        threads.emplace_back([&, s] {
            footstation::QueuedCatalogue& c = *catalogues[static_cast<std::size_t>(s)];
            std::string previous;
            for (int t = 0; t < trials; ++t) {
                std::this_thread::sleep_until(start + std::chrono::milliseconds(40 * t));
                footstation::Trial trial;
                trial.recording = "recording_s" + std::to_string(s) + "_" + std::to_string(t) + ".mp4";
                trial.subjectId = "P-" + std::to_string(t % 10);  // stations share subjects
                trial.station = "station-" + std::to_string(s);
                trial.start = "2027-01-05T03:00:00";
                {
                    std::lock_guard lock(stats.mutex);
                    stats.queuedAt[trial.recording] = Clock::now();
                }
                const auto from = Clock::now();
                c.BeginTrial(trial);
                if (!previous.empty()) c.CompleteTrial(previous, 0.04);
                const double us = std::chrono::duration<double, std::micro>(Clock::now() - from).count();
                std::lock_guard lock(stats.mutex);
                stats.callUs.push_back(us);
                previous = trial.recording;
            }
            c.CompleteTrial(previous, 0.04);
        });
    }
    // Twice: the server away for 0.6 s (connections cut mid-change).
    int outages = 0;
    for (const int at : {900, 2500}) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(at));
        if (server.Stop()) ++outages;
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        if (!server.StartAgain()) std::fprintf(stderr, "cannot start the server again: %s\n", server.error.c_str());
    }
    for (std::thread& t : threads) t.join();
    std::size_t waiting = 0, refused = 0;
    for (auto& c : catalogues) {
        for (int i = 0; i < 20 && !c->Drain(std::chrono::seconds(3)); ++i) {
        }
        waiting += c->Waiting();
        refused += c->Refused();
    }
    const double runS = std::chrono::duration<double>(Clock::now() - start).count();

    footstation::PostgresCatalogue check({server.Url(), server.password});
    const std::vector<footstation::Trial> listed = check.Trials();
    std::map<std::string, int> seen;
    std::size_t complete = 0;
    for (const auto& t : listed) {
        ++seen[t.recording];
        if (t.durationS == 0.04) ++complete;
    }
    const std::size_t expected = static_cast<std::size_t>(stations) * static_cast<std::size_t>(trials);
    std::printf("%d stations x %d trials, server stopped and started %d times, %.1f s\n", stations, trials, outages, runS);
    std::printf("on the server: %zu trials (%zu expected), %zu distinct, %zu complete; %zu subjects; left waiting %zu, refused %zu\n",
                listed.size(), expected, seen.size(), complete, check.Subjects().size(), waiting, refused);
    std::printf("a trial's write, the call on the station's loop: p50 %.1f us, p99 %.1f us, max %.1f us\n",
                Percentile(stats.callUs, 0.5), Percentile(stats.callUs, 0.99), Percentile(stats.callUs, 1.0));
    std::printf("its transaction on the server:                  p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                Percentile(stats.serverMs, 0.5), Percentile(stats.serverMs, 0.99), Percentile(stats.serverMs, 1.0));
    std::printf("from the call until the row is on the server:   p50 %.1f ms, p99 %.1f ms, max %.1f ms (outages included)\n",
                Percentile(stats.endToEndMs, 0.5), Percentile(stats.endToEndMs, 0.99), Percentile(stats.endToEndMs, 1.0));
    const bool good = listed.size() == expected && seen.size() == expected && complete == expected && waiting == 0 && refused == 0 &&
                      outages == 2;
    std::printf("%s\n", good ? "no trial lost or doubled" : "TRIALS LOST OR DOUBLED");
    return good ? 0 : 1;
}
