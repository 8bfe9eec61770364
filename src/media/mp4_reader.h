#pragma once
// Reading a recording's MP4 back: what it holds (codec, size, frames, duration, each frame's
// time, its layout of fragments) and its decoded pictures. For footctl inspect, the tests and
// the benchmarks.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace footstation {

struct VideoFileInfo {
    std::string codec;                // "h264"
    std::string pixelFormat;          // "yuv420p"
    int width = 0, height = 0;        // pixels
    std::int64_t frames = 0;          // video packets, one per frame
    int keyFrames = 0;
    double durationSeconds = 0.0;     // from the first frame's time to the end of the last frame
    std::vector<double> frameTimes;   // seconds from the first frame, in file order
    int fragments = 0;                // "moof" boxes; 0 for a plain MP4
    bool indexFirst = false;          // the "moov" box comes before the first fragment
};

// Reads the file's packets (no decoding). Empty with `error` set when it is not a readable video.
std::optional<VideoFileInfo> ReadVideoFileInfo(const std::string& path, std::string& error);

struct DecodedFrame {
    double timeSeconds;        // from the first frame
    int width, height;
    const std::uint8_t* luma;  // 8-bit luma plane
    int lumaStride;
};

// Decodes every frame in order and hands each to `onFrame`. False with `error` set when the file
// cannot be read or a frame fails to decode.
bool DecodeVideoFile(const std::string& path, const std::function<void(const DecodedFrame&)>& onFrame,
                     std::string& error);

}  // namespace footstation
