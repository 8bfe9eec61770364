#pragma once
// The spans of a recording whose samples are not what the plate measured then. A plate that falls
// silent leaves its last values in every later sample, so the data file alone cannot tell a still
// foot from a dead link: the spans are kept beside the data file, as data folder/<base name>.silent,
// one line per span, "left FIRST END" or "right FIRST END" (samples FIRST … END − 1 of that foot,
// 50 a second), followed for the other kinds by a word and what it names:
//
//   left 20 60                                 the left plate sent nothing
//   left 40 50 damaged                         journal entries lost to damage (recovery kept
//                                              their slots with the last good values)
//   left 120 600 device 192.168.1.20 192.168.1.21  another device (the second address) than the
//                                              recording's own (the first) fed these samples
//   left 300 420 streams 192.168.1.20          the plate sent more than 1.5 times its measured
//                                              rate (two streams on one address)
//
// The file is written when the capture ends and only when there is a span; both deletions remove
// it with the recording.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace footstation {

struct SilentSpan {
    enum class Kind { Silent, Damaged, Device, Streams };
    bool right = false;       // the right plate (else the left)
    std::uint32_t first = 0;  // first sample of the span
    std::uint32_t end = 0;    // one past the last
    Kind kind = Kind::Silent;
    std::string addresses{};  // Device: "OWN OTHER"; Streams: the address; else empty
    friend bool operator==(const SilentSpan&, const SilentSpan&) = default;
};

// What a span says, for the review ("left plate silent", "left plate: journal damaged",
// "left plate fed by 192.168.1.21, not 192.168.1.20", "left plate: two streams from 192.168.1.20").
std::string DescribeSpan(const SilentSpan& span);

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

// The spans kept beside the data file `dataFile` (folder/<name>.txt: folder/<name>.silent), wherever
// it is; none when there is no such regular file (or it is over 1 MiB).
std::vector<SilentSpan> LoadSilentSpansBeside(const std::filesystem::path& dataFile);

// Whether the measures leave a span's samples out: a silent plate's or damaged ones hold the
// plate's last values; another device's or a second stream's are readings all the same.
bool LeavesOutSamples(const SilentSpan& span);

// The spans of `spans` that leave samples out, of the samples [from, to), at 50 a second, joined
// with "; ": "left plate silent 12.00 s – 18.40 s (320 samples)"; empty when none does.
std::string LeftOutText(const std::vector<SilentSpan>& spans, std::size_t from = 0, std::size_t to = SIZE_MAX);
// The samples of [from, to) that `spans` leave out of the left (right) foot's measures.
std::size_t LeftOutSamples(const std::vector<SilentSpan>& spans, bool right, std::size_t from = 0, std::size_t to = SIZE_MAX);

}  // namespace footstation
