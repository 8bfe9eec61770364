#pragma once
// Measures how long a plate datagram takes from the socket to the screen: each datagram a fixed
// step takes is known by its arrival stamp (the link's, on the loop's clock); the frame that Qt
// Quick synchronises next shows it, and its frameSwapped is when it was presented. So the latency
// of a datagram is the presentation time of the first frame synchronised after its step, less its
// arrival stamp. For the latency bench (--latency).

#include <QObject>
#include <QString>
#include <cstdint>
#include <mutex>
#include <vector>

class QQuickWindow;

namespace footstation {
class Clock;
class WeighingScaleCaptureUI;
}  // namespace footstation

namespace fsqt {

class LatencyProbe : public QObject {
    Q_OBJECT

public:
    struct Sample {
        std::int64_t presentedNs;  // loop clock
        std::int64_t latencyNs;
    };
    // `ui` and `clock` outlive the probe.
    LatencyProbe(QQuickWindow& window, footstation::WeighingScaleCaptureUI& ui, const footstation::Clock& clock, QObject* parent = nullptr);
    ~LatencyProbe() override;

    std::vector<Sample> Samples() const;
    // Per presented frame: from the start of its synchronisation to its presentation (the
    // render and the swap), as samples of the same form.
    std::vector<Sample> RenderTimes() const;

    // "p50 X ms, p99 Y ms, max Z ms (N datagrams)" of the samples that arrived (or, for render
    // times, were synchronised) in [fromNs, toNs).
    static QString Summary(const std::vector<Sample>& samples, std::int64_t fromNs, std::int64_t toNs,
                           const QString& what = QStringLiteral("datagrams"));

private:
    footstation::WeighingScaleCaptureUI& ui_;
    const footstation::Clock& clock_;
    mutable std::mutex mutex_;
    std::vector<std::int64_t> taken_;   // taken since the last synchronisation (GUI thread)
    std::vector<std::int64_t> synced_;  // in the frame being rendered
    std::vector<Sample> samples_;
    std::int64_t syncNs_ = -1;
    std::vector<Sample> renders_;
};

// The latency bench: after a settling second, measures for `seconds`, with a stall of the GUI
// thread of `stallSeconds` halfway; then prints the figures of the datagrams that arrived before
// the stall, during it, in the second after it and from a second after it on, to stdout, and quits
// the application.
void StartLatencyBench(QQuickWindow& window, footstation::WeighingScaleCaptureUI& ui, const footstation::Clock& clock, double seconds,
                       double stallSeconds = 0.6);

}  // namespace fsqt
