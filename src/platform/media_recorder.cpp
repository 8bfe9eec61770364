/*
 * Names video failures, feeds camera images to a writer with rising stamps, and supplies a writer
 * that records in memory. On each LateUpdate the input takes the texture's latest image and
 * commits it once, told apart by its sequence number. The in-memory writer shares a Record with
 * its recorder, so frames and finish calls can be read even after the writer is gone. It takes
 * frames until an error is set or finishing begins.
 */
#include "platform/media_recorder.h"

#include <algorithm>

#include "core/frame_loop.h"

namespace footstation {

const char* VideoErrorKindName(VideoErrorKind kind) {
    switch (kind) {
        case VideoErrorKind::FolderMissing: return FileErrorText(FileError::FolderMissing);
        case VideoErrorKind::NotWritable: return FileErrorText(FileError::NotWritable);
        case VideoErrorKind::DiskFull: return FileErrorText(FileError::DiskFull);
        case VideoErrorKind::EncoderMissing: return "encoder missing";
        case VideoErrorKind::BadSize: return "bad size";
        case VideoErrorKind::WriteFailed: return FileErrorText(FileError::Failed);
    }
    return "unknown";
}

VideoErrorKind VideoErrorKindOf(FileError reason) {
    switch (reason) {
        case FileError::FolderMissing: return VideoErrorKind::FolderMissing;
        case FileError::NotWritable: return VideoErrorKind::NotWritable;
        case FileError::DiskFull: return VideoErrorKind::DiskFull;
        // Other reasons merge into WriteFailed, so their detail does not survive the conversion.
        default: return VideoErrorKind::WriteFailed;
    }
}

void WebCamTextureInput::LateUpdate() {
    if (disposed_) return;
    std::shared_ptr<const VideoImage> image = texture_.LatestImage();
    // lastSequence_ starts at 0, so an image numbered 0 would count as already fed.
    if (!image || image->sequence == lastSequence_) return;
    lastSequence_ = image->sequence;
    std::int64_t now = image->filmedNs == VideoImage::kUnknownTime ? clock_.TimestampNs() : clock_.ToRecordingNs(image->filmedNs);
    // An image filmed 5 ms before the clock's origin is stamped 0 instead of -5000000. A later one
    // at or before the last stamp gets that stamp plus 1 ns, which keeps the order strict.
    now = std::max<std::int64_t>(now, fed_ == 0 ? 0 : lastNs_ + 1);
    // The result is not looked at: fed_ counts images handed over, including those the writer
    // drops.
    writer_.CommitFrame(std::move(image), now);
    if (fed_ == 0) firstNs_ = now;
    lastNs_ = now;
    ++fed_;
    // Comes last so that the callback already sees the first stamp and a count of 1.
    if (fed_ == 1 && onFirstFrame) onFirstFrame();
}

namespace {

class HeadlessVideoWriter final : public VideoWriter {
public:
    HeadlessVideoWriter(std::shared_ptr<HeadlessVideoRecorder::Record> record, std::optional<VideoError> failFinish,
                        std::optional<VideoError> failCreate, std::size_t failAfterFrames)
        : record_(std::move(record)),
          failFinish_(std::move(failFinish)),
          error_(std::move(failCreate)),
          failAfterFrames_(failAfterFrames) {}

    const std::string& Path() const override { return record_->path; }
    bool CommitFrame(std::shared_ptr<const VideoImage> image, std::int64_t timestampNs) override {
        if (finishing_ || error_ || !image) {
            ++dropped_;
            return false;
        }
        // With failAfterFrames_ at 3, three frames are kept and the fourth commit sets the error.
        // Without failFinish_ there is no error to report, so the limit has no effect.
        if (failAfterFrames_ > 0 && failFinish_ && record_->frames.size() >= failAfterFrames_) {
            error_ = failFinish_;  // a write failed: the file grows no more
            ++dropped_;
            return false;
        }
        record_->frames.push_back({timestampNs, image->width, image->height, image->sequence});
        return true;
    }
    AsyncResult<VideoFinish> FinishWriting(FrameLoop& loop) override {
        ++record_->finishCalls;
        // Repeated calls are counted above but share one result, and nothing is posted twice.
        if (finishing_) return result_;
        finishing_ = true;
        VideoFinish finish;
        finish.path = record_->path;
        // An error that has already happened takes precedence over the one planned for the finish.
        finish.error = error_ ? error_ : failFinish_;
        AsyncResult<VideoFinish> result = result_;
        // The task holds copies and not the writer itself, so the writer may be destroyed before
        // the loop runs it.
        loop.Post([result, finish] { result.Complete(finish); });
        return result_;
    }
    std::optional<VideoError> Error() const override { return error_; }
    std::uint64_t FramesCommitted() const override { return record_->frames.size(); }
    std::uint64_t FramesDropped() const override { return dropped_; }

private:
    std::shared_ptr<HeadlessVideoRecorder::Record> record_;
    std::optional<VideoError> failFinish_;
    std::optional<VideoError> error_;
    std::size_t failAfterFrames_ = 0;
    AsyncResult<VideoFinish> result_;
    bool finishing_ = false;
    std::uint64_t dropped_ = 0;
};

}  // namespace

std::unique_ptr<VideoWriter> HeadlessVideoRecorder::MakeMp4Writer(const VideoWriterSettings& settings,
                                                                  std::string path) {
    auto record = std::make_shared<Record>();
    record->settings = settings;
    record->path = std::move(path);
    writers.push_back(record);
    // The failure settings are passed on now, so changing them later affects just the writers made
    // afterwards.
    return std::make_unique<HeadlessVideoWriter>(record, failWith, failCreateWith, failAfterFrames);
}

}  // namespace footstation
