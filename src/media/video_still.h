#pragma once
// One picture of a video, decoded on request: the review's paused picture. The picture at a time
// is the last frame whose time is not after it (the frame a player shows at that moment), in
// RGBA. A request a little after the last one decodes on from there; any other seeks to the key
// frame before it. Not thread-safe: one reader serves one thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace footstation {

struct StillPicture {
    int width = 0, height = 0;      // pixels
    std::vector<std::uint8_t> rgba;  // width × height × 4 bytes, rows packed
    double timeSeconds = 0.0;        // the frame's time, from the first frame
};

class VideoStillReader {
public:
    VideoStillReader();
    ~VideoStillReader();
    VideoStillReader(const VideoStillReader&) = delete;
    VideoStillReader& operator=(const VideoStillReader&) = delete;

    // Opens `path` (UTF-8); false with `error` set when it holds no decodable video.
    bool Open(const std::string& path, std::string& error);
    // The picture shown at `seconds` from the first frame (before the first: the first; after the
    // last: the last). Empty with `error` set when the video cannot be decoded there.
    std::optional<StillPicture> PictureAt(double seconds, std::string& error);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace footstation
