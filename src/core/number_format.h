#pragma once
// Numbers as the operator reads them: fixed decimals ("F0", "F1", "F2"), two-digit whole numbers
// ("D2", for clock displays), whole percentages with "%" and angles with "°". Always "." as the
// decimal point, whatever the machine's language settings. Rounding is half away from zero on the
// exact value of the number (2.5 -> "3", 0.125 -> "0.13"), and a result that rounds to zero never
// carries a minus sign.

#include <string>

namespace footstation {

std::string FormatFixed(double value, int decimals);
inline std::string FormatF0(double value) { return FormatFixed(value, 0); }
inline std::string FormatF1(double value) { return FormatFixed(value, 1); }
inline std::string FormatF2(double value) { return FormatFixed(value, 2); }

// At least two digits, zero-padded: 5 -> "05", 123 -> "123", -5 -> "-05".
std::string FormatD2(long long value);

// A whole percentage: 12 -> "12%".
std::string FormatPercent(long long value);

// The shortest text that reads back as `value`, as a field shows a typed number again: 30 -> "30",
// 172.5 -> "172.5".
std::string FormatShortest(double value);

// An angle with one decimal and the degree sign: 2.94 -> "2.9°".
std::string FormatDegrees(double value);

}  // namespace footstation
