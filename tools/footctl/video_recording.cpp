/*
 * Checks the video options, then drives a video capture and the plate recording together on the
 * live measurement's frame loop. Nothing advances by itself in RecordWithVideo(): each phase, from
 * start-up to the finished file, is a RunUntil() that ticks the loop until the capture reports the
 * state waited for. A stop signal cuts the earlier phases short, but not the last one, which has
 * to finish the files. Without FOOTSTATION_HAVE_MEDIA a stand-alone RecordWithVideo() only reports
 * that there is no video.
 */
#include "footctl/video_recording.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/stop_signals.h"
#include "recordings/my_capture.h"
#include "recordings/utility.h"

#ifdef FOOTSTATION_HAVE_MEDIA
#include "media/mp4_writer.h"
#include "sim/test_pattern_camera.h"
#endif

namespace footctl {

// The enabled flag is set first because both other options are refused without it. After an error
// in the size, width and height keep the values they had.
std::optional<std::string> ReadVideoOptions(const Options& options, VideoOptions& video) {
    video.enabled = options.Has("video");
    if (const auto camera = options.Value("camera")) {
        if (*camera != "test-pattern") return "footctl has no camera but the test pattern: --camera test-pattern";
        if (!video.enabled) return "--camera needs --video";
    }
    if (const auto size = options.Value("camera-size")) {
        if (!video.enabled) return "--camera-size needs --video";
        int w = 0, h = 0;
        char rest = 0;
        // The trailing %c catches anything after the height, so exactly two conversions means a
        // well-formed size: "900x460" gives 2, "900x460px" gives 3 and "900" gives 1.
        if (std::sscanf(size->c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w < 2 || h < 2 || w > 8192 || h > 8192)
            return "--camera-size takes WIDTHxHEIGHT in pixels (2 to 8192 each), not \"" + *size + "\"";
        video.width = w;
        video.height = h;
    }
    return std::nullopt;
}

#ifdef FOOTSTATION_HAVE_MEDIA

namespace {

// Runs frames as the screen would (about 60 a second) until `done`, or a stop signal unless
// `ignoreStop`.
template <class F>
void RunUntil(footstation::FrameLoop& loop, F&& done, bool ignoreStop = false) {
    // The condition is tested before the first sleep, so one that already holds costs no frame.
    // The return does not say whether the condition or a stop signal ended the loop; callers that
    // care must ask StopRequested().
    while (!done() && (ignoreStop || !footstation::StopRequested())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        loop.Tick();
    }
}

}  // namespace

// The webcam and the recorder are declared before the capture that points to them, so they are
// destroyed after it. The capture is a local object on a loop that outlives this call, so each
// return after loop.Add() must remove it first.
int RecordWithVideo(LiveMeasurement& live, double duration, const VideoOptions& video) {
    footstation::FrameLoop& loop = live.loop;
    footstation::TestPatternWebcam webcam;
    footstation::Mp4VideoRecorder media;
    webcam.session = &live.session;  // the frames carry the samples taken
    footstation::MyCapture capture;
    capture.session = &live.session;
    capture.webcam = &webcam;
    capture.mediaRecorder = &media;
    capture.webCamWidth = video.width;
    capture.webCamHeigh = video.height;
    loop.Add(capture);
    RunUntil(loop, [&] { return capture.state == footstation::MyCaptureState::Idle; });
    // A stop signal during start-up ends the wait above early; leaving here means no recording has
    // been started.
    if (footstation::StopRequested()) {
        loop.Remove(capture);
        return 1;
    }

    capture.StartRecording();
    // The outcome of StartRecording() is read from the state straight away: anything but Starting
    // counts as a failure, with the reason in lastError.
    if (capture.state != footstation::MyCaptureState::Starting) {
        std::fprintf(stderr, "footctl record: %s\n", capture.lastError.c_str());
        loop.Remove(capture);
        return 1;
    }
    std::fprintf(stderr, "recording plates on ports %d (left) and %d (right) and the test pattern (%d x %d) for %g s as %s\n",
                 live.left.BoundPort(), live.right.BoundPort(), video.width, video.height, duration,
                 live.session.baseName.c_str());
    RunUntil(loop, [&] { return capture.isJilu; });
    std::fprintf(stderr, "video recording started\n");
    std::fflush(stderr);
    // The clock is read only after isJilu is set, so the duration does not include the time the
    // video took to start. With a start of 3.2 and a duration of 10, recording ends at the first
    // frame where the clock shows 13.2 or more. After a stop signal this wait returns at once and
    // the normal stop follows.
    const double start = loop.RealtimeSinceStartup();
    RunUntil(loop, [&] { return loop.RealtimeSinceStartup() - start >= duration; });

    const auto stopAt = std::chrono::steady_clock::now();
    capture.StopRecording();
    // The last frame is announced at the stop: the samples up to here are the recording's.
    const std::size_t samples = live.ui.zuojiaoWeighingScaleList.size();
    // Runs on after an interruption too: the finish must complete for the data file.
    RunUntil(loop, [&] { return capture.state == footstation::MyCaptureState::Idle; }, true);
    // Comes before the time is taken and before the data file's path and state are read below, so
    // the milliseconds reported cover the data file as well as the video.
    live.WaitForDataFile();
    const double finishMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stopAt).count();

    const footstation::WeighingScaleCaptureUI& ui = live.ui;
    std::fprintf(stderr, "%llu video frames (%llu dropped), %zu samples per foot; the video was complete %.0f ms after the stop\n",
                 static_cast<unsigned long long>(capture.recorder->FramesCommitted()),
                 static_cast<unsigned long long>(capture.recorder->FramesDropped()),
                 samples, finishMs);
    // Only the paths go to standard output, video first, so a script can read them apart from the
    // messages on standard error. A path that is known is printed even when the status ends up as
    // 1.
    if (!capture.lastVideoPath.empty()) std::printf("%s\n", capture.lastVideoPath.c_str());
    if (!ui.lastDataFilePath.empty()) std::printf("%s\n", ui.lastDataFilePath.c_str());
    std::fflush(stdout);
    int status = 0;
    // The video and the data are judged separately: either failure makes the status 1, and both
    // messages appear when both fail.
    if (!capture.lastError.empty()) {
        std::fprintf(stderr, "footctl record: %s\n", capture.lastError.c_str());
        status = 1;
    }
    if (ui.recorderState != footstation::RecorderState::Saved) {
        std::fprintf(stderr, "footctl record: %s\n", ui.lastError.c_str());
        status = 1;
    }
    loop.Remove(capture);
    return status;
}

#else

// Keeps the same signature so that callers build either way; live is left untouched.
int RecordWithVideo(LiveMeasurement&, double, const VideoOptions&) {
    std::fprintf(stderr, "footctl record: this build has no video (it was made without FFmpeg)\n");
    return 1;
}

#endif

}  // namespace footctl
