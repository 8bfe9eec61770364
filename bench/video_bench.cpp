// The video writer's costs at the station's recording size (900 × 460, 30 fps, 5 909 760 bit/s,
// a key frame every 3 s):
//   BM_HandOverOneFrame     what the frame loop pays to hand one webcam image to the writer
//                           (the webcam input's end-of-frame step: the newest image, the commit)
//   BM_EncodeAgainstFfmpeg  CPU per encoded frame, ours against the ffmpeg command line encoding
//                           the same raw frames with the same encoder settings, in the same run
//   BM_FinishAfterStop      how long after the stop the file is complete, fed at 30 fps before
//
//   ninja -C build -j6 video_bench && build/bench/video_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/frame_loop.h"
#include "media/mp4_writer.h"
#include "sim/test_pattern_camera.h"

namespace {

constexpr int kWidth = 900, kHeight = 460;
constexpr int kFrames = 300;  // 10 s of video
constexpr std::int64_t kFrameNs = 33333333;

footstation::VideoWriterSettings Settings() {
    footstation::VideoWriterSettings s;
    s.width = kWidth;
    s.height = kHeight;
    return s;
}

std::filesystem::path BenchFolder() {
    const auto folder = std::filesystem::temp_directory_path() / ("footstation-video-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

const std::vector<std::shared_ptr<footstation::VideoImage>>& Frames() {
    static const auto frames = [] {
        std::vector<std::shared_ptr<footstation::VideoImage>> v;
        for (int i = 0; i < kFrames; ++i) {
            auto image = footstation::VideoImage::Make(kWidth, kHeight, footstation::PixelFormat::Bgra);
            image->sequence = static_cast<std::uint64_t>(i) + 1;
            footstation::PaintTestPattern(*image, image->sequence, static_cast<std::uint32_t>(i));
            v.push_back(image);
        }
        return v;
    }();
    return frames;
}

double CpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void BM_HandOverOneFrame(benchmark::State& state) {
    const auto folder = BenchFolder();
    footstation::Mp4Writer writer(Settings(), (folder / "handover.mp4").string());
    footstation::SteadyClock source;
    footstation::RecordingClock clock(source);
    footstation::HeadlessWebCamTexture texture;
    footstation::WebCamTextureInput input(writer, clock, texture);
    std::uint64_t sequence = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new camera image, and room in the queue (the encoder is slower than this loop).
        auto image = std::make_shared<footstation::VideoImage>(*Frames()[sequence % kFrames]);
        image->sequence = ++sequence;
        texture.Publish(std::move(image));
        while (writer.FramesCommitted() - writer.FramesEncoded() > footstation::Mp4Writer::kQueueFrames / 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        state.ResumeTiming();
        input.LateUpdate();
    }
    writer.FinishAndWait();
    state.counters["dropped"] = static_cast<double>(writer.FramesDropped());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_HandOverOneFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

void BM_EncodeAgainstFfmpeg(benchmark::State& state) {
    const auto folder = BenchFolder();
    const auto raw = folder / "frames.bgra";
    {
        std::FILE* f = std::fopen(raw.c_str(), "wb");
        for (const auto& image : Frames()) std::fwrite(image->pixels.data(), 1, image->pixels.size(), f);
        std::fclose(f);
    }
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        // Ours: every frame handed over, waiting for room instead of dropping (all 300 encoded).
        const double before = CpuSeconds(RUSAGE_SELF);
        {
            footstation::Mp4Writer writer(Settings(), (folder / "ours.mp4").string());
            for (int i = 0; i < kFrames; ++i) {
                while (writer.FramesCommitted() - writer.FramesEncoded() >= footstation::Mp4Writer::kQueueFrames - 1)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                writer.CommitFrame(Frames()[static_cast<std::size_t>(i)], i * kFrameNs);
            }
            const footstation::VideoFinish finish = writer.FinishAndWait();
            if (!finish.ok()) state.SkipWithError(finish.error->message.c_str());
        }
        ours += CpuSeconds(RUSAGE_SELF) - before;
        std::filesystem::remove(folder / "ours.mp4");

        // The command line: the same raw frames, encoder, preset, rate, key frames and layout.
        const double childBefore = CpuSeconds(RUSAGE_CHILDREN);
        const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
        const std::string out = (folder / "theirs.mp4").string();
        const std::string fragment = std::to_string(footstation::Mp4Writer::kFragmentUs);
        const std::string threads = std::to_string(footstation::Mp4Writer::EncoderThreads());
        const pid_t child = fork();
        if (child == 0) {
            execlp("ffmpeg", "ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgra",
                   "-s", size.c_str(), "-r", "30", "-i", raw.c_str(), "-c:v", "libx264", "-threads", threads.c_str(), "-preset", footstation::Mp4Writer::kX264Preset,
                   "-x264-params", footstation::Mp4Writer::kX264Params, "-bf", "0", "-g", "90", "-b:v", "5909760", "-pix_fmt", "yuv420p", "-colorspace", "smpte170m", "-movflags",
                   "frag_keyframe+empty_moov+default_base_moof", "-frag_duration", fragment.c_str(), "-flush_packets", "1",
                   out.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the ffmpeg command failed");
        theirs += CpuSeconds(RUSAGE_CHILDREN) - childBefore;
        std::filesystem::remove(out);
    }
    const double n = static_cast<double>(state.iterations()) * kFrames;
    state.counters["ours_cpu_ms_per_frame"] = 1000.0 * ours / n;
    state.counters["ffmpeg_cpu_ms_per_frame"] = 1000.0 * theirs / n;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0.0;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_EncodeAgainstFfmpeg)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FinishAfterStop(benchmark::State& state) {
    const auto folder = BenchFolder();
    double worstMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        footstation::Mp4Writer writer(Settings(), (folder / "finish.mp4").string());
        // Three seconds at the camera's pace, so the encoder is in its steady state.
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < 90; ++i) {
            writer.CommitFrame(Frames()[static_cast<std::size_t>(i)], i * kFrameNs);
            next += std::chrono::nanoseconds(kFrameNs);
            std::this_thread::sleep_until(next);
        }
        footstation::SteadyClock clock;
        footstation::FrameLoop loop(clock);
        state.ResumeTiming();
        const auto stop = std::chrono::steady_clock::now();
        const footstation::AsyncResult<footstation::VideoFinish> done = writer.FinishWriting(loop);
        while (!done.Ready()) loop.Tick();  // the completion arrives on the frame loop
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stop).count();
        state.PauseTiming();
        worstMs = std::max(worstMs, ms);
        std::filesystem::remove(folder / "finish.mp4");
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worstMs;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FinishAfterStop)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
