/*
 * Supplies the date and time in two ways: from the system clock converted to local time, and from
 * a stored time moved by milliseconds. Both round down rather than towards zero, so negative
 * amounts still give milliseconds of 0 to 999. The manual clock works through the units up to
 * hours, then steps the calendar by the carried days.
 */
#include "core/wall_clock.h"

#include <chrono>
#include <ctime>

namespace footstation {

LocalDateTime SystemWallClock::Now() const {
    const auto now = std::chrono::system_clock::now();
    const auto sinceEpoch = now.time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    // −1500 ms divides to −1 with a remainder, so one more is taken: −2 s, and 500 ms below.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    LocalDateTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    t.millisecond = static_cast<int>(((ms % 1000) + 1000) % 1000);
    return t;
}

namespace {

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

void ManualWallClock::AdvanceMs(std::int64_t ms) {
    // Days are carried one at a time: fine for the spans tests and tools move a clock.
    std::int64_t total = now_.millisecond + ms;
    // Division rounded down: a total of −1 ms carries −1 s and leaves 999 ms.
    std::int64_t carry = total >= 0 ? total / 1000 : -((-total + 999) / 1000);
    now_.millisecond = static_cast<int>(total - carry * 1000);
    total = now_.second + carry;
    carry = total >= 0 ? total / 60 : -((-total + 59) / 60);
    now_.second = static_cast<int>(total - carry * 60);
    total = now_.minute + carry;
    carry = total >= 0 ? total / 60 : -((-total + 59) / 60);
    now_.minute = static_cast<int>(total - carry * 60);
    total = now_.hour + carry;
    carry = total >= 0 ? total / 24 : -((-total + 23) / 24);
    now_.hour = static_cast<int>(total - carry * 24);
    for (; carry > 0; --carry) {
        if (++now_.day > DaysInMonth(now_.year, now_.month)) {
            now_.day = 1;
            if (++now_.month > 12) {
                now_.month = 1;
                ++now_.year;
            }
        }
    }
    for (; carry < 0; ++carry) {
        if (--now_.day < 1) {
            if (--now_.month < 1) {
                now_.month = 12;
                --now_.year;
            }
            // The month is already stepped back, so its own length applies: the day before 1 March
            // 2024 is 29 February.
            now_.day = DaysInMonth(now_.year, now_.month);
        }
    }
}

}  // namespace footstation
