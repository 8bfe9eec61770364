#pragma once
// What a trial's condition text says of the eyes: the rule the comparison view and the trial report
// share to head a ratio table "Romberg quotient (closed / open)".

#include <optional>
#include <string>

namespace footstation {

// Whether a condition text says the eyes were closed (true) or open (false): "eyes closed" or
// "eyes open" anywhere in it as words, any letter case ("feet together, eyes closed, foam");
// absent when it says neither (or both).
std::optional<bool> EyesClosed(const std::optional<std::string>& condition);

// The same from a trial's vision field ("closed", "open") where it holds one, else from the text.
std::optional<bool> EyesClosed(const std::string& vision, const std::optional<std::string>& condition);

}  // namespace footstation
