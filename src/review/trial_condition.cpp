/*
 * Decides whether a trial was done with eyes closed or open, from the vision field where that is
 * decisive and otherwise from whole words in the lower-cased condition text.
 */
#include "review/trial_condition.h"

#include <cctype>

namespace footstation {
namespace {

// The cast matters: std::isalnum is undefined for a negative char, which UTF-8 bytes can be.
bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Whether `phrase` stands in `text` with no letter or digit right before or after it.
bool HoldsWords(const std::string& text, const std::string& phrase) {
    // Searches on after a rejected hit, so "eyes closedness, eyes closed" still matches at its
    // second place.
    for (std::size_t at = text.find(phrase); at != std::string::npos; at = text.find(phrase, at + 1)) {
        const std::size_t end = at + phrase.size();
        if ((at == 0 || !IsWordCharacter(text[at - 1])) && (end == text.size() || !IsWordCharacter(text[end]))) return true;
    }
    return false;
}

std::string Lower(const std::string& text) {
    std::string lower;
    for (const char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

}  // namespace

std::optional<bool> EyesClosed(const std::optional<std::string>& condition) {
    if (!condition) return std::nullopt;
    const std::string lower = Lower(*condition);
    const bool closed = HoldsWords(lower, "eyes closed"), open = HoldsWords(lower, "eyes open");
    // Equal means neither phrase or both were found, and the text decides nothing.
    if (closed == open) return std::nullopt;
    return closed;
}

std::optional<bool> EyesClosed(const std::string& vision, const std::optional<std::string>& condition) {
    const std::string v = Lower(vision);
    if (v == "closed") return true;
    if (v == "open") return false;
    return EyesClosed(condition);
}

}  // namespace footstation
