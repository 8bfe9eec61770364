// The eased orbit camera on the test clock.

#include "view/tamrel_smooth_ui_3d_camera.h"

#include <gtest/gtest.h>

#include "core/frame_loop.h"
#include "view/easing.h"

namespace footstation {
namespace {

TEST(ClampAngle, WrapsOnceThenClamps) {
    struct Case {
        float angle, min, max, result;
    };
    const Case cases[] = {
        {-370, -90, 90, -10}, {370, -90, 90, 10}, {-720, -90, 90, -90}, {45, -90, 90, 45},
        {100, -90, 90, 90},   {360, -90, 90, 90}, {-360, -90, 90, -90}, {730, 0, 400, 370},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TamrelSmoothUi3DCamera::ClampAngle(c.angle, c.min, c.max), c.result) << c.angle;
}

TEST(Easing, SpringStepsLandOnTheTargetAndIgnoreFramesOfNoTime) {
    // ω = 4, k = 0.08, decay = 1 / (1 + 0.08 + 0.48·0.0064 + 0.235·0.000512) = 0.923190…
    float v = 1.0f;
    EXPECT_NEAR(SmoothDamp(0, 0, v, 0.5f, 0.02f), 0.0184638f, 1e-6f);  // at the target, moved by the velocity
    EXPECT_NEAR(v, 0.849335f, 1e-5f);
    v = 0.0f;
    EXPECT_NEAR(SmoothDamp(0, 10, v, 0.5f, 0.02f), 0.0294714f, 1e-6f);
    v = 500.0f;
    EXPECT_EQ(SmoothDamp(0, 1, v, 0.5f, 0.02f), 1.0f);  // would pass it: lands, velocity 0
    EXPECT_EQ(v, 0.0f);
    v = 3.0f;
    EXPECT_EQ(SmoothDamp(2, 2, v, 0.5f, 0.0f), 2.0f);
    EXPECT_EQ(v, 3.0f);
    EXPECT_EQ(DeltaAngle(350, 10), 20.0f);
    EXPECT_EQ(DeltaAngle(10, 350), -20.0f);
    EXPECT_EQ(DeltaAngle(0, 180), 180.0f);
    EXPECT_EQ(DeltaAngle(0, -180), 180.0f);
}

struct SmoothCameraTest : ::testing::Test {
    TestFrameDriver driver;
    Transform pivot, self;
    HeadlessInput input{driver.loop};
    MyButton hold{&driver.loop};
    TamrelSmoothUi3DCamera cam;

