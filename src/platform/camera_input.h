#pragma once
// The media recorder's camera input: feeds what its cameras render to a writer, one frame in
// every (frameSkip + 1). It counts a frame each time the frame ends (FrameEnded, called by its
// owner after the frame's other work) and asks each camera for its image on the first frame and
// then on every (frameSkip + 1)-th: with frameSkip 40 on a display refreshing 60 times a second,
// frames 1, 42, 83, … are recorded, about 1.5 images a second. Each image carries the time of
// the frame it was asked for on the input's real-time clock, even when the host delivers it a
// frame later. After Dispose() nothing more reaches the writer, late deliveries included.
//
// Used on the frame loop only.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/clock.h"
#include "platform/image_sequence_writer.h"
#include "platform/scene_camera.h"

namespace footstation {

// Nanoseconds since its creation, on a source clock (the frame loop's: the test clock in tests).
class RealtimeClock {
public:
    explicit RealtimeClock(const Clock& source) : source_(source), startNs_(source.NowNs()) {}
    std::int64_t TimestampNs() const { return source_.NowNs() - startNs_; }

private:
    const Clock& source_;
    std::int64_t startNs_;
};

class CameraInput {
public:
    CameraInput(std::shared_ptr<ImageSequenceWriter> writer, std::unique_ptr<RealtimeClock> clock,
                std::vector<SceneCamera*> cameras);
    ~CameraInput();
    CameraInput(const CameraInput&) = delete;
    CameraInput& operator=(const CameraInput&) = delete;

    int frameSkip = 0;  // frames left out after each recorded one
    int imageWidth = 640;   // pixels asked of the cameras
    int imageHeight = 480;

    // The end of a rendered frame: counts it and, when it is due, asks the cameras.
    void FrameEnded();
    // Stops feeding the writer; images still on their way are dropped.
    void Dispose();
    bool Disposed() const;

    std::int64_t FramesCounted() const { return frames_; }
    std::int64_t ImagesRequested() const { return requested_; }

private:
    struct Feed {
        std::shared_ptr<ImageSequenceWriter> writer;  // null once disposed
    };
    std::shared_ptr<Feed> feed_;
    std::unique_ptr<RealtimeClock> clock_;
    std::vector<SceneCamera*> cameras_;
    std::int64_t frames_ = 0;
    std::int64_t requested_ = 0;
};

}  // namespace footstation
