#pragma once
// What the screen shows of a link: its set-up error and at what rate datagrams arrive. Refreshed
// four times a second (fast enough to read, calm enough to look at). Whether the link is silent is
// the installation's plate-silence rule, checked every frame (LinkObject::stale).

#include <QString>
#include <cstdint>
#include <string>

#include "links/rate_meter.h"

namespace fsqt {

class LinkStatusProbe {
public:
    static constexpr double kPeriodSeconds = 0.25;

    // `now` in seconds (the loop's unscaled time), `count` the link's running count of what it
    // delivered. True when what is shown changed.
    bool Update(double now, std::uint64_t count, const std::string& error) {
        const QString e = QString::fromStdString(error);
        bool changed = e != error_;
        error_ = e;
        if (now >= next_) {
            next_ = now + kPeriodSeconds;
            meter_.Sample(now, count);
            rate_ = meter_.PerSecond();
            changed = true;
        }
        return changed;
    }

    const QString& error() const { return error_; }
    double rate() const { return rate_; }

private:
    footstation::RateMeter meter_;
    double next_ = 0.0;
    QString error_;
    double rate_ = 0.0;
};

}  // namespace fsqt
