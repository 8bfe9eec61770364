#pragma once
// A test recording's video, made with the station's own MP4 writer (H.264 in a fragmented MP4,
// a key frame every 3 s, no B-frames: as the capture writes it) from the test-pattern camera's
// picture, so that the fixtures need no ffmpeg program (a Windows build under Wine cannot start
// the Linux one).

#include <filesystem>
#include <string>
#include <thread>

#include "media/mp4_writer.h"
#include "platform/folders.h"
#include "sim/test_pattern_camera.h"
#include "support/run_command.h"

namespace footstation::test {

// Writes `seconds` of the test pattern, 320 × 240 at 30 frames a second, to `path`. Exit code 0
// and nothing said when it was written; else 1 and the writer's error.
inline CommandResult MakeStationVideo(const std::filesystem::path& path, int seconds) {
    constexpr int kWidth = 320, kHeight = 240, kRate = 30;
    VideoWriterSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.frameRate = static_cast<float>(kRate);
    Mp4Writer writer(settings, PathToUtf8(path));
    for (int i = 0; i < seconds * kRate && !writer.Error(); ++i) {
        auto image = VideoImage::Make(kWidth, kHeight, PixelFormat::Bgra);
        PaintTestPattern(*image, static_cast<std::uint64_t>(i) + 1, 0);
        // The writer's queue is bounded and drops a frame that finds it full: each frame waits
        // for room, which the encoder thread makes.
        while (!writer.CommitFrame(image, static_cast<std::int64_t>(i) * 1'000'000'000 / kRate) && !writer.Error())
            std::this_thread::yield();
    }
    const VideoFinish finish = writer.FinishAndWait();
    if (finish.ok()) return {0, ""};
    return {1, std::string("the MP4 writer failed (") + VideoErrorKindName(finish.error->kind) + "): " + finish.error->message};
}

}  // namespace footstation::test
