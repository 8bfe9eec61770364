#pragma once
// The hand-off from a receive thread to the frame loop: a first-in first-out queue with a cap.
// At the cap the oldest entry is dropped and counted, so what the station shows never falls more
// than one queue's worth behind the device. One producer, one consumer; a mutex guards both ends.
//
// Each entry carries the time it arrived (Clock::NowNs of the consumer's clock, stamped by the
// producer), so the consumer can take exactly what had arrived by a given time (TryTakeStampedBy).
// An entry pushed without a time counts as arrived before any time.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>

namespace footstation {

template <class T>
class BoundedQueue {
public:
    static constexpr std::int64_t kArrivedAlways = std::numeric_limits<std::int64_t>::min();

    explicit BoundedQueue(std::size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}

    // Appends an entry that arrived at `arrivedNs`; returns false when the oldest entry had to be
    // dropped to make room. Arrival times must not go backwards.
    bool Push(T value, std::int64_t arrivedNs = kArrivedAlways) {
        std::lock_guard lock(mutex_);
        bool kept = true;
        if (items_.size() >= capacity_) {
            items_.pop_front();
            dropped_.fetch_add(1, std::memory_order_relaxed);
            kept = false;
        }
        items_.push_back({arrivedNs, std::move(value)});
        return kept;
    }

    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }

    std::optional<T> TryTake() {
        std::optional<Taken> taken = TryTakeStampedBy(std::numeric_limits<std::int64_t>::max());
        if (!taken) return std::nullopt;
        return std::move(taken->value);
    }

    struct Taken {
        std::int64_t arrivedNs;
        T value;
    };
    // The oldest entry, with its arrival time, if it arrived at or before `byNs`; nullopt otherwise.
    std::optional<Taken> TryTakeStampedBy(std::int64_t byNs) {
        std::lock_guard lock(mutex_);
        if (items_.empty() || items_.front().arrivedNs > byNs) return std::nullopt;
        Taken taken{items_.front().arrivedNs, std::move(items_.front().value)};
        items_.pop_front();
        return taken;
    }


    void Clear() {
        std::lock_guard lock(mutex_);
        items_.clear();
    }

    // Changes the cap (before the producer starts); entries beyond a smaller cap are dropped.
    void SetCapacity(std::size_t capacity) {
        std::lock_guard lock(mutex_);
        capacity_ = capacity == 0 ? 1 : capacity;
        while (items_.size() > capacity_) {
            items_.pop_front();
            dropped_.fetch_add(1, std::memory_order_relaxed);
        }
    }

    std::size_t Capacity() const {
        std::lock_guard lock(mutex_);
        return capacity_;
    }
    // Entries dropped at the cap since construction.
    std::uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    std::size_t capacity_;
    mutable std::mutex mutex_;
    std::deque<Taken> items_;
    std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace footstation
