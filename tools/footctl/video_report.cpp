/*
 * Finds the video belonging to a data file by its name and place, reads its figures, and writes
 * them as text or JSON. FindVideoReport() has three outcomes: none, a report with figures, or a
 * report holding just the path and an error. Both writers test the error first and then leave the
 * figures out, since those would still be at their defaults.
 */
#include "footctl/video_report.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "footctl/recording_report.h"
#include "platform/folders.h"
#include "storage/storage_layout.h"

#ifdef FOOTSTATION_HAVE_MEDIA
#include "media/mp4_reader.h"
#endif

namespace footctl {

std::optional<VideoReport> FindVideoReport(const std::string& dataFile) {
#ifdef FOOTSTATION_HAVE_MEDIA
    const std::filesystem::path data = footstation::PathFromUtf8(dataFile);
    std::string base = footstation::PathToUtf8(data.filename());
    const std::string ext(footstation::StorageLayout::kDataFileExtension);
    // The size test also refuses a name that is nothing but the extension, and keeps the
    // subtraction from wrapping.
    if (base.size() <= ext.size() || base.compare(base.size() - ext.size(), ext.size(), ext) != 0) return std::nullopt;
    base.resize(base.size() - ext.size());
    std::error_code ec;
    // The path is made absolute first because a bare file name has no parent to climb to. For
    // /d/data/x.mp4.txt the two parent steps lead to /d, and the video looked for is x.mp4 in the
    // video folder there.
    std::filesystem::path video =
        std::filesystem::absolute(data, ec).parent_path().parent_path() / std::string(footstation::StorageLayout::kVideoFolderName) /
        footstation::PathFromUtf8(base);
    // The station's own video folder is tried only when the sibling folder has no such file.
    if (!std::filesystem::is_regular_file(video, ec)) video = footstation::StorageLayout::VideoFilePath(base);
    if (video.empty() || !std::filesystem::is_regular_file(video, ec)) return std::nullopt;
    VideoReport report;
    report.path = footstation::PathToUtf8(video);
    std::string error;
    if (const auto info = footstation::ReadVideoFileInfo(report.path, error)) {
        report.codec = info->codec;
        report.width = info->width;
        report.height = info->height;
        report.frames = info->frames;
        report.durationSeconds = info->durationSeconds;
    } else {
        // An unreadable video is still reported, so that the user learns it exists and why it
        // could not be read.
        report.error = error;
    }
    return report;
#else
    (void)dataFile;
    return std::nullopt;
#endif
}

std::string VideoReportText(const VideoReport& r) {
    std::string text = "  video       " + r.path + "\n";
    if (!r.error.empty()) return text + "  video error " + r.error + "\n";
    char lines[256];
    // The path stays outside this fixed buffer because it can be of any length; snprintf would cut
    // off whatever did not fit.
    std::snprintf(lines, sizeof lines, "  duration    %.2f s\n  frames      %lld\n  size        %d x %d\n  codec       %s\n",
                  r.durationSeconds, r.frames, r.width, r.height, r.codec.c_str());
    return text + lines;
}

// With an error the object has just two members, path and error, so a consumer should look for
// "error" before reading figures.
std::string VideoReportJson(const VideoReport& r) {
    std::string json = "{\"path\":" + JsonString(r.path);
    if (!r.error.empty()) return json + ",\"error\":" + JsonString(r.error) + "}";
    json += ",\"durationSeconds\":" + JsonNumber(r.durationSeconds);
    json += ",\"frames\":" + std::to_string(r.frames);
    json += ",\"width\":" + std::to_string(r.width) + ",\"height\":" + std::to_string(r.height);
    json += ",\"codec\":" + JsonString(r.codec) + "}";
    return json;
}

}  // namespace footctl
