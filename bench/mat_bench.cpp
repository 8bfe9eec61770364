// The pressure mat's per-datagram and per-frame costs.
//   BM_MatDecode: search, cut and row-decode one simulated mat datagram (goal <= 2 us).
//   BM_MatColouring: the pressure image's frame with a list waiting: take it, colour 1024 headless
//   cells from a three-colour gradient (goal <= 20 us), including the list's copy into the queue.
#include <benchmark/benchmark.h>

#include <array>
#include <span>

#include "core/frame_loop.h"
#include "links/udp_manager.h"
#include "measure/pressure_measurement.h"
#include "sim/mat_simulator.h"

namespace {

std::string SimulatedDatagram() {
    footstation::sim::PlatesState p;
    p.left = {36.0f, 0.1f, 0.2f};
    p.right = {34.0f, 0.1f, 0.2f};
    return footstation::sim::MatDatagram(footstation::sim::MatPressureImage(p));
}

void BM_MatDecode(benchmark::State& state) {
    const std::string d = SimulatedDatagram();
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(d.data()), d.size());
    std::array<std::uint8_t, footstation::kMatFrameBytes> frame{};
    std::array<std::int32_t, footstation::kMatCells> cells{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(footstation::DecodeMatDatagram(bytes, frame, cells));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(d.size()));
}
BENCHMARK(BM_MatDecode);

struct View {
    footstation::TestFrameDriver driver;
    footstation::UDPManager link;  // not opened: the benchmark fills its queue
    footstation::HeadlessCellImageTemplate cell;
    footstation::PressureMeasurement view;
    footstation::MatCellList list;

    View() {
        view.uDP = &link;
        view.imageObj = &cell;
        // Blue through green to red, fading in.
        view.ColorGradient = footstation::ColorGradient({{0, 0, 1, 0}, {0, 1, 0, 0.5f}, {1, 0, 0, 1}}, {{0.2f, 0}, {1, 0.3f}});
        driver.loop.Add(view);
        driver.RunFrames(1);
        std::array<std::uint8_t, footstation::kMatFrameBytes> frame{};
        std::array<std::int32_t, footstation::kMatCells> cells{};
        const std::string d = SimulatedDatagram();
        footstation::DecodeMatDatagram({reinterpret_cast<const std::uint8_t*>(d.data()), d.size()}, frame, cells);
        list.assign(cells.begin(), cells.end());
    }
};

void BM_MatColouring(benchmark::State& state) {
    View v;
    for (auto _ : state) {
        v.link.colorQueue.Push(v.list);  // the copy the link queues for every frame
        v.view.Update();
    }
    if (v.view.ShownCount() != static_cast<std::uint64_t>(state.iterations())) state.SkipWithError("frames not shown");
}
BENCHMARK(BM_MatColouring);

}  // namespace

BENCHMARK_MAIN();
