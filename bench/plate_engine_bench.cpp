// The plate path's cost and latency.
//
//   PlateDatagramWork:  cut + queue + parse + engine step, per datagram (two per fixed step)
//   PlateLatency:       a datagram sent on loopback until the engine shows its value, on the real
//                       frame loop ticking at 60 frames a second; counters give the median and p99.
//                       Arg 0: frames only; arg 1: the host also runs fixed steps as they fall due
//                       between frames (FrameLoop::RunDueFixedSteps), as the application does.
//
// Run: build/bench/plate_engine_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "core/frame_loop.h"
#include "links/weighing_scale.h"
#include "measure/headless_live_scene.h"
#include "platform/screen_element.h"
#include "platform/udp_socket.h"
#include "sim/plate_simulator.h"

namespace {

using Scene = footstation::HeadlessLiveScene;

void PlateDatagramWork(benchmark::State& state) {
    Scene scene;  // links not started: the queues are fed directly
    std::vector<std::string> datagrams;
    footstation::sim::StandingScenario person({});
    for (int i = 0; i < 1024; ++i) {
        const auto p = person.At(2.0 + i * 0.02);
        datagrams.push_back(footstation::sim::PlateDatagram(footstation::sim::CornerReadings(p.left)));
        datagrams.push_back(footstation::sim::PlateDatagram(footstation::sim::CornerReadings(p.right)));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& l = datagrams[i % datagrams.size()];
        const std::string& r = datagrams[(i + 1) % datagrams.size()];
        i += 2;
        scene.left.weighingScaleQueue.Push(*footstation::ReadScaleDatagram({reinterpret_cast<const std::uint8_t*>(l.data()), l.size()}));
        scene.right.weighingScaleQueue.Push(*footstation::ReadScaleDatagram({reinterpret_cast<const std::uint8_t*>(r.data()), r.size()}));
        scene.ui.FixedUpdate();
        benchmark::DoNotOptimize(scene.ui.zuojiaoSum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 2);
}
BENCHMARK(PlateDatagramWork);

void PlateLatency(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int samples = 500;
    const bool pumpSteps = state.range(0) != 0;
    std::vector<double> latencyMs;
    for (auto _ : state) {
        footstation::SteadyClock clock;
        footstation::FrameLoop loop(clock);
        Scene scene;
        for (footstation::WeighingScale* l : {&scene.left, &scene.right}) {
            l->port = 0;
            l->bindAddress = "127.0.0.1";
        }
        scene.AddTo(loop);
        loop.Tick();
        footstation::UdpSocket sender;
        sender.Bind(footstation::kLoopbackAddress, 0);
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> delayUs(0, 30000);
        const auto frame = std::chrono::microseconds(16667);
        auto nextFrame = Clock::now() + frame;
        for (int n = 0; n < samples; ++n) {
            // Send at a random moment between frames, as a plate would.
            const auto sendAt = Clock::now() + std::chrono::microseconds(delayUs(rng));
            const int reading = 1000 + n;  // each datagram its own total
            const std::string d = footstation::sim::PlateDatagram({reading, 0, 0, 0});
            bool sent = false;
            Clock::time_point sentAt;
            for (;;) {
                const auto now = Clock::now();
                if (!sent && now >= sendAt) {
                    sender.SendTo({reinterpret_cast<const std::uint8_t*>(d.data()), d.size()},
                                  {footstation::kLoopbackAddress, scene.left.BoundPort()});
                    sentAt = Clock::now();
                    sent = true;
                }
                bool ran = false;
                if (now >= nextFrame) {
                    loop.Tick();
                    nextFrame += frame;
                    ran = true;
                } else if (pumpSteps && clock.NowNs() >= loop.NextFixedStepDueNs()) {
                    loop.RunDueFixedSteps();
                    ran = true;
                }
                if (ran && sent && scene.ui.zuojiaoSum == static_cast<float>(reading) / 10.0f) {
                    latencyMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sentAt).count());
                    break;
                }
                auto wake = std::min(nextFrame, sent ? nextFrame : sendAt);
                if (pumpSteps) {
                    const auto due = Clock::time_point(std::chrono::nanoseconds(loop.NextFixedStepDueNs()));
                    wake = std::min(wake, due);
                }
                std::this_thread::sleep_until(wake);
            }
        }
        loop.RemoveAll();
    }
    std::sort(latencyMs.begin(), latencyMs.end());
    state.counters["median_ms"] = latencyMs[latencyMs.size() / 2];
    state.counters["p99_ms"] = latencyMs[latencyMs.size() * 99 / 100];
    state.counters["max_ms"] = latencyMs.back();
}
BENCHMARK(PlateLatency)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
