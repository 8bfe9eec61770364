#pragma once
// What footctl inspect says about a recording's video: found beside the data file (the data
// folder's sibling "video" folder, else the station's video folder), read with libavformat.

#include <optional>
#include <string>

namespace footctl {

struct VideoReport {
    std::string path;  // UTF-8
    std::string error;  // set when the file is there but cannot be read
    std::string codec;
    int width = 0, height = 0;
    long long frames = 0;
    double durationSeconds = 0.0;
};

// The video of the recording whose data file is `dataFile` (recording_<time>.mp4.txt); none when
// no video of that name is found, or this build reads no video.
std::optional<VideoReport> FindVideoReport(const std::string& dataFile);

// The lines "video" (its path), "duration" (seconds, two decimals), "frames", "size" (W x H) and
// "codec", in the layout of the data file's report.
std::string VideoReportText(const VideoReport& report);
// {"path":…,"durationSeconds":…,"frames":…,"width":…,"height":…,"codec":…} or with "error".
std::string VideoReportJson(const VideoReport& report);

}  // namespace footctl
