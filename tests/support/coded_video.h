// A video whose every frame tells its number: the test pattern with the frame's index in its
// time-code strip, written by the station's own MP4 writer and decoded back by its reader for
// each frame's time. Review and media tests ask which frame stands at a time and read the number
// off what was shown.

#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "media/mp4_reader.h"
#include "media/mp4_writer.h"
#include "platform/webcam.h"
#include "sim/test_pattern_camera.h"
#include "sim/time_code.h"
#include "support/test_support.h"

namespace footstation::test {

class CodedVideo {
public:
    static constexpr int kWidth = 320, kHeight = 240;
    static constexpr double kFrameRate = 30.0;

    // Writes `seconds` of numbered frames to `path` (30 a second, 320 × 240, fragmented as the
    // station's capture writes) and reads their times back; false with `error` set on a failure.
    bool Write(const std::string& path, int seconds, std::string& error) {
        VideoWriterSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        Mp4Writer writer(settings, path);
        const int frames = static_cast<int>(seconds * kFrameRate);
        for (int i = 0; i < frames; ++i) {
            if (!WaitFor([&] { return writer.Error() || writer.FramesCommitted() - writer.FramesEncoded() < 20; })) break;
            auto image = VideoImage::Make(kWidth, kHeight, PixelFormat::Bgra);
            image->sequence = static_cast<std::uint64_t>(i) + 1;
            PaintTestPattern(*image, image->sequence, static_cast<std::uint32_t>(i));
            writer.CommitFrame(std::move(image), static_cast<std::int64_t>(std::llround(i * 1e9 / kFrameRate)));
        }
        if (!writer.FinishAndWait().ok()) {
            error = "the numbered video could not be written";
            return false;
        }
        times_.clear();
        bool numbered = true;
        const bool read = DecodeVideoFile(
            path,
            [&](const DecodedFrame& f) {
                numbered = numbered && TimeCode::Read(f.luma, f.lumaStride, f.width, f.height) == times_.size();
                times_.push_back(f.timeSeconds);
            },
            error);
        if (read && !numbered) error = "the numbered video's frames do not read back as their numbers";
        if (read && numbered && static_cast<int>(times_.size()) != frames) error = "frames went missing";
        return read && numbered && static_cast<int>(times_.size()) == frames;
    }

    int Frames() const { return static_cast<int>(times_.size()); }
    // The frame shown at `ms` into the video: the last whose time is not after it.
    int FrameAt(double ms) const {
        int shown = 0;
        for (int i = 0; i < Frames(); ++i)
            if (times_[static_cast<std::size_t>(i)] * 1000.0 <= ms + 0.5) shown = i;
        return shown;
    }

private:
    std::vector<double> times_;
};

}  // namespace footstation::test
