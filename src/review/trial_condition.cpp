#include "review/trial_condition.h"

#include <cctype>

namespace fs {

std::optional<bool> EyesClosed(const std::optional<std::string>& condition) {
    if (!condition) return std::nullopt;
    std::string lower;
    for (const char c : *condition) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t start = lower.find_first_not_of(" \t");
    if (start == std::string::npos) return std::nullopt;
    if (lower.compare(start, 11, "eyes closed") == 0) return true;
    if (lower.compare(start, 9, "eyes open") == 0) return false;
    return std::nullopt;
}

}  // namespace fs
