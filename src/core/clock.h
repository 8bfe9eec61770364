#pragma once
// Clocks that drive the frame loop. Time is kept in whole nanoseconds so that fixed steps of 0.02 s
// add up exactly, however long the station runs.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace footstation {

class Clock {
public:
    virtual ~Clock() = default;
    // Nanoseconds from an arbitrary origin; never goes backwards.
    virtual std::int64_t NowNs() const = 0;
    double NowSeconds() const { return static_cast<double>(NowNs()) * 1e-9; }
};

// The machine's monotonic clock.
class SteadyClock final : public Clock {
public:
    std::int64_t NowNs() const override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

// The process's one steady clock, for whoever is given no clock of their own.
inline const SteadyClock& MachineClock() {
    static const SteadyClock machine;
    return machine;
}

// A clock that moves only when told to (tests, deterministic tools). Readable from any thread: the
// links' receive threads stamp datagrams with it while the test advances it.
class TestClock final : public Clock {
public:
    std::int64_t NowNs() const override { return now_.load(); }
    void AdvanceNs(std::int64_t ns) { now_.fetch_add(ns); }
    void Advance(double seconds) { now_.fetch_add(SecondsToNs(seconds)); }

    static std::int64_t SecondsToNs(double seconds) {
        return static_cast<std::int64_t>(seconds * 1e9 + (seconds >= 0 ? 0.5 : -0.5));
    }

private:
    std::atomic<std::int64_t> now_{0};
};

}  // namespace footstation
