#pragma once
// footctl record --video: the video half of a recording, made as the application makes it (the
// video capture with the test-pattern camera, the MP4 writer, the recording channels and names).

#include <optional>
#include <string>

#include "footctl/command.h"
#include "footctl/live_measurement.h"

namespace footctl {

struct VideoOptions {
    bool enabled = false;  // --video
    int width = 900;       // --camera-size WxH: the size asked of the camera, pixels
    int height = 460;
};

// Reads --video, --camera and --camera-size; an error text when they are wrong.
std::optional<std::string> ReadVideoOptions(const Options& options, VideoOptions& video);

// Records video and data together for `duration` seconds (or until a stop signal), prints the
// video's and the data file's paths on standard output and returns the exit status: 0 when both
// were written at their own paths, 1 otherwise.
int RecordWithVideo(LiveMeasurement& live, double duration, const VideoOptions& video);

}  // namespace footctl
