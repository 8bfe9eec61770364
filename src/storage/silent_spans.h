#pragma once
// The spans of a recording in which a plate sent nothing. A plate that falls silent leaves its
// last values in every later sample, so the data file alone cannot tell a still foot from a dead
// link: the spans are kept beside the data file, as data folder/<base name>.silent, one line per
// span, "left FIRST END" or "right FIRST END" (samples FIRST … END − 1 of that foot, 50 a
// second). The file is written when the capture ends and only when there is a span; both
// deletions remove it with the recording.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace footstation {

struct SilentSpan {
    bool right = false;       // the right plate (else the left)
    std::uint32_t first = 0;  // first silent sample
    std::uint32_t end = 0;    // one past the last
    friend bool operator==(const SilentSpan&, const SilentSpan&) = default;
};

inline constexpr std::string_view kSilentSpansExtension = ".silent";

// data folder/<base name>.silent; empty without a data root.
std::filesystem::path SilentSpansPath(std::string_view baseName);

std::string WriteSilentSpansText(const std::vector<SilentSpan>& spans);
// Lines that are not a span (or whose end is not after their first) are passed over.
std::vector<SilentSpan> ReadSilentSpansText(std::string_view text);

// Writes the spans of `baseName` (nothing when there are none) as a new file; false with `error`
// set when it could not be written.
bool SaveSilentSpans(std::string_view baseName, const std::vector<SilentSpan>& spans, std::string* error = nullptr);
// The spans kept for `baseName`; none when there is no such regular file (or it is over 1 MiB).
std::vector<SilentSpan> LoadSilentSpans(std::string_view baseName);

}  // namespace footstation
