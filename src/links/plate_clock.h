#pragma once
// When a plate sent each reading, estimated from the times its datagrams arrived. A plate sends
// at a steady rate of its own clock (about 50 a second, a little fast or slow); the network delays
// each datagram by some amount of at least a minimum (jitter, a Wi-Fi station in power save that
// holds several back and delivers them together). Numbering the readings k = 0, 1, 2, … and
// plotting arrival time against k, the least-delayed arrivals lie on a line below all others:
// the plate's clock seen through the minimum delay. Its slope is the plate's period, its offset
// when reading 0 was sent (plus that minimum delay); every reading's send time is that line at
// its number.
//
// The line is the lower convex hull's edge under the middle of the last 20 s of readings (the
// line of least total delay that no arrival lies below), refitted at most ten times a second; in
// the first 2 s, and after each restart, the last period measured stands for the slope. A reading
// that arrives more than 150 ms after the line says it was due (the plate paused, lost readings,
// restarted; the recording waits no longer than that for a reading anyway) restarts the
// numbering from it, and so does an arrival that no later
// reading of a whole second comes within half a period of the line (readings were lost on the
// way, so the numbers behind them are off by one).
//
// A fitted period more than 2 % off the measured one is taken only once it has held for 2 s.
// Two streams on one address (two plates set to one port, a plate that sends everything twice)
// raise the rate: while the readings of the last second are more than 1.5 times the measured
// rate, the estimate is left as it was, each reading is placed at its arrival, and DoubledRate()
// says so.
//
// Not thread-safe: the link's receive thread alone feeds it. Times in nanoseconds on the link's
// clock.

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace footstation {

class PlateClock {
public:
    explicit PlateClock(double nominalRate = 50.0);

    struct Estimate {
        std::int64_t sentNs = 0;   // when the plate sent it (on the station's clock, minimum delay included)
        std::int64_t delayNs = 0;  // how much later than that it arrived (>= 0)
    };
    // One reading that arrived at `arrivedNs` (not before the one before).
    Estimate Arrive(std::int64_t arrivedNs);

    // Readings a second as measured (the nominal rate until it is).
    double Rate() const { return 1e9 / periodNs_; }
    bool Measured() const { return measured_; }
    // The readings of the last second are more than 1.5 times the measured rate.
    bool DoubledRate() const { return doubled_; }
    // Readings that arrived in the last second (as of the last arrival).
    int RecentCount() const;

    static constexpr std::int64_t kWindowNs = 20'000'000'000;   // the readings the line is fitted to
    static constexpr std::int64_t kFitAfterNs = 2'000'000'000;  // span before the slope is fitted
    static constexpr std::int64_t kRefitNs = 100'000'000;       // at most ten fits a second
    static constexpr std::int64_t kGapNs = 150'000'000;         // later than the line by this: restart
    static constexpr std::size_t kMaxPoints = 2000;             // the window's readings at most
    static constexpr double kDoubledFactor = 1.5;

private:
    struct Point {
        std::int64_t k;  // reading number since the last restart
        std::int64_t a;  // arrival, ns after baseNs_
    };
    // Numbers the reading that arrived at `arrivedNs` 0.
    void Restart(std::int64_t arrivedNs);
    // False when it restarted the numbering at the newest reading.
    bool Fit();
    void CountArrival(std::int64_t arrivedNs);
    double Line(std::int64_t k) const { return offsetNs_ + periodNs_ * static_cast<double>(k); }

    const double nominalPeriodNs_;
    double periodNs_;
    bool measured_ = false;
    bool started_ = false;
    bool doubled_ = false;
    std::int64_t baseNs_ = 0;    // arrival of the restart's first reading
    std::int64_t nextK_ = 0;
    double offsetNs_ = 0;        // the line at k = 0, ns after baseNs_
    std::int64_t lastFitNs_ = 0;
    int jumpedFits_ = 0;         // fits in a row whose period was far off the measured one
    std::deque<Point> window_;
    std::vector<Point> hull_;    // scratch
    // Arrivals per 100 ms over the last second (ring), for the doubled-rate test.
    std::array<int, 10> buckets_{};
    std::int64_t bucketAt_ = 0;  // index (arrival / 100 ms) of the newest bucket
};

}  // namespace footstation
