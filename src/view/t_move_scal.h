#pragma once
// Drives a slider each frame from the opacity totals of two pressure images:
//   value = 0.5 × (a2 + 20.078428) / (a1 + 20.078428)
// with a1, a2 the GetAlpha() of root1 and root2 (0..1024 each). Equal totals give 0.5. The value is
// handed to the slider as it is; the slider's own range applies. Without all three links the frame
// is skipped.

#include "core/component.h"
#include "measure/pressure_measurement.h"
#include "platform/widgets.h"

namespace footstation {

class TMoveScal : public Component {
public:
    TMoveScal() { name = "TMoveScal"; }

    // Scene links.
    PressureMeasurement* root1 = nullptr;
    PressureMeasurement* root2 = nullptr;
    Slider* slider = nullptr;

    void Update() override;

    static float SliderValue(float a1, float a2) { return 0.5f * (a2 + 20.078428f) / (a1 + 20.078428f); }
};

}  // namespace footstation
