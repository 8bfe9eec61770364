#pragma once
// The recorder of the pressure mats' frames: while the live capture runs, every frame of either
// mat goes into the recording's mat file (storage/mat_frames.h) with its time from the capture's
// first sample, on the station's clock (when its datagram was taken from the socket). A frame
// belongs to the recording from one fixed step before its first sample (what that sample holds
// came in then) to the time of its last sample. The mats' links keep their frames stamped for it
// (UDPManager::keepStampedFrames); each rendered frame it takes what they hold.

#include <cstdint>
#include <string>

#include "core/component.h"
#include "links/udp_manager.h"
#include "measure/weighing_scale_capture_ui.h"
#include "storage/mat_frames.h"

namespace footstation {

class MatRecorder : public Component {
public:
    MatRecorder() { name = "MatRecorder"; }

    // Scene links: the mats (either may be absent) and the live capture whose recordings they join.
    UDPManager* leftMat = nullptr;
    UDPManager* rightMat = nullptr;
    WeighingScaleCaptureUI* capture = nullptr;

    // Writes the frames on a worker thread.
    MatFramesWriter writer;

    void Start() override;
    void Update() override;
    void OnDisable() override;

    bool Recording() const { return recording_; }
    // Frames handed to the writer for the present (or the last) recording.
    std::uint64_t FramesKept() const { return kept_; }

private:
    void Take(std::int64_t byNs);
    void Stop();

    bool recording_ = false;
    std::int64_t firstNs_ = 0;        // the clock time the capture's first sample stands for
    std::uint64_t kept_ = 0;
};

}  // namespace footstation
