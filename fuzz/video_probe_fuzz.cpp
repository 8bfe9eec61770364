// A file named .mp4 in the video folder may be anything: a recording cut off by a crash, a
// damaged disk's blocks, a file someone put there. The station's own probing code must take it:
// recovery's test for a video without frames, and the reader footctl inspect and the review's
// report open recordings with. Neither may crash, hang or read out of bounds, and a file the
// reader cannot read says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/log.h"
#include "media/ffmpeg_log.h"
#include "media/mp4_reader.h"
#include "storage/journal_recovery.h"

namespace {

const std::filesystem::path& File() {
    static const std::filesystem::path file = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "video-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        footstation::Log::ClearSinks();
        footstation::RouteFfmpegLog();  // FFmpeg's complaints about the input into the (silent) log
        return std::filesystem::path(pattern) / "recording.mp4";
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& file = File();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // An empty file surely holds no frame; anything else is judged by its boxes.
    if (footstation::VideoMayHoldFrames(file) && size == 0) std::abort();
    std::string error;
    const std::optional<footstation::VideoFileInfo> info = footstation::ReadVideoFileInfo(file.string(), error);
    if (!info && error.empty()) std::abort();
    if (info && (info->frames < 0 || info->keyFrames > info->frames ||
                 info->frameTimes.size() > static_cast<std::size_t>(info->frames)))
        std::abort();
    return 0;
}
