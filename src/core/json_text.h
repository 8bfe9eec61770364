#pragma once
// The small pieces of JSON that the station writes by hand (settings, protocols, footctl's
// reports): a string with its quotes and escapes, and a number in the shortest form that reads
// back as the same double.

#include <string>
#include <string_view>

namespace footstation {

// "text" with " and \ escaped and control characters as \u00XX; other bytes as they are (UTF-8).
std::string JsonString(std::string_view text);
// The shortest round-trip digits; "null" when not finite.
std::string JsonNumber(double value);

}  // namespace footstation
