/*
 * Checks how two opacity totals become a slider value, first through the formula alone, then in
 * the frame loop with one view of opaque cells and one of clear cells.
 */
#include "view/t_move_scal.h"

#include <gtest/gtest.h>

#include "core/frame_loop.h"

namespace footstation {
namespace {

TEST(TMoveScal, SliderValueFromTheTwoOpacityTotals) {
    struct Case {
        float a1, a2, value;
    };
    // The rows follow 0.5 × (a2 + 20.078428) / (a1 + 20.078428). The added constant keeps two
    // totals of 0 from dividing by zero and gives 0.5 for equal totals.
    const Case cases[] = {
        {512.0f, 512.0f, 0.5f},
        {0.0f, 0.0f, 0.5f},
        {20.078428f, 0.0f, 0.25f},
        {0.0f, 20.078428f, 1.0f},
        {1024.0f, 0.0f, 0.5f * 20.078428f / 1044.078428f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(TMoveScal::SliderValue(c.a1, c.a2), c.value) << c.a1 << " " << c.a2;
}

TEST(TMoveScal, DrivesTheSliderEachFrameFromTwoViews) {
    TestFrameDriver driver;
    UDPManager link1, link2;
    HeadlessCellImageTemplate opaque, clear;
    clear.look.SetColor({1, 1, 1, 0});
    PressureMeasurement view1, view2;
    view1.uDP = &link1;
    view1.imageObj = &opaque;  // 1024 opaque cells
    view2.uDP = &link2;
    view2.imageObj = &clear;   // 1024 clear cells
    HeadlessSlider slider(0.0f, 0.4f);  // the slider's own range applies
    TMoveScal scal;
    scal.root1 = &view2;
    scal.root2 = &view1;
    scal.slider = &slider;
    driver.loop.Add(view1);
    driver.loop.Add(view2);
    driver.loop.Add(scal);
    driver.RunFrames(1);
    EXPECT_FLOAT_EQ(slider.Value(), 0.4f);  // 0.5 × 1044.08 / 20.08, limited to 0.4
    // Swapping the roots takes effect in the next frame without adding anything again: the opaque
    // total 1024 is now the divisor's, giving about 0.0096.
    scal.root1 = &view1;
    scal.root2 = &view2;
    driver.RunFrames(1);
    EXPECT_FLOAT_EQ(slider.Value(), 0.5f * 20.078428f / 1044.078428f);
}

}  // namespace
}  // namespace footstation
