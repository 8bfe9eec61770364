#pragma once
// The live measurement component. Once per fixed step it takes at most one datagram from each foot
// plate, turns the four corner readings into the foot's total load, corner loads and centre of
// pressure, places the foot markers and the combined-centre marker, tracks whether a person stands
// on the plates, and while a capture runs appends one sample per foot. A click of the zero button
// makes the present readings the new zero.
//
// All arithmetic is in 32-bit floats in a fixed order: the recorded numbers depend on it bit for bit.
//
// Units: reading units (the plates' raw numbers), total units (a tenth of a plate's reading sum),
// screen units (a centre of pressure at the plate's edge is widthMax or heighMax away from the
// centre).

#include <array>
#include <cstdint>
#include <vector>

#include "core/component.h"
#include "links/weighing_scale.h"
#include "platform/button.h"
#include "platform/screen_element.h"
#include "storage/recording.h"

namespace fs {

class WeighingScaleCaptureUI : public Component {
public:
    WeighingScaleCaptureUI();

    // Scene links.
    WeighingScale* weighingScale1 = nullptr;     // left-foot plate
    WeighingScale* weighingScale2 = nullptr;     // right-foot plate
    ScreenElement* zuoPoint = nullptr;           // left centre-of-pressure marker (anchored position)
    ScreenElement* youPoint = nullptr;           // right centre-of-pressure marker
    ScreenElement* zhongxinPoint = nullptr;      // combined-centre marker (world position); may be absent
    ScreenElement* zuojiaoTexture = nullptr;     // left foot image
    ScreenElement* youjiaoTexture = nullptr;     // right foot image
    Button* RectifyBtn = nullptr;                // the zero button

    // Settings.
    float widthMax = 548.0f;   // screen units for a centre of pressure at the plate's side edge
    float heighMax = 1057.0f;  // screen units for a centre of pressure at the plate's front or back edge

    // Zero offsets. Corner offsets in reading units, order top-left, top-right, bottom-left,
    // bottom-right; total offsets in total units.
    std::array<float, 4> zuoList{0, 0, 0, 0};
    std::array<float, 4> youList{0, 0, 0, 0};
    float zuojiaoRectify = 0.0f;
    float youjiaoRectify = 0.0f;

    // Corner loads after zeroing, reading units.
    float zuoTopLeft = 0, zuoTopRight = 0, zuoBottomLeft = 0, zuoBottomRight = 0;
    float youTopLeft = 0, youTopRight = 0, youBottomLeft = 0, youBottomRight = 0;
    // Foot totals after zeroing, total units.
    float zuojiaoSum = 0.0f;
    float youjiaoSum = 0.0f;
    // Centres of pressure in screen units.
    float zuojiaoX = 0, zuojiaoY = 0, youjiaoX = 0, youjiaoY = 0;

    // Standing detection.
    bool isZhanding = false;     // a person is standing on the plates
    bool isSetZhanding = false;  // the standing baseline has been taken for this standing period
    float zhandingjishi = 0.0f;  // seconds of load counted towards standing
    float zuojiaoZhandingTopLeft = 0, zuojiaoZhandingTopRight = 0, zuojiaoZhandingBottomLeft = 0,
          zuojiaoZhandingBottomRight = 0;
    float youjiaoZhandingTopLeft = 0, youjiaoZhandingTopRight = 0, youjiaoZhandingBottomLeft = 0,
          youjiaoZhandingBottomRight = 0;

    // Capture.
    std::vector<WeighingScaleCapture> zuojiaoWeighingScaleList;  // left-foot samples of the capture in progress
    std::vector<WeighingScaleCapture> youjiaoWeighingScaleList;  // right-foot samples
    bool isJilu = false;                                         // a capture is in progress
    Pressure1 pressure1;                                         // the recording being assembled

    void Start() override;
    void FixedUpdate() override;

    // The zero action (bound to clicks of RectifyBtn at start-up).
    void Rectify();

    // Fixed steps whose rest was abandoned because a reading was not a number.
    std::uint64_t ParseFailureCount() const { return parseFailures_; }

private:
    struct FootRefs;
    // Returns false when a reading of the taken datagram is not a number.
    bool ProcessFoot(WeighingScale* link, const FootRefs& foot, bool mirrored, const char* side);
    void DetectStanding();
    void PlaceCombinedCentre();
    void TakeSamples();

    std::uint64_t parseFailures_ = 0;
};

}  // namespace fs
