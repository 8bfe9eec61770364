#include "measure/sample_placement.h"

#include <algorithm>
#include <functional>

namespace footstation {

std::int64_t SamplePlacement::SlotOf(std::int64_t ns) const {
    // The first step at or after `ns`.
    const std::int64_t d = ns - *gridNs_;
    return d >= 0 ? (d + fixedNs_ - 1) / fixedNs_ : -((-d) / fixedNs_);
}

void SamplePlacement::Open(Step step, std::int64_t fixedNs) {
    if (!gridNs_ || fixedNs != fixedNs_) {
        gridNs_ = step.stepNs;
        fixedNs_ = fixedNs > 0 ? fixedNs : 1;
    }
    nowNs_ = step.stepNs;
    step.slot = SlotOf(step.stepNs);
    const std::int64_t second = step.stepNs / 1'000'000'000;
    if (second != second_) {
        for (std::int64_t s = std::max(second_ + 1, second - 9); s <= second; ++s)
            delays_[static_cast<std::size_t>(((s % 10) + 10) % 10)] = {};
        second_ = second;
    }
    open_.push_back(step);
}

void SamplePlacement::Place(std::size_t plate, const PlateReading& reading) {
    if (open_.empty() || plate >= kPlates) return;
    Second& d = delays_[static_cast<std::size_t>(((second_ % 10) + 10) % 10)];
    ++d.count;
    std::size_t at = d.kept;
    while (at > 0 && d.largest[at - 1] < reading.delayNs) --at;
    if (at < d.largest.size()) {
        for (std::size_t i = std::min(d.kept, d.largest.size() - 1); i > at; --i) d.largest[i] = d.largest[i - 1];
        d.largest[at] = reading.delayNs;
        d.kept = std::min(d.kept + 1, d.largest.size());
    }
    // Taken by this step, so sent by its time at the latest; a reading too late for its own slot
    // goes to the oldest open one.
    const std::int64_t natural = SlotOf(reading.sentNs);
    const std::int64_t own = std::clamp(natural, open_.front().slot, open_.back().slot);
    std::int64_t slot = own;
    std::int64_t& last = lastSlot_[plate];
    auto& placed = placed_[plate];
    Placed* occupant = !placed.empty() && placed.back().slot == last ? &placed.back() : nullptr;
    if (slot <= last) {
        const bool freeBefore = placed.size() < 2 || placed[placed.size() - 2].slot < last - 1;
        if (own == last && occupant && occupant->natural == last && freeBefore && last - 1 >= open_.front().slot &&
            occupant->reading.sentNs - (*gridNs_ + (last - 1) * fixedNs_) <= fixedNs_ / 4) {
            // The one there was sent just after its slot began and the slot before it is free: an
            // estimate that moved by a hair put it there. It goes back; this one takes its own.
            --occupant->slot;
        } else if (own == last && (!occupant || occupant->natural == last)) {
            slot = last + 1;  // two for one slot: the second goes to the next, one sample late
        } else {
            // The one there stands in a slot not its own (it came late, or was moved on): this one,
            // newer, takes its place, and that one is the excess.
            slot = last;
            if (occupant) {
                placed.pop_back();
                ++excess_[plate];
            }
        }
    }
    last = slot;
    placed.push_back({slot, natural, reading});
}

std::int64_t SamplePlacement::PlayoutNs() const {
    // The k-th largest delay of the last ten seconds: k - 1 readings in a hundred are allowed
    // to come later, and at least one (a reading after a lost one).
    std::uint64_t count = 0;
    std::array<std::int64_t, 160> all{};
    std::size_t n = 0;
    for (const Second& d : delays_) {
        count += d.count;
        for (std::size_t i = 0; i < d.kept; ++i) all[n++] = d.largest[i];
    }
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(count / 100) + 2, 16);
    if (n < k) return 0;
    std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(k - 1), all.begin() + static_cast<std::ptrdiff_t>(n),
                     std::greater<>());
    const std::int64_t delay = all[k - 1];
    const auto cap = static_cast<std::int64_t>(maxPlayoutSeconds * 1e9);
    return std::min(cap, delay + delay / 4);
}

}  // namespace footstation
