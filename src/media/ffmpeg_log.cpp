/*
 * Registers a process-wide FFmpeg log callback that keeps errors and worse, strips the line ends
 * and passes each remaining message to the station's log as a warning.
 */
#include "media/ffmpeg_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "core/log.h"

namespace footstation {
namespace {

void Forward(void* avcl, int level, const char* format, va_list args) {
    // FFmpeg's level numbers grow with verbosity, so fatal and panic messages pass too.
    if (level > AV_LOG_ERROR) return;
    char line[1024];
    int prefix = 1;
    av_log_format_line2(avcl, level, format, args, line, sizeof line, &prefix);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty()) Log::Warning("ffmpeg: " + text);
}

}  // namespace

void RouteFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(&Forward); });
}

}  // namespace footstation
