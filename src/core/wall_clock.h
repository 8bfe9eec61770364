#pragma once
// The local date and time, for names made from "now" (recording base names). Unlike the frame
// loop's clocks it can jump (daylight saving, the user setting the clock); nothing times anything
// with it. Tests and tools set a ManualWallClock so names are deterministic.

#include <cstdint>

namespace footstation {

struct LocalDateTime {
    int year = 1970;     // four digits
    int month = 1;       // 1..12
    int day = 1;         // 1..31
    int hour = 0;        // 0..23
    int minute = 0;      // 0..59
    int second = 0;      // 0..60 (a leap second shows as 60 where the system reports one)
    int millisecond = 0; // 0..999
    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual LocalDateTime Now() const = 0;
};

// The system's clock in the machine's time zone.
class SystemWallClock final : public WallClock {
public:
    LocalDateTime Now() const override;
};

// A wall clock that shows what it is told; AdvanceMs moves it on, carrying into seconds, minutes,
// hours and days (months of 28 to 31 days, leap years included).
class ManualWallClock final : public WallClock {
public:
    explicit ManualWallClock(LocalDateTime now = {}) : now_(now) {}
    LocalDateTime Now() const override { return now_; }
    void Set(LocalDateTime now) { now_ = now; }
    void AdvanceMs(std::int64_t ms);

private:
    LocalDateTime now_;
};

}  // namespace footstation
