#pragma once
// What a trial's condition text says of the eyes: the rule the comparison view and the trial report
// share to head a ratio table "Romberg quotient (closed / open)".

#include <optional>
#include <string>

namespace fs {

// Whether a condition says the eyes were closed (true) or open (false), case-insensitively at its
// start ("eyes closed, foam surface"); absent when it says neither.
std::optional<bool> EyesClosed(const std::optional<std::string>& condition);

}  // namespace fs
