#pragma once
// The media recorder as the video capture needs it: a writer of stamped frames into an MP4 file,
// the real-time clock that stamps them, and the webcam input that feeds a writer from a webcam
// texture. The MP4 writer on FFmpeg lives in media/ (Mp4VideoRecorder); the headless recorder
// below keeps the frames' stamps in memory (tests of the components that record).
//
// Threads: frames are committed on the frame loop and never wait there; a writer's finish
// completes on the frame loop.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/component.h"
#include "core/routine.h"
#include "platform/file_error.h"
#include "platform/webcam.h"

namespace footstation {

class FrameLoop;

// What a video writer is made from.
struct VideoWriterSettings {
    int width = 0;                  // pixels; an odd size is made even (the encoder needs it)
    int height = 0;
    float frameRate = 30.0f;        // frames per second the camera delivers
    int audioSampleRate = 0;        // 0: no audio
    int audioChannelCount = 0;
    int bitRate = 5909760;          // bits per second
    float keyFrameInterval = 3.0f;  // seconds between key frames (3 s at 30 fps: every 90th frame)
};

enum class VideoErrorKind {
    FolderMissing,   // the video folder is not there (or went away while recording)
    NotWritable,     // no permission, a read-only medium
    DiskFull,        // no space left for the file
    EncoderMissing,  // this build or machine has no H.264 encoder
    BadSize,         // a width or height the encoder cannot take
    WriteFailed,     // any other failure to open, write or close the file
};

// The file-system kinds read as every writer's reasons do (platform/file_error.h).
const char* VideoErrorKindName(VideoErrorKind kind);
// The kind of a file-system failure.
VideoErrorKind VideoErrorKindOf(FileError reason);

struct VideoError {
    VideoErrorKind kind = VideoErrorKind::WriteFailed;
    std::string message;  // for the log and the screen
};

// How a writer's finish ended: the full path of the written file, or an error.
struct VideoFinish {
    std::string path;
    std::optional<VideoError> error;
    bool ok() const { return !error.has_value(); }
};

class VideoWriter {
public:
    virtual ~VideoWriter() = default;
    // The file being written (UTF-8), fixed when the writer was made.
    virtual const std::string& Path() const = 0;
    // Hands one frame over, stamped `timestampNs` on the recording clock. Never blocks: a frame
    // that finds the writer's queue full is dropped and counted (returns false). Frame loop.
    virtual bool CommitFrame(std::shared_ptr<const VideoImage> image, std::int64_t timestampNs) = 0;
    // Ends the file; completes on `loop`'s frame loop. Commits after this are dropped. A second
    // finish completes with the first one's result.
    virtual AsyncResult<VideoFinish> FinishWriting(FrameLoop& loop) = 0;
    // A failure that has already happened (the file could not be opened, a write failed).
    virtual std::optional<VideoError> Error() const = 0;
    // Frames taken, and frames dropped because the queue was full or the writer had failed.
    virtual std::uint64_t FramesCommitted() const = 0;
    virtual std::uint64_t FramesDropped() const = 0;
};

// Makes the writers of a recording; `path` is the file to write (UTF-8), as the recording's
// naming made it (recordings/utility.h).
class VideoRecorder {
public:
    virtual ~VideoRecorder() = default;
    virtual std::unique_ptr<VideoWriter> MakeMp4Writer(const VideoWriterSettings& settings, std::string path) = 0;
};

// The recording clock: nanoseconds since it was made, on a source clock that runs in real time
// whatever the frame loop does (the loop caps long frames; the clock does not). The station uses
// the loop's own clock as the source, so tests drive it with their test clock.
class RecordingClock {
public:
    explicit RecordingClock(const Clock& source) : source_(source), originNs_(source.NowNs()) {}
    std::int64_t TimestampNs() const { return source_.NowNs() - originNs_; }
    // A time of the source clock (an image's filmedNs) on the recording clock.
    std::int64_t ToRecordingNs(std::int64_t sourceNs) const { return sourceNs - originNs_; }

private:
    const Clock& source_;
    std::int64_t originNs_;
};

// Feeds a writer from a webcam texture: at the end of every frame of the loop (LateUpdate) in
// which the texture holds an image it has not fed yet, commits that image stamped with the time it
// was filmed (VideoImage::filmedNs, which must be on the recording clock's source), or with the
// clock's present time where the camera did not say. Stamps start at 0 (an image filmed before the
// recording began counts as filmed at its start) and rise strictly. Dispose() stops it for good.
// Add it to the loop to make it run.
class WebCamTextureInput final : public Component {
public:
    WebCamTextureInput(VideoWriter& writer, const RecordingClock& clock, const WebCamTexture& texture)
        : writer_(writer), clock_(clock), texture_(texture) {
        name = "WebCamTextureInput";
    }

    // Called once, right after the first image has been committed (on the frame loop).
    std::function<void()> onFirstFrame;

    void LateUpdate() override;
    void Dispose() { disposed_ = true; }
    bool IsDisposed() const { return disposed_; }
    // Frames fed so far, and the recording clock's stamp of the first and the last (-1: none).
    std::uint64_t FramesFed() const { return fed_; }
    std::int64_t FirstFrameNs() const { return firstNs_; }
    std::int64_t LastFrameNs() const { return lastNs_; }

private:
    VideoWriter& writer_;
    const RecordingClock& clock_;
    const WebCamTexture& texture_;
    bool disposed_ = false;
    std::uint64_t lastSequence_ = 0;
    std::uint64_t fed_ = 0;
    std::int64_t firstNs_ = -1;
    std::int64_t lastNs_ = -1;
};

// A recorder that writes no file: its writers keep each committed frame's stamp and size and
// finish at the next frame, with `failWith` as the error when set.
class HeadlessVideoRecorder final : public VideoRecorder {
public:
    struct Frame {
        std::int64_t timestampNs;
        int width, height;
        std::uint64_t sequence;
    };
    struct Record {
        VideoWriterSettings settings;
        std::string path;
        std::vector<Frame> frames;
        int finishCalls = 0;
    };

    std::optional<VideoError> failWith;       // the finish of the next writers fails with this
    std::optional<VideoError> failCreateWith;  // the next writers fail at once (Error() is set)
    std::size_t failAfterFrames = 0;  // > 0: with failWith, a write fails after this many frames
    std::vector<std::shared_ptr<Record>> writers;  // one per writer made, oldest first

    std::unique_ptr<VideoWriter> MakeMp4Writer(const VideoWriterSettings& settings, std::string path) override;
};

}  // namespace footstation
