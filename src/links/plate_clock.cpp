#include "links/plate_clock.h"

#include <algorithm>
#include <cmath>

namespace footstation {

PlateClock::PlateClock(double nominalRate)
    : nominalPeriodNs_(1e9 / (nominalRate > 0 ? nominalRate : 50.0)), periodNs_(nominalPeriodNs_) {}

int PlateClock::RecentCount() const {
    int n = 0;
    for (int c : buckets_) n += c;
    return n;
}

void PlateClock::CountArrival(std::int64_t arrivedNs) {
    constexpr std::int64_t kBucketNs = 100'000'000;
    const std::int64_t at = arrivedNs / kBucketNs;
    if (at - bucketAt_ >= static_cast<std::int64_t>(buckets_.size())) {
        buckets_.fill(0);
    } else {
        for (std::int64_t b = bucketAt_ + 1; b <= at; ++b) buckets_[static_cast<std::size_t>(b % 10)] = 0;
    }
    if (at > bucketAt_) bucketAt_ = at;
    ++buckets_[static_cast<std::size_t>(bucketAt_ % 10)];
}

void PlateClock::Restart(std::int64_t arrivedNs) {
    window_.clear();
    baseNs_ = arrivedNs;
    offsetNs_ = 0;
    nextK_ = 0;
    lastFitNs_ = arrivedNs;
    started_ = true;
    window_.push_back({0, 0});
    nextK_ = 1;
}

PlateClock::Estimate PlateClock::Arrive(std::int64_t arrivedNs) {
    CountArrival(arrivedNs);
    // Raised above 1.5 times the rate, cleared below 1.25 times: a count at the edge does not
    // flicker.
    const bool doubled = measured_ && RecentCount() > (doubled_ ? 1.25 : kDoubledFactor) * Rate() + 1.0;
    doubled_ = doubled;
    if (doubled) {
        // Two streams: placed at its arrival; the numbering starts again after them.
        started_ = false;
        return {arrivedNs, 0};
    }
    const std::int64_t a = arrivedNs - baseNs_;
    if (!started_ || static_cast<double>(a) - Line(nextK_) > static_cast<double>(kGapNs)) {
        Restart(arrivedNs);
        return {arrivedNs, 0};
    }
    const std::int64_t k = nextK_++;
    window_.push_back({k, a});
    while (window_.size() > kMaxPoints || (window_.size() > 2 && a - window_.front().a > kWindowNs)) window_.pop_front();
    if (a - window_.front().a >= kFitAfterNs && arrivedNs - lastFitNs_ >= kRefitNs) {
        lastFitNs_ = arrivedNs;
        if (!Fit()) return {arrivedNs, 0};
    }
    // No arrival lies below the line: a reading that came sooner than any before moves it down.
    offsetNs_ = std::min(offsetNs_, static_cast<double>(a) - periodNs_ * static_cast<double>(k));
    const double sent = Line(k);
    const std::int64_t sentNs = baseNs_ + static_cast<std::int64_t>(std::floor(sent));
    return {std::min(sentNs, arrivedNs), std::max<std::int64_t>(0, arrivedNs - sentNs)};
}

bool PlateClock::Fit() {
    // The lower convex hull of (k, a), monotone chain (k rises).
    hull_.clear();
    for (const Point& p : window_) {
        while (hull_.size() >= 2) {
            const Point& o = hull_[hull_.size() - 2];
            const Point& q = hull_.back();
            // Keep q only when o → q → p turns left (counter-clockwise).
            const double cross = static_cast<double>(q.k - o.k) * static_cast<double>(p.a - o.a) -
                                 static_cast<double>(q.a - o.a) * static_cast<double>(p.k - o.k);
            if (cross > 0) break;
            hull_.pop_back();
        }
        hull_.push_back(p);
    }
    if (hull_.size() < 2) return true;
    // The edge under the window's middle: of all lines below every arrival, the one of least
    // total delay.
    const double middle = 0.5 * static_cast<double>(window_.front().k + window_.back().k);
    std::size_t e = 0;
    while (e + 2 < hull_.size() && static_cast<double>(hull_[e + 1].k) <= middle) ++e;
    const Point& p = hull_[e];
    const Point& q = hull_[e + 1];
    const double period = static_cast<double>(q.a - p.a) / static_cast<double>(q.k - p.k);
    if (!(period > 0.5 * nominalPeriodNs_ && period < 2.0 * nominalPeriodNs_)) return true;
    // A plate's clock does not jump: a period 2 % off the measured one is a second stream
    // starting (or a burst), until it has held for 2 s of fits.
    if (measured_ && std::abs(period / periodNs_ - 1.0) > 0.02 && ++jumpedFits_ < 20) return true;
    jumpedFits_ = 0;
    const double offset = static_cast<double>(p.a) - period * static_cast<double>(p.k);
    // Readings lost on the way: the last second's readings all stand well above the line, so
    // their numbers are off. The numbering starts again at the newest.
    double least = 1e300;
    const std::int64_t newest = window_.back().a;
    for (auto it = window_.rbegin(); it != window_.rend() && newest - it->a <= 1'000'000'000; ++it)
        least = std::min(least, static_cast<double>(it->a) - (offset + period * static_cast<double>(it->k)));
    periodNs_ = period;
    offsetNs_ = offset;
    measured_ = true;
    if (least > 0.5 * period && newest - window_.front().a > 1'000'000'000) {
        Restart(baseNs_ + window_.back().a);
        return false;
    }
    return true;
}

}  // namespace footstation
