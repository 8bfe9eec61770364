#include "storage/silent_spans.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/log.h"
#include "platform/file_fetch.h"
#include "platform/folders.h"
#include "storage/new_file.h"
#include "storage/storage_layout.h"

namespace footstation {

namespace {

constexpr std::uintmax_t kMaxFileBytes = 1u << 20;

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

std::string WriteSilentSpansText(const std::vector<SilentSpan>& spans) {
    std::string text;
    for (const SilentSpan& s : spans)
        text += (s.right ? "right " : "left ") + std::to_string(s.first) + " " + std::to_string(s.end) + "\n";
    return text;
}

std::vector<SilentSpan> ReadSilentSpansText(std::string_view text) {
    std::vector<SilentSpan> spans;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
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
        if (!ReadNumber(line, s.first) || !ReadNumber(line, s.end) || !line.empty() || s.end <= s.first) continue;
        spans.push_back(s);
    }
    return spans;
}

bool SaveSilentSpans(std::string_view baseName, const std::vector<SilentSpan>& spans, std::string* error) {
    if (spans.empty()) return true;
    const std::filesystem::path path = SilentSpansPath(baseName);
    if (path.empty()) {
        if (error) *error = "no data root for " + std::string(baseName) + std::string(kSilentSpansExtension);
        return false;
    }
    const NewFileResult result = CreateNewFile(path, WriteSilentSpansText(spans));
    if (!result.ok() && error) *error = result.error;
    return result.ok();
}

std::vector<SilentSpan> LoadSilentSpans(std::string_view baseName) {
    const std::filesystem::path path = SilentSpansPath(baseName);
    if (path.empty()) return {};
    // A regular file only, opened without blocking (a pipe swapped in after a check blocked the
    // review), and small.
    const FetchedText text = ReadWholeFile(path, kMaxFileBytes);
    if (text.missing) return {};
    if (!text.error.empty()) {
        Log::Error("silent spans: " + text.error);
        return {};
    }
    return ReadSilentSpansText(text.text);
}

}  // namespace footstation
