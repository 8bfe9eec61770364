#include "platform/camera_input.h"

#include <utility>

namespace footstation {

CameraInput::CameraInput(std::shared_ptr<ImageSequenceWriter> writer, std::unique_ptr<RealtimeClock> clock,
                         std::vector<SceneCamera*> cameras)
    : feed_(std::make_shared<Feed>(Feed{std::move(writer)})), clock_(std::move(clock)), cameras_(std::move(cameras)) {}

CameraInput::~CameraInput() { Dispose(); }

void CameraInput::Dispose() { feed_->writer.reset(); }

bool CameraInput::Disposed() const { return !feed_->writer; }

void CameraInput::FrameEnded() {
    if (!feed_->writer) return;
    // A negative frameSkip counts as 0; with 2, frames 0, 3 and 6 are due.
    const std::int64_t period = static_cast<std::int64_t>(frameSkip < 0 ? 0 : frameSkip) + 1;
    const bool due = frames_ % period == 0;
    ++frames_;
    if (!due) return;
    // Taken once, so images from one frame share a stamp however late they arrive.
    const std::int64_t stamp = clock_ ? clock_->TimestampNs() : 0;
    for (SceneCamera* camera : cameras_) {
        if (!camera) continue;
        ++requested_;
        // The sink holds the feed, not the input: a host may deliver after the input is gone.
        camera->RequestImage(imageWidth, imageHeight, [feed = feed_, stamp](CameraImage image) {
            if (feed->writer && !image.Empty()) feed->writer->AddImage(std::move(image), stamp);
        });
    }
}

}  // namespace footstation
