// The review's trail lines on the screen at the end of a one-hour recording (180 000 samples):
// what the GUI thread spends on one step forward and one step back of the three trails (the lines
// only: the core's part is review_bench), against redrawing the three from nothing.
//
//   build/bench/qt/trail_lines_bench     (needs no display: QT_QPA_PLATFORM=offscreen is fine)

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <memory>
#include <vector>

#include "qt/screen_line_item.h"

namespace {

constexpr std::size_t kPoints = 180'002;  // rest point + 180 000 samples + 1

// A swaying centre of pressure, in world units of the screen.
std::vector<glm::vec2> Trail(float phase) {
    std::vector<glm::vec2> p;
    p.reserve(kPoints);
    for (std::size_t i = 0; i < kPoints; ++i) {
        const float t = static_cast<float>(i) * 0.02f;
        p.push_back({400.0f + 30.0f * std::sin(0.9f * t + phase), 300.0f + 80.0f * std::sin(0.05f * t + phase)});
    }
    return p;
}

struct Lines {
    fsqt::LineLayer layer;
    std::vector<std::unique_ptr<footstation::ScreenPolyline>> lines;
    std::vector<std::vector<glm::vec2>> trails;
    Lines() {
        layer.setSize({800, 600});
        for (int k = 0; k < 3; ++k) {
            trails.push_back(Trail(static_cast<float>(k)));
            lines.push_back(layer.MakeLine("trail", trails.back(), nullptr, 1.5f, footstation::LineType::Continuous));
            lines.back()->Draw();
        }
    }
};

void BM_TrailsStepBackAndForwardAtTheEnd(benchmark::State& state) {
    Lines l;
    for (auto _ : state) {
        for (auto& line : l.lines) {
            line->TruncatePoints(kPoints - 1);
            line->Draw();
        }
        for (std::size_t k = 0; k < 3; ++k) {
            l.lines[k]->AppendPoints(std::span(&l.trails[k].back(), 1));
            l.lines[k]->Draw();
        }
    }
    state.SetLabel("per step back + step forward of the three trails");
}
BENCHMARK(BM_TrailsStepBackAndForwardAtTheEnd)->Unit(benchmark::kMicrosecond);

void BM_TrailsRedrawnWholeAtTheEnd(benchmark::State& state) {
    Lines l;
    for (auto _ : state) {
        for (std::size_t k = 0; k < 3; ++k) {
            // A first point that changes: nothing of the drawing can be kept.
            std::vector<glm::vec2> moved = l.trails[k];
            moved[0].x += (state.iterations() % 2) ? 1.0f : -1.0f;
            l.lines[k]->SetPoints(std::move(moved));
            l.lines[k]->Draw();
        }
    }
    state.SetLabel("the three trails mapped and drawn from nothing (the yardstick)");
}
BENCHMARK(BM_TrailsRedrawnWholeAtTheEnd)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
