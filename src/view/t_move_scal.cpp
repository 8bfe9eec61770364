/*
 * Feeds a slider from two alpha totals once all links are set.
 */
#include "view/t_move_scal.h"

namespace fs {

void TMoveScal::Update() {
    if (!root1 || !root2 || !slider) return;
    const float a1 = root1->GetAlpha();
    const float a2 = root2->GetAlpha();
    slider->SetValue(SliderValue(a1, a2));
}

}  // namespace fs
