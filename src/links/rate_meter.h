#pragma once
// How many datagrams a link delivered per second recently, and whether any arrived lately: what
// the status line shows for each link. Fed with the link's running count and the time (seconds,
// any origin) a few times a second; the rate is taken over the last `windowSeconds`.

#include <cstdint>
#include <deque>

namespace footstation {

class RateMeter {
public:
    explicit RateMeter(double windowSeconds = 1.0) : window_(windowSeconds) {}

    // Records the running count at time `seconds`. Times must not go backwards.
    void Sample(double seconds, std::uint64_t count) {
        if (!samples_.empty() && count > samples_.back().count) lastIncrease_ = seconds;
        if (samples_.empty()) lastIncrease_ = count > 0 ? seconds : -1e300;
        samples_.push_back({seconds, count});
        while (samples_.size() > 2 && samples_[1].seconds <= seconds - window_) samples_.pop_front();
    }

    // Datagrams per second over the window (over the samples seen, while fewer than a window).
    double PerSecond() const {
        if (samples_.size() < 2) return 0.0;
        const Entry& a = samples_.front();
        const Entry& b = samples_.back();
        if (b.seconds <= a.seconds) return 0.0;
        return static_cast<double>(b.count - a.count) / (b.seconds - a.seconds);
    }

    // True when the count grew within `seconds` of the last sample.
    bool ArrivedWithin(double seconds) const {
        return !samples_.empty() && samples_.back().seconds - lastIncrease_ <= seconds;
    }

private:
    struct Entry {
        double seconds;
        std::uint64_t count;
    };
    double window_;
    std::deque<Entry> samples_;
    double lastIncrease_ = -1e300;
};

}  // namespace footstation
