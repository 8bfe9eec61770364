/*
 * Pushes root2's total relative to root1's into the slider, once per frame.
 */
#include "view/t_move_scal.h"

namespace footstation {

void TMoveScal::Update() {
    if (!root1 || !root2 || !slider) return;
    const float a1 = root1->GetAlpha();
    const float a2 = root2->GetAlpha();
    slider->SetValue(SliderValue(a1, a2));
}

}  // namespace footstation
