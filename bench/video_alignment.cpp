// Checks a recording made with the test-pattern camera: for every frame of its video, the sample
// the review shows at that frame's time (by proportion: round(last index × t / duration)) against
// the sample taken when the frame was filmed (its time-code strip: the samples taken by then).
//
//   build/bench/video_alignment VIDEO DATAFILE
//
// Prints the frames, the samples, the worst and the 99th-percentile error in samples and in
// milliseconds (a sample is one fixed step, 20 ms). Exit status 1 when the files cannot be read.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "media/mp4_reader.h"
#include "platform/folders.h"
#include "sim/time_code.h"
#include "storage/data_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: video_alignment VIDEO DATAFILE\n");
        return 2;
    }
    const std::string video = argv[1];
    footstation::RecordingRead read;
    try {
        read = footstation::ReadDataFile(footstation::PathFromUtf8(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "video_alignment: %s: %s\n", argv[2], e.what());
        return 1;
    }
    if (!read.zuoList || read.zuoList->empty()) {
        std::fprintf(stderr, "video_alignment: %s holds no samples\n", argv[2]);
        return 1;
    }
    std::string error;
    const auto info = footstation::ReadVideoFileInfo(video, error);
    if (!info) {
        std::fprintf(stderr, "video_alignment: %s\n", error.c_str());
        return 1;
    }
    const double lastIndex = static_cast<double>(read.zuoList->size()) - 1.0;
    std::vector<double> errors;
    double firstCode = -1, lastCode = -1;
    double worstAt = 0;        // seconds into the video
    double signedWorst = 0;    // + the review runs ahead of the filming, − behind
    const bool ok = footstation::DecodeVideoFile(video, [&](const footstation::DecodedFrame& f) {
        const double shown = std::clamp(std::round(lastIndex * f.timeSeconds / info->durationSeconds), 0.0, lastIndex);
        // The frame was filmed after sample `taken − 1` and before sample `taken`.
        const double taken = footstation::TimeCode::Read(f.luma, f.lumaStride, f.width, f.height);
        if (firstCode < 0) firstCode = taken;
        lastCode = taken;
        const double off = shown < taken - 1.0 ? shown - (taken - 1.0) : shown > taken ? shown - taken : 0.0;
        if (std::abs(off) > std::abs(signedWorst)) {
            signedWorst = off;
            worstAt = f.timeSeconds;
        }
        errors.push_back(std::abs(off));
    }, error);
    if (!ok) {
        std::fprintf(stderr, "video_alignment: %s\n", error.c_str());
        return 1;
    }
    std::vector<double> sorted = errors;
    std::sort(sorted.begin(), sorted.end());
    const double worst = sorted.empty() ? 0 : sorted.back();
    const double p99 = sorted.empty() ? 0 : sorted[static_cast<std::size_t>(0.99 * static_cast<double>(sorted.size() - 1))];
    std::printf("frames %zu over %.2f s, samples %zu (time codes %.0f to %.0f)\n", errors.size(), info->durationSeconds,
                read.zuoList->size(), firstCode, lastCode);
    const auto within = [&](double limit) {
        return std::count_if(errors.begin(), errors.end(), [&](double e) { return e <= limit; });
    };
    std::printf("alignment error: worst %.0f samples (%.0f ms; %+.0f at %.2f s), 99th percentile %.0f samples (%.0f ms)\n",
                worst, worst * 20.0, signedWorst, worstAt, p99, p99 * 20.0);
    std::printf("frames within 0 / 1 / 2 samples: %td / %td / %td\n", within(0), within(1), within(2));
    return 0;
}
