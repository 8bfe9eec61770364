#pragma once
// How far the live capture has got, for readers on other threads (the test-pattern camera stamps
// it into each frame it makes, so a recorded frame tells which sample was taken when it was
// filmed). Written only by the capture on the frame loop.

#include <atomic>
#include <cstdint>

namespace fs {

struct CaptureProgress {
    // Samples per foot the running capture has taken; 0 while no capture runs.
    static inline std::atomic<std::uint32_t> samplesTaken{0};
};

}  // namespace fs
