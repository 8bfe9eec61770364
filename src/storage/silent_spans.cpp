/*
 * Keeps the marked stretches of a recording, by plate and sample range, as a small text file
 * beside its data, and turns them into words and counts. SaveSilentSpans formats the list with
 * WriteSilentSpansText and creates the file; both loaders go through LoadSpansFile to
 * ReadSilentSpansText. Ranges are half-open: first belongs to the span, end does not. LeftOutText
 * and LeftOutSamples clip the spans to a requested range and use just the kinds LeavesOutSamples
 * accepts.
 */
#include "storage/silent_spans.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/log.h"
#include "platform/file_fetch.h"
#include "core/number_format.h"
#include "platform/folders.h"
#include "storage/new_file.h"
#include "storage/storage_layout.h"

namespace footstation {

namespace {

constexpr std::uintmax_t kMaxFileBytes = 1u << 20;
// Turns sample indexes into seconds: sample 100 stands at 2 s.
constexpr double kSamplesPerSecond = 50.0;

// Skips spaces, then takes an unsigned number off the front of rest. A sign, a missing digit or a
// value beyond 32 bits gives false.
bool ReadNumber(std::string_view& rest, std::uint32_t& value) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (ec != std::errc() || end == rest.data()) return false;
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
    return true;
}

}  // namespace

std::filesystem::path SilentSpansPath(std::string_view baseName) {
    const std::filesystem::path folder = StorageLayout::DataFolder();
    if (folder.empty()) return {};
    return folder / PathFromUtf8(std::string(baseName) + std::string(kSilentSpansExtension));
}

namespace {
// Indexed by the numeric value of SilentSpan::Kind, in writing and in reading, so reordering
// either would change the meaning of saved files. The empty first word is neither written nor
// accepted: a silent span has no word.
constexpr std::string_view kKindWords[] = {"", "damaged", "device", "streams"};

// Allows up to 64 digits, dots, colons and spaces; the space is needed because a device span holds
// two addresses.
bool IsAddressText(std::string_view text) {
    if (text.empty() || text.size() > 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == ' ' || c == ':')) return false;
    return true;
}
}  // namespace

std::string DescribeSpan(const SilentSpan& s) {
    const std::string plate = s.right ? "right plate" : "left plate";
    switch (s.kind) {
        case SilentSpan::Kind::Silent: return plate + " silent";
        case SilentSpan::Kind::Damaged: return plate + ": journal damaged";
        case SilentSpan::Kind::Device: {
            // For this kind the text before the first space is the expected address and the rest
            // is the one that fed the plate. Without a space there is no pair to name.
            const std::size_t space = s.addresses.find(' ');
            if (space == std::string::npos) return plate + ": another device";
            return plate + " fed by " + s.addresses.substr(space + 1) + ", not " + s.addresses.substr(0, space);
        }
        case SilentSpan::Kind::Streams: return plate + ": two streams from " + s.addresses;
    }
    return plate;
}

std::string WriteSilentSpansText(const std::vector<SilentSpan>& spans) {
    std::string text;
    for (const SilentSpan& s : spans) {
        text += (s.right ? "right " : "left ") + std::to_string(s.first) + " " + std::to_string(s.end);
        // A silent span ends after its numbers, as in "left 100 250"; other kinds add their word
        // and, if present, the addresses.
        if (s.kind != SilentSpan::Kind::Silent) {
            text += " ";
            text += kKindWords[static_cast<int>(s.kind)];
            if (!s.addresses.empty()) text += " " + s.addresses;
        }
        text += "\n";
    }
    return text;
}

// Each line stands alone: one that does not parse is dropped and the others are still returned.
std::vector<SilentSpan> ReadSilentSpansText(std::string_view text) {
    std::vector<SilentSpan> spans;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // A last line without a newline is taken whole, and emptying text then ends the loop.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        SilentSpan s;
        if (line.starts_with("left ")) {
            line.remove_prefix(5);
        } else if (line.starts_with("right ")) {
            s.right = true;
            line.remove_prefix(6);
        } else {
            continue;
        }
        // Also drops empty and reversed ranges, so the spans returned hold at least one sample.
        if (!ReadNumber(line, s.first) || !ReadNumber(line, s.end) || s.end <= s.first) continue;
        if (!line.empty()) {
            // Refuses a number that runs straight into other characters, such as "250x".
            if (line.front() != ' ') continue;
            line.remove_prefix(1);
            const std::string_view word = line.substr(0, line.find(' '));
            line.remove_prefix(word.size());
            bool known = false;
            for (int k = 1; k < 4; ++k)
                if (word == kKindWords[k]) {
                    s.kind = static_cast<SilentSpan::Kind>(k);
                    known = true;
                }
            // An unknown word drops the line; keeping it would turn it into a silent span, the
            // default kind, and count its samples as left out.
            if (!known) continue;
            if (!line.empty()) {
                line.remove_prefix(1);
                if (!IsAddressText(line)) continue;
                s.addresses = std::string(line);
            }
        }
        spans.push_back(s);
    }
    return spans;
}

