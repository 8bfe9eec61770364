#include "core/number_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace footstation {

std::string FormatFixed(double value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;

    // Scale by 10^decimals in long double: for the float and double values shown on screen at up
    // to two decimals the product is exact, so rounding it rounds the exact value.
    long double scaled = static_cast<long double>(value);
    for (int i = 0; i < decimals; ++i) scaled *= 10.0L;
    std::array<char, 512> buf{};
    std::to_chars_result r{};
    if (std::fabs(scaled) < 9.0e18L) {
        long long whole = std::llround(scaled);
        const bool negative = whole < 0;
        unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(whole)
                                                : static_cast<unsigned long long>(whole);
        const std::string digits = std::to_string(magnitude);
        const std::size_t d = static_cast<std::size_t>(decimals);
        std::string out = negative ? "-" : "";
        if (d == 0) return out + digits;
        // Pad so that there is at least one digit before the point.
        const std::string padded = digits.size() <= d ? std::string(d + 1 - digits.size(), '0') + digits : digits;
        out.append(padded, 0, padded.size() - d);
        out += '.';
        out.append(padded, padded.size() - d, d);
        return out;
    }
    // Magnitudes beyond 9e18 have no fractional digits to round.
    r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
    return std::string(buf.data(), r.ptr);
}

std::string FormatD2(long long value) {
    char buf[32];
    if (value < 0) {
        std::snprintf(buf, sizeof buf, "-%02llu", 0ULL - static_cast<unsigned long long>(value));
    } else {
        std::snprintf(buf, sizeof buf, "%02lld", value);
    }
    return buf;
}

std::string FormatPercent(long long value) { return std::to_string(value) + "%"; }

std::string FormatDegrees(double value) { return FormatF1(value) + "\u00B0"; }

std::string FormatShortest(double value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace footstation
