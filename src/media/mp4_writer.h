#pragma once
// The MP4 writer on FFmpeg: H.264 (libx264) in yuv420p in a fragmented MP4.
//
// Frames are committed on the frame loop and never wait there: a bounded queue feeds an encoder
// thread, and a frame that finds the queue full is dropped and counted. The encoder thread opens
// the file, converts each frame to yuv420p (BT.601, limited range; an odd size is made even),
// encodes it and writes it out. The finish runs on that thread too and completes on the frame
// loop.
//
// Encoding: B-frames off (so every packet's time is its frame's time), the bit rate given, one
// key frame every keyFrameInterval seconds (3 s at 30 fps: every 90th frame), no look-ahead. Timestamps are the
// recording clock's, from the first frame on (the file's time line starts at the first frame),
// strictly rising.
//
// Layout: a fragmented MP4 (an empty index up front, then a fragment at least every quarter second,
// written out as soon as it is complete), so a recording cut off at any moment (a crash, a power
// cut, a kill) stays playable up to its last second.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/media_recorder.h"

namespace footstation {

class Mp4Writer final : public VideoWriter {
public:
    static constexpr std::size_t kQueueFrames = 60;  // two seconds at 30 fps (at 900 × 460 in BGRA, 100 MB at most)
    // libx264's settings: the veryfast preset (about half a core at 900 × 460 and 30 fps) without
    // its look-ahead, so the encoder holds back no frames and the file is complete within a few
    // frames' time of the stop (with the look-ahead, flushing the held frames took 60-90 ms).
    static constexpr const char* kX264Preset = "veryfast";
    static constexpr const char* kX264Params = "rc-lookahead=0:sync-lookahead=0:mbtree=0";
    static constexpr int kFragmentUs = 250000;  // the longest fragment, microseconds
    static constexpr int kEncoderThreads = 4;    // at most; fewer on a machine with fewer cores
    // The encoder's threads here: the cores this process may use, at most kEncoderThreads.
    static int EncoderThreads();

    // Writes to `path` (UTF-8) and starts the encoder thread.
    Mp4Writer(const VideoWriterSettings& settings, std::string path);
    ~Mp4Writer() override;

    const std::string& Path() const override { return path_; }
    bool CommitFrame(std::shared_ptr<const VideoImage> image, std::int64_t timestampNs) override;
    AsyncResult<VideoFinish> FinishWriting(FrameLoop& loop) override;
    std::optional<VideoError> Error() const override;
    std::uint64_t FramesCommitted() const override { return committed_.load(); }
    std::uint64_t FramesDropped() const override { return dropped_.load(); }
    std::uint64_t FramesEncoded() const { return encoded_.load(); }

    // The size written (the settings' size made even).
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Blocks until the finish is done and returns its result (tools without a frame loop).
    VideoFinish FinishAndWait();

private:
    struct Item {
        std::shared_ptr<const VideoImage> image;
        std::int64_t timestampNs;
    };
    struct Encoder;

    void Run();
    void SetError(VideoError error);

    VideoWriterSettings settings_;
    std::string path_;
    int width_ = 0, height_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<Item> queue_;
    bool finishing_ = false;
    bool done_ = false;
    std::optional<VideoError> error_;
    std::optional<VideoFinish> result_;
    FrameLoop* finishLoop_ = nullptr;
    std::optional<AsyncResult<VideoFinish>> pending_;

    std::atomic<std::uint64_t> committed_{0};
    std::atomic<std::uint64_t> dropped_{0};
    std::atomic<std::uint64_t> encoded_{0};
    std::unique_ptr<Encoder> encoder_;
    std::thread thread_;
};

// Makes Mp4Writers.
class Mp4VideoRecorder final : public VideoRecorder {
public:
    std::unique_ptr<VideoWriter> MakeMp4Writer(const VideoWriterSettings& settings, std::string path) override {
        return std::make_unique<Mp4Writer>(settings, std::move(path));
    }
};

}  // namespace footstation