bool SaveSilentSpans(std::string_view baseName, const std::vector<SilentSpan>& spans, std::string* error) {
    // Without spans no file is made, which is why LoadSpansFile treats a missing file as an
    // ordinary empty list.
    if (spans.empty()) return true;
    const std::filesystem::path path = SilentSpansPath(baseName);
    if (path.empty()) {
        if (error) *error = "no data root for " + std::string(baseName) + std::string(kSilentSpansExtension);
        return false;
    }
    // CreateNewFile never replaces, so a second save under the same base name fails and the first
    // file stays.
    const NewFileResult result = CreateNewFile(path, WriteSilentSpansText(spans));
    if (!result.ok() && error) *error = result.error;
    return result.ok();
}

namespace {
std::vector<SilentSpan> LoadSpansFile(const std::filesystem::path& path) {
    if (path.empty()) return {};
    // A regular file only, opened without blocking (a pipe swapped in after a check blocked the
    // review), and small.
    const FetchedText text = ReadWholeFile(path, kMaxFileBytes);
    if (text.missing) return {};
    // The caller gets an empty list here as well; only the log tells an unreadable file from a
    // missing one.
    if (!text.error.empty()) {
        Log::Error("silent spans: " + text.error);
        return {};
    }
    return ReadSilentSpansText(text.text);
}
}  // namespace

std::vector<SilentSpan> LoadSilentSpans(std::string_view baseName) { return LoadSpansFile(SilentSpansPath(baseName)); }

std::vector<SilentSpan> LoadSilentSpansBeside(const std::filesystem::path& dataFile) {
    if (dataFile.empty()) return {};
    std::string name = PathToUtf8(dataFile.filename());
    // The spans file shares the base name, so the data extension is cut before the other is added;
    // a name without it is used whole.
    if (name.ends_with(StorageLayout::kDataFileExtension)) name.resize(name.size() - StorageLayout::kDataFileExtension.size());
    return LoadSpansFile(dataFile.parent_path() / PathFromUtf8(name + std::string(kSilentSpansExtension)));
}

// Device and stream spans are notes about where samples came from; they do not reduce the count of
// usable ones.
bool LeavesOutSamples(const SilentSpan& span) {
    return span.kind == SilentSpan::Kind::Silent || span.kind == SilentSpan::Kind::Damaged;
}

namespace {
// The samples of `span` within [from, to): [first, end), empty when none.
std::pair<std::size_t, std::size_t> Within(const SilentSpan& span, std::size_t from, std::size_t to) {
    // Span 100–250 within 200–400 gives 200–250. Span 100–150 would give 200–150, so end is raised
    // to first and the result is empty.
    const std::size_t first = std::max<std::size_t>(span.first, from), end = std::min<std::size_t>(span.end, to);
    return {first, std::max(first, end)};
}
}  // namespace

std::string LeftOutText(const std::vector<SilentSpan>& spans, std::size_t from, std::size_t to) {
    std::string text;
    for (const SilentSpan& s : spans) {
        const auto [first, end] = Within(s, from, to);
        if (!LeavesOutSamples(s) || first == end) continue;
        if (!text.empty()) text += "; ";
        // Times count from the start of the recording, not from `from`: samples 100 to 250 read as
        // 2 s to 5 s, 150 samples.
        text += DescribeSpan(s) + " " + FormatF2(static_cast<double>(first) / kSamplesPerSecond) + " s – " +
                FormatF2(static_cast<double>(end) / kSamplesPerSecond) + " s (" + std::to_string(end - first) + " samples)";
    }
    return text;
}

std::size_t LeftOutSamples(const std::vector<SilentSpan>& spans, bool right, std::size_t from, std::size_t to) {
    // Spans may overlap: count each sample once.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (const SilentSpan& s : spans)
        if (LeavesOutSamples(s) && s.right == right) runs.push_back(Within(s, from, to));
    // The sweep below needs the runs ordered by start, so that one running maximum is enough to
    // find overlaps.
    std::sort(runs.begin(), runs.end());
    std::size_t count = 0, reached = 0;
    for (const auto& [first, end] : runs) {
        // Counts only what lies past the samples already covered: runs 0–100 and 50–120 add 100
        // and then 20, and a run inside an earlier one adds nothing.
        const std::size_t begin = std::max(first, reached);
        if (end > begin) count += end - begin;
        reached = std::max(reached, end);
    }
    return count;
}

}  // namespace footstation
