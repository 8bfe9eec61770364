// Scripted input: what is set between two frames is what the next frame sees.

#include "platform/input.h"

#include <gtest/gtest.h>

#include "core/frame_loop.h"

namespace footstation {
namespace {

TEST(HeadlessInput, TouchesAgeFrameByFrame) {
    TestFrameDriver driver;
    HeadlessInput input(driver.loop);
    input.PressTouch(7, {10, 20});
    driver.RunFrames(1);
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).fingerId, 7);
    input.MoveTouchBy(7, {5, -1});
    input.MoveTouchBy(7, {1, 0});  // two moves before one frame add up
    driver.RunFrames(1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(6, -1));
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(16, 19));
    driver.RunFrames(1);  // nothing set: at rest
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(0, 0));
    input.ReleaseTouch(7);
    driver.RunFrames(1);
    ASSERT_EQ(input.TouchCount(), 1);  // an ended touch is seen once …
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    driver.RunFrames(1);
    EXPECT_EQ(input.TouchCount(), 0);  // … then gone
}

TEST(HeadlessInput, AxesLastOneFrameButtonsAndKeysStay) {
    TestFrameDriver driver;
    HeadlessInput input(driver.loop);
    input.SetAxis("Mouse X", 2.0f);
    input.AddAxis("Mouse X", 0.5f);  // pointer events before one frame add up
    input.SetMouseButton(1, true);
    input.SetKey(KeyCode::LeftControl, true);
    input.SetMousePosition({3, 4});
    driver.RunFrames(1);
    EXPECT_EQ(input.GetAxis("Mouse X"), 2.5f);
    EXPECT_EQ(input.GetAxis("Mouse Y"), 0.0f);
    driver.RunFrames(1);
    EXPECT_EQ(input.GetAxis("Mouse X"), 0.0f);
    input.AddAxis("Mouse X", 1.0f);  // a new frame's motion starts from 0
    driver.RunFrames(1);
    EXPECT_EQ(input.GetAxis("Mouse X"), 1.0f);
    EXPECT_TRUE(input.GetMouseButton(1));
    EXPECT_FALSE(input.GetMouseButton(0));
    EXPECT_FALSE(input.GetMouseButton(9));
    EXPECT_TRUE(input.GetKey(KeyCode::LeftControl));
    EXPECT_FALSE(input.GetKey(KeyCode::RightControl));
    EXPECT_EQ(input.MousePosition(), glm::vec3(3, 4, 0));
}

}  // namespace
}  // namespace footstation
