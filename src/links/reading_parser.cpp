/*
 * Turns a datagram's text into a reading in one left-to-right pass, and renders raw text printable
 * for a log.
 */
#include "links/reading_parser.h"

namespace footstation {
namespace {
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

std::optional<std::int32_t> ParseReading(std::string_view text) {
    // Trailing NULs first: only a run of NULs at the very end is ignored.
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == '\0') --end;
    std::size_t i = 0;
    while (i < end && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t digitsStart = i;
    std::int64_t value = 0;
    while (i < end && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        // Refusing here, digit by digit, keeps value far below the 64-bit limit however long the
        // digit run is. The bound is one above the largest positive reading, so that -2147483648
        // gets through; the same digits without a minus are refused after the sign is applied.
        if (value > 2147483648LL) return std::nullopt;
        ++i;
    }
    if (i == digitsStart) return std::nullopt;
    while (i < end && IsBlank(text[i])) ++i;
    if (i != end) return std::nullopt;
    if (negative) value = -value;
    if (value > 2147483647LL || value < -2147483648LL) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string ShownText(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        // A plain char may be signed: byte 0xFF would be -1 and shift to a negative index into
        // kHex.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            shown += c;
        } else {
            shown += "\\x";
            shown += kHex[b >> 4];
            shown += kHex[b & 15];
        }
    }
    return shown;
}

}  // namespace footstation
