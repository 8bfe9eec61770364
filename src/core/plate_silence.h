#pragma once
// When a plate counts as silent: it has sent nothing for `seconds`. One rule for every place that
// says so: the foot readouts and the status strip (from the time of the last datagram), the top
// bar's loads, the diagnostics page, and a recording's silent spans and trial notes (from the
// fixed steps that took no datagram). The time is an installation setting (--plate-silence).
//
// Half a second by default: a plate sends 50 datagrams a second, so that is 25 missed in a row,
// far beyond the jitter of a network (a datagram late by a step or two), and short enough that
// frozen values are never shown or recorded as live for long.

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace footstation {

struct PlateSilence {
    static constexpr double kDefaultSeconds = 0.5;
    double seconds = kDefaultSeconds;

    // A plate whose last datagram came `quietSeconds` ago (negative: none yet) is silent.
    bool Silent(double quietSeconds) const { return quietSeconds < 0.0 || quietSeconds >= seconds; }
    // The same in fixed steps of `stepSeconds`: silent after this many steps without a datagram.
    std::size_t Steps(double stepSeconds) const {
        if (!(stepSeconds > 0.0)) return 1;
        return std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(seconds / stepSeconds)));
    }
    bool SilentSteps(std::size_t quietSteps, double stepSeconds) const { return quietSteps >= Steps(stepSeconds); }
};

}  // namespace footstation
