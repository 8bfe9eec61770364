#pragma once
// Parses a load-cell reading's text as a 32-bit signed decimal integer: optional white space
// (tab, line feed, vertical tab, form feed, carriage return, blank) before and after, an optional
// leading "+" or "-", then at least one digit; NUL characters at the very end are ignored. Anything
// else, and a value outside the 32-bit range, is not a reading.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace footstation {

std::optional<std::int32_t> ParseReading(std::string_view text);

// The text as a log line can show it: printable ASCII as it is, every other byte as \xHH.
std::string ShownText(std::string_view text);

}  // namespace footstation
