#pragma once
// The hand-off from a receive thread to the frame loop: a first-in first-out queue with a cap.
// At the cap the oldest entry is dropped and counted, so what the station shows never falls more
// than one queue's worth behind the device. One producer, one consumer; a mutex guards both ends.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace fs {

template <class T>
class BoundedQueue {
public:
    explicit BoundedQueue(std::size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}

    // Appends an entry; returns false when the oldest entry had to be dropped to make room.
    bool Push(T value) {
        std::lock_guard lock(mutex_);
        bool kept = true;
        if (items_.size() >= capacity_) {
            items_.pop_front();
            dropped_.fetch_add(1, std::memory_order_relaxed);
            kept = false;
        }
        items_.push_back(std::move(value));
        return kept;
    }

    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }

    std::optional<T> TryTake() {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return std::nullopt;
        T value = std::move(items_.front());
        items_.pop_front();
        return value;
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
    std::deque<T> items_;
    std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace fs
