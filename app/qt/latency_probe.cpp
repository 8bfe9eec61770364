/*
 * Follows arrival stamps through three lists: a datagram's stamp waits in one until the next frame
 * synchronises, moves to the second while that frame is rendered, and becomes a latency sample
 * when the frame is swapped. One mutex guards the lists, since the steps can run on different
 * threads, and readers get copies. The bench builds on this with two one-shot timers, one that
 * blocks the GUI thread halfway and one that sorts the samples into windows around that stall,
 * prints them and ends the application.
 */
#include "qt/latency_probe.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/clock.h"
#include "measure/weighing_scale_capture_ui.h"

namespace fsqt {

LatencyProbe::LatencyProbe(QQuickWindow& window, footstation::WeighingScaleCaptureUI& ui, const footstation::Clock& clock, QObject* parent)
    : QObject(parent), ui_(ui), clock_(clock) {
    ui_.onDatagramTaken = [this](std::int64_t arrivedNs) {
        std::lock_guard lock(mutex_);
        taken_.push_back(arrivedNs);
    };
    // Both on the render thread (or the GUI thread, with the basic render loop): the GUI thread
    // waits while Qt Quick synchronises, so what was taken by then is in this frame.
    connect(
        &window, &QQuickWindow::beforeSynchronizing, this,
        [this] {
            const std::int64_t now = clock_.NowNs();
            std::lock_guard lock(mutex_);
            // Keeps the earliest start if a second synchronisation comes before a swap; -1 means
            // no frame is open.
            if (syncNs_ < 0) syncNs_ = now;
            // Appended, not assigned, so stamps from a synchronisation that no swap has followed
            // yet are still counted at the next swap.
            synced_.insert(synced_.end(), taken_.begin(), taken_.end());
            taken_.clear();
        },
        Qt::DirectConnection);
    connect(
        &window, &QQuickWindow::frameSwapped, this,
        [this] {
            // Read before the lock, so waiting for the mutex adds nothing to the measured times.
            const std::int64_t now = clock_.NowNs();
            std::lock_guard lock(mutex_);
            for (std::int64_t arrived : synced_) samples_.push_back({now, now - arrived});
            synced_.clear();
            if (syncNs_ >= 0) renders_.push_back({now, now - syncNs_});
            syncNs_ = -1;
        },
        Qt::DirectConnection);
}

// The hook's lambda holds `this`, so it must not outlive the probe.
LatencyProbe::~LatencyProbe() { ui_.onDatagramTaken = nullptr; }

std::vector<LatencyProbe::Sample> LatencyProbe::Samples() const {
    std::lock_guard lock(mutex_);
    return samples_;
}

std::vector<LatencyProbe::Sample> LatencyProbe::RenderTimes() const {
    std::lock_guard lock(mutex_);
    return renders_;
}

QString LatencyProbe::Summary(const std::vector<Sample>& samples, std::int64_t fromNs, std::int64_t toNs,
                              const QString& what) {
    std::vector<std::int64_t> ns;
    // Presentation less latency gives back the arrival, or the synchronisation start for render
    // times: presented at 120 ms with latency 20 ms falls in the window holding 100 ms.
    for (const Sample& s : samples)
        if (s.presentedNs - s.latencyNs >= fromNs && s.presentedNs - s.latencyNs < toNs) ns.push_back(s.latencyNs);
    // Must precede the figures below: `ns.size() - 1` would wrap round and `ns.back()` has no
    // element.
    if (ns.empty()) return QStringLiteral("no ") + what;
    std::sort(ns.begin(), ns.end());
    const auto at = [&](double q) {
        // Nearest rank, rounded by the 0.5: of 101 samples p50 is index 50 and p99 index 99.
        const auto i = static_cast<std::size_t>(q * static_cast<double>(ns.size() - 1) + 0.5);
        return static_cast<double>(ns[i]) * 1e-6;
    };
    return QStringLiteral("p50 %1 ms, p99 %2 ms, max %3 ms (%4 %5)")
        .arg(at(0.5), 0, 'f', 1)
        .arg(at(0.99), 0, 'f', 1)
        .arg(static_cast<double>(ns.back()) * 1e-6, 0, 'f', 1)
        .arg(ns.size())
        .arg(what);
}

void StartLatencyBench(QQuickWindow& window, footstation::WeighingScaleCaptureUI& ui, const footstation::Clock& clock, double seconds,
                       double stallSeconds) {
    auto* probe = new LatencyProbe(window, ui, clock, &window);
    const std::int64_t start = clock.NowNs() + 1'000'000'000;  // after a settling second
    const auto ns = [](double s) { return static_cast<std::int64_t>(s * 1e9); };
    const auto ms = [](double s) { return static_cast<int>(s * 1000.0); };
    // Shared by both timers' lambdas: the first writes the stall's end, the second reads it.
    auto stallEnd = std::make_shared<std::int64_t>(0);
    QTimer::singleShot(ms(1.0 + seconds / 2), &window, [stallSeconds, stallEnd, &clock] {
        QThread::usleep(static_cast<unsigned long>(stallSeconds * 1e6));  // the station stalls
        *stallEnd = clock.NowNs();
    });
    QTimer::singleShot(ms(1.0 + seconds), &window, [=, &clock] {
        const std::vector<LatencyProbe::Sample> samples = probe->Samples();
        // The stall's start is reckoned back from its measured end: an end at 6.6 s with a 0.6 s
        // stall gives 6.0 s.
        const std::int64_t after = *stallEnd, stall = after - ns(stallSeconds);
        const auto line = [](const QString& what, const QString& figures) {
            std::printf("latency: %s: %s\n", what.toUtf8().constData(), figures.toUtf8().constData());
        };
        line(QStringLiteral("datagram to presented frame, arrived before the stall"), LatencyProbe::Summary(samples, start, stall));
        line(QStringLiteral("arrived during the %1 s stall").arg(stallSeconds), LatencyProbe::Summary(samples, stall, after));
        line(QStringLiteral("arrived in the second after it"), LatencyProbe::Summary(samples, after, after + ns(1.0)));
        line(QStringLiteral("arrived from 1 s after it on"), LatencyProbe::Summary(samples, after + ns(1.0), clock.NowNs()));
        const std::vector<LatencyProbe::Sample> renders = probe->RenderTimes();
        line(QStringLiteral("a frame's synchronisation to its presentation, before the stall"),
             LatencyProbe::Summary(renders, start, stall, QStringLiteral("frames")));
        line(QStringLiteral("a frame's synchronisation to its presentation, from 1 s after it on"),
             LatencyProbe::Summary(renders, after + ns(1.0), clock.NowNs(), QStringLiteral("frames")));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

}  // namespace fsqt