    void SetUp() override {
        cam.pivot = &pivot;
        cam.transform = &self;
        cam.MoveBtn = &hold;
        cam.input = &input;
        driver.loop.Add(cam);
    }
};

TEST_F(SmoothCameraTest, NothingMovesWithoutAHoldOrAPivot) {
    self.SetPosition({0.3f, 0, -2});
    driver.RunFrames(1);
    input.SetMouseButton(0, true);
    for (int i = 0; i < 3; ++i) {
        input.SetAxis("Mouse X", 1);
        input.SetAxis("Mouse ScrollWheel", 1);
        driver.RunFrames(1);
    }
    EXPECT_EQ(self.Position(), glm::vec3(0.3f, 0, -2));
    cam.pivot = nullptr;
    hold.OnPointerDown(PointerButton::Left);
    driver.RunFrames(2);
    EXPECT_EQ(self.Position(), glm::vec3(0.3f, 0, -2));
    EXPECT_EQ(cam.TargetX(), 0.0f);
}

TEST_F(SmoothCameraTest, TheFirstHeldFramesEaseFromTheStartAngles) {
    // Start-up reads the world angles: the angle about x becomes the spin, about y the tilt.
    self.SetEulerAngles({30, 20, 0});
    cam.targetDistance = 7;
    driver.RunFrames(1);
    EXPECT_NEAR(cam.X(), 30.0f, 1e-4f);
    EXPECT_NEAR(cam.Y(), 20.0f, 1e-4f);
    EXPECT_EQ(cam.targetDistance, 1.0f);

    cam.maxDistance = 3;
    cam.minDistance = 1.5f;  // the target distance is pulled inside at the first held frame
    hold.OnPointerDown(PointerButton::Left);
    driver.RunFrames(1);
    EXPECT_EQ(cam.targetDistance, 1.5f);
    // The velocities start at 1, so even angles at their targets move a little.
    EXPECT_NEAR(cam.X(), 30.0184638f, 1e-4f);
    EXPECT_NEAR(cam.Y(), 20.0184638f, 1e-4f);
    const float d = glm::distance(self.Position(), pivot.Position());
    EXPECT_GT(d, 1.0f);
    EXPECT_LT(d, 1.5f);
    // Rotation: spin x about z first, then tilt y about x.
    const glm::quat expected = EulerToRotation({cam.Y(), 0, cam.X()});
    EXPECT_NEAR(glm::dot(self.Rotation(), expected), 1.0f, 1e-6f);
    for (int i = 0; i < 200; ++i) driver.RunFrames(1);
    EXPECT_NEAR(glm::distance(self.Position(), pivot.Position()), 1.5f, 1e-3f);
}

TEST_F(SmoothCameraTest, DragsTurnOrTiltAndTheWheelChangesTheDistance) {
    driver.RunFrames(1);
    hold.OnPointerDown(PointerButton::Left);
    input.SetMouseButton(0, true);
    input.SetAxis("Mouse X", 1);
    input.SetAxis("Mouse Y", 1);  // equal parts count as horizontal
    driver.RunFrames(1);
    EXPECT_FLOAT_EQ(cam.TargetX(), 250 * 0.02f);
    EXPECT_EQ(cam.TargetY(), 0.0f);
    input.SetAxis("Mouse Y", 1);
    driver.RunFrames(1);
    EXPECT_FLOAT_EQ(cam.TargetY(), -5.0f);
    input.SetAxis("Mouse Y", -100);
    driver.RunFrames(1);
    EXPECT_EQ(cam.TargetY(), 90.0f);  // clamped
    driver.RunFrames(1);              // held without motion adds nothing
    EXPECT_FLOAT_EQ(cam.TargetX(), 5.0f);

    // The secondary button drags only with a Control key.
    input.SetMouseButton(0, false);
    input.SetMouseButton(1, true);
    input.SetAxis("Mouse X", 1);
    driver.RunFrames(1);
    EXPECT_FLOAT_EQ(cam.TargetX(), 5.0f);
    input.SetKey(KeyCode::RightControl, true);
    input.SetAxis("Mouse X", 1);
    driver.RunFrames(1);
    EXPECT_FLOAT_EQ(cam.TargetX(), 10.0f);

    cam.targetDistance = 2;
    input.SetAxis("Mouse ScrollWheel", 0.1f);
    driver.RunFrames(1);
    EXPECT_FLOAT_EQ(cam.targetDistance, 1.9f);
    input.SetAxis("Mouse ScrollWheel", -3);
    driver.RunFrames(1);
    EXPECT_FLOAT_EQ(cam.targetDistance, 2.0f);

    cam.allowYTilt = false;
    input.SetMouseButton(1, false);
    input.SetMouseButton(0, true);
    input.SetAxis("Mouse Y", -1);
    driver.RunFrames(1);
    EXPECT_EQ(cam.TargetY(), 90.0f);
    EXPECT_EQ(cam.Y(), 90.0f);  // without tilt y takes its target as it is
}

TEST_F(SmoothCameraTest, PinchStepsByAFixedAmountAgainstThePreviousPair) {
    driver.RunFrames(1);
    cam.targetDistance = 2;
    // Both fingers already down when the hold's first pinch frame comes: compared against the pair
    // recorded at the last pinch, at first both at (0, 0).
    input.PressTouch(0, {100, 100});
    input.PressTouch(1, {200, 100});
    driver.RunFrames(2);
    hold.OnPointerDown(PointerButton::Touch);
    driver.RunFrames(1);
    EXPECT_FLOAT_EQ(cam.targetDistance, 1.9f);
    input.MoveTouchBy(1, {-1, 0});
    driver.RunFrames(1);  // closer together: farther by zoomSpeed however little
    EXPECT_FLOAT_EQ(cam.targetDistance, 2.0f);
    driver.RunFrames(1);  // no change of distance
    EXPECT_FLOAT_EQ(cam.targetDistance, 2.0f);

    // A second touch that has just begun is only recorded; the next frame compares against it.
    input.ReleaseTouch(1);
    driver.RunFrames(2);
    input.PressTouch(1, {400, 100});
    driver.RunFrames(1);
    EXPECT_FLOAT_EQ(cam.targetDistance, 2.0f);
    input.MoveTouchBy(1, {50, 0});
    driver.RunFrames(1);
    EXPECT_FLOAT_EQ(cam.targetDistance, 1.9f);
}

TEST_F(SmoothCameraTest, ResetGoesToTheFixedPose) {
    driver.RunFrames(1);
    hold.OnPointerDown(PointerButton::Left);
    input.SetMouseButton(0, true);
    input.SetAxis("Mouse X", 3);
    driver.RunFrames(5);
    cam.Reset();
    EXPECT_EQ(self.Position(), glm::vec3(0, 0, -1));
    EXPECT_EQ(self.Rotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(cam.X(), 0.0f);
    EXPECT_EQ(cam.TargetX(), 0.0f);
    EXPECT_EQ(cam.distance, 1.0f);
    EXPECT_EQ(cam.targetDistance, 1.0f);
}

}  // namespace
}  // namespace footstation
