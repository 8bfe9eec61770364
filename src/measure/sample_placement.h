#pragma once
// Where each plate reading goes in the recording: into the sample of the time the plate sent it
// (PlateReading::sentNs), not of the step that happened to take it. Each fixed step opens one
// slot, the sample of its own time; a reading belongs to the first step at or after its send
// time. A slot is closed (its sample made) once a playout delay has passed since its time, so a
// reading still on the way (jitter, a Wi-Fi burst) lands in its own slot: the delay is a quarter
// more than the delay that only 1 % of the last 10 s of readings exceeded (and never the one
// largest alone: a lost datagram makes the next look late by a period), at most
// maxPlayoutSeconds. The live values do not wait.
//
// One reading a slot per plate. A plate faster than the steps sends two for some slot: the second
// goes to the next slot (it stands one sample late), and when the reading of that slot comes it
// takes the place of the one moved there (that one is the excess, dropped and counted), so a
// reading is never more than one sample late and only the excess is dropped. A slot without a
// reading keeps the plate's last values. A reading that comes later than the playout delay goes
// to the oldest open slot, unless the reading of that slot comes too. Frame loop only.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>

#include "links/weighing_scale.h"

namespace footstation {

class SamplePlacement {
public:
    static constexpr std::size_t kPlates = 2;
    double maxPlayoutSeconds = 0.15;

    // What the engine keeps with a slot until it is closed.
    struct Step {
        std::int64_t slot = 0;    // number of the fixed step on the loop's grid
        std::int64_t stepNs = 0;  // its time
        bool capture = false;     // a sample of the capture in progress
        std::array<float, 4> textures{};  // the foot images' positions (left x, y, right x, y)
    };
    struct Closed {
        Step step;
        // The reading each plate has in it (the last placed), if any.
        std::array<std::optional<PlateReading>, kPlates> readings;
    };

    // A new fixed step at `step.stepNs` (its slot is worked out from the grid). Call before the
    // step's readings are placed.
    void Open(Step step, std::int64_t fixedNs);
    // A reading of plate `plate` (0 left, 1 right) taken in the present step.
    void Place(std::size_t plate, const PlateReading& reading);
    // The slots whose playout delay is over at the present step (every open one when `all`),
    // oldest first.
    template <class F>
    void Close(bool all, F&& closed) {
        while (!open_.empty() && (all || nowNs_ - open_.front().stepNs >= PlayoutNs())) {
            Closed c{open_.front(), {}};
            open_.pop_front();
            for (std::size_t p = 0; p < kPlates; ++p)
                while (!placed_[p].empty() && placed_[p].front().slot <= c.step.slot) {
                    c.readings[p] = placed_[p].front().reading;
                    placed_[p].pop_front();
                }
            closed(c);
        }
    }

    // The present playout delay.
    std::int64_t PlayoutNs() const;
    // Readings dropped as the excess of a plate faster than the steps.
    std::uint64_t Excess(std::size_t plate) const { return excess_[plate]; }
    std::size_t OpenSlots() const { return open_.size(); }

private:
    struct Placed {
        std::int64_t slot;
        std::int64_t natural;  // the slot of its send time
        PlateReading reading;
    };
    std::int64_t SlotOf(std::int64_t ns) const;

    std::deque<Step> open_;
    std::array<std::deque<Placed>, kPlates> placed_;
    std::array<std::int64_t, kPlates> lastSlot_{INT64_MIN, INT64_MIN};
    std::array<std::uint64_t, kPlates> excess_{};
    std::optional<std::int64_t> gridNs_;  // a step's time: the grid's origin
    std::int64_t fixedNs_ = 20'000'000;
    std::int64_t nowNs_ = 0;
    // The largest delays of each second of the last ten (ring by second of step time).
    struct Second {
        std::uint64_t count = 0;
        std::array<std::int64_t, 16> largest{};  // the largest delays, descending
        std::size_t kept = 0;
    };
    std::array<Second, 10> delays_{};
    std::int64_t second_ = INT64_MIN;
};

}  // namespace footstation
