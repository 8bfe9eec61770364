/*
 * Turns a recording's base name and data file into the texts of its list line. Nothing is parsed
 * in full: the time comes from fixed places in the name, the length from counting braces.
 */
#include "recordings/recording_row.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

#include "storage/storage_layout.h"

namespace footstation {

std::string RecordingTimeText(std::string_view baseName) {
    constexpr std::string_view prefix = "recording_";
    if (!baseName.starts_with(prefix)) return {};
    const std::string_view t = baseName.substr(prefix.size());
    // yyyy_MM_dd_HH_mm_ss: digits at fixed places, "_" between them.
    constexpr std::string_view pattern = "dddd_dd_dd_dd_dd_dd";
    // Only the first 19 characters must fit; milliseconds or an extension after them are ignored.
    if (t.size() < pattern.size()) return {};
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool digit = t[i] >= '0' && t[i] <= '9';
        if (pattern[i] == 'd' ? !digit : t[i] != '_') return {};
    }
    std::string text(t.substr(0, 19));
    text[4] = text[7] = '-';
    text[10] = ' ';
    text[13] = text[16] = ':';
    return text;
}

std::string RecordingKindText(bool animatedJpgFolder) { return animatedJpgFolder ? "3D images" : "video"; }

std::optional<std::size_t> DataFileSampleCount(std::string_view baseName) {
    const std::filesystem::path path = StorageLayout::DataFilePath(baseName);
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<char> buffer(1 << 16);
    // Counting in blocks of 64 KiB keeps memory use level for long recordings. With 100 samples a
    // foot there are 1 + 100 + 100 = 201 braces, and (201 - 1) / 2 gives 100.
    std::size_t braces = 0;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto n = static_cast<std::size_t>(in.gcount());
        braces += static_cast<std::size_t>(std::count(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n), '{'));
    }
    // The outer object, then one per sample of each of the two equally long lists.
    return braces == 0 ? 0 : (braces - 1) / 2;
}

std::string DurationText(std::size_t samples) {
    // Adding half of 50 rounds to the nearest second: 24 samples give 0, 25 give 1. 186250 samples
    // are 3725 s, shown as "1:02:05".
    const std::size_t seconds = (samples + 25) / 50;
    const auto two = [](std::size_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    if (seconds >= 3600) return std::to_string(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
    return std::to_string(seconds / 60) + ":" + two(seconds % 60);
}

}  // namespace footstation
