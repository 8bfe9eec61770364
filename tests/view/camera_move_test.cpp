// The 3D view's gestures with scripted touches and mouse on the test clock. The camera looks at
// the plate (a box collider at the origin) from one unit in front of it.

#include "view/camera_move.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "core/frame_loop.h"
#include "view/headless_review_scene.h"

namespace footstation {
namespace {

struct GestureTest : ::testing::Test {
    TestFrameDriver driver;
    HeadlessReviewScene scene{driver.loop};
    CameraMove& cam = scene.cameraMove;
    HeadlessInput& input = scene.input;
    Transform& camera = scene.camera.transform;

    void SetUp() override {
        cam.longPressPans = false;  // one touch always turns; the long press has its own test
        driver.RunFrames(1);
    }
    void Hold() { scene.MoveBtn.OnPointerDown(PointerButton::Touch); }
    void Release() { scene.MoveBtn.OnPointerUp(PointerButton::Touch); }
    // One frame in which finger 0 moves by `d`.
    void Drag(glm::vec2 d, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            input.MoveTouchBy(0, d);
            driver.RunFrames(1);
        }
    }
    float ModelTurn() const { return scene.model.LocalEulerAngles().y; }
    float DistanceToFocus() const { return glm::distance(camera.Position(), scene.zoomTarget.Position()); }
};

TEST_F(GestureTest, WithoutAHoldTouchesChangeNothing) {
    input.PressTouch(0, {500, 500});
    driver.RunFrames(1);
    for (int i = 0; i < 5; ++i) {
        Drag({-20, 3});
        EXPECT_EQ(cam.CurrentTouchType(), TouchType::NoneFinger);
    }
    input.PressTouch(1, {700, 500});
    Drag({-5, 0}, 3);
    EXPECT_EQ(cam.CurrentTouchType(), TouchType::NoneFinger);
    EXPECT_EQ(scene.model.LocalRotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(camera.Position(), glm::vec3(0, 0, -1));
}

TEST_F(GestureTest, OneFingerTurnsTheModelAFixedStepPerFrame) {
    Hold();
    input.PressTouch(0, {500, 500});
    driver.RunFrames(1);
    EXPECT_EQ(cam.CurrentTouchType(), TouchType::OneFingerRot);
    Drag({-1, 0});
    EXPECT_NEAR(ModelTurn(), 2.0f, 1e-4f);
    Drag({-300, 20}, 2);  // however far: one step a frame
    EXPECT_NEAR(ModelTurn(), 6.0f, 1e-4f);
    driver.RunFrames(3);  // a finger at rest turns nothing
    EXPECT_NEAR(ModelTurn(), 6.0f, 1e-4f);
    Drag({40, -10}, 4);
    EXPECT_NEAR(ModelTurn(), 358.0f, 1e-3f);
    EXPECT_EQ(cam.mouseX, 40.0f);
    EXPECT_EQ(cam.mouseY, -10.0f);
}

TEST_F(GestureTest, TiltStopsAtPlusAndMinusNinety) {
    Hold();
    input.PressTouch(0, {500, 500});
    driver.RunFrames(1);
    Drag({0, -10}, 60);  // downwards: +2° a frame up to 90
    EXPECT_EQ(cam.RotV(), 90.0f);
    // 90° about the world x axis around the model: the camera went from in front to above.
    EXPECT_NEAR(camera.Position().y, 1.0f, 1e-5f);
    EXPECT_NEAR(camera.Position().z, 0.0f, 1e-5f);
    Drag({3, 10}, 100);  // upwards: −2° a frame down to −90
    EXPECT_EQ(cam.RotV(), -90.0f);
    EXPECT_NEAR(camera.Position().y, -1.0f, 1e-4f);

    cam.maxRotV = 5.0f;  // not a multiple of the step: the limit is tested before the step
    Drag({0, -10}, 60);
    EXPECT_EQ(cam.RotV(), 6.0f);
}

TEST_F(GestureTest, EqualHorizontalAndVerticalMotionDoesNothing) {
    Hold();
    input.PressTouch(0, {500, 500});
    driver.RunFrames(1);
    for (glm::vec2 d : {glm::vec2(5, 5), glm::vec2(-3, 3), glm::vec2(7, -7)}) Drag(d);
    EXPECT_EQ(scene.model.LocalRotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(camera.Position(), glm::vec3(0, 0, -1));
    EXPECT_EQ(cam.RotV(), 0.0f);
}

TEST_F(GestureTest, TwoFingersZoomTowardsThePointBetweenThem) {
    Hold();
    // Both fingers either side of the screen's centre, above the plate's middle.
    input.PressTouch(0, {950, 540});
    input.PressTouch(1, {970, 540});
    driver.RunFrames(1);
    EXPECT_EQ(cam.CurrentTouchType(), TouchType::TwoFingerZoom);
    EXPECT_TRUE(cam.IsZoomingByTwoFinger());
    scene.zoomTarget.SetPosition({5, 5, 5});  // the first spreading step aims at the plate again
    input.MoveTouchBy(0, {-1, 0});
    input.MoveTouchBy(1, {1, 0});
    driver.RunFrames(1);
    // 2 pixels wider in one frame of 0.02 s: 2 × 0.02 × 40 × 0.1 = 0.16 towards the plate's centre.
    EXPECT_NEAR(glm::distance(scene.zoomTarget.Position(), glm::vec3(0, 0, -0.005f)), 0.0f, 1e-5f);
    EXPECT_NEAR(camera.Position().z, -1.0f + 0.16f, 1e-5f);
    // Fingers that keep their distance leave everything in place.
    const glm::vec3 before = camera.Position();
    input.MoveTouchBy(0, {30, 10});
    input.MoveTouchBy(1, {30, 10});
    driver.RunFrames(1);
    EXPECT_EQ(camera.Position(), before);
    // Pinching zooms out, unless the camera is already farther than maxObservationDis.
    cam.maxObservationDis = 0.0f;
    input.MoveTouchBy(0, {5, 0});
    driver.RunFrames(1);
    EXPECT_EQ(camera.Position(), before);
}

TEST_F(GestureTest, ThreeTouchesKeepThePinchGoingWithTheFirstTwo) {
    Hold();
    input.PressTouch(0, {900, 540});
    input.PressTouch(1, {1000, 540});
    driver.RunFrames(1);
    input.PressTouch(2, {100, 100});
    driver.RunFrames(1);
    EXPECT_EQ(cam.CurrentTouchType(), TouchType::TwoFingerZoom);
    float distance = DistanceToFocus();
    for (int i = 0; i < 4; ++i) {
        input.MoveTouchBy(1, {1, 0});
        driver.RunFrames(1);
        EXPECT_EQ(cam.CurrentTouchType(), TouchType::TwoFingerZoom);
        EXPECT_LT(DistanceToFocus(), distance - 0.07f) << "frame " << i;  // one zoom step each frame
        distance = DistanceToFocus();
    }
}

TEST_F(GestureTest, AfterAPinchOneFingerDoesNothingUntilAllTouchesEnd) {
    Hold();
    input.PressTouch(0, {900, 540});
    input.PressTouch(1, {1000, 540});
    driver.RunFrames(1);
    input.ReleaseTouch(1);
    driver.RunFrames(2);
    Drag({-10, 0}, 3);
    EXPECT_EQ(cam.CurrentTouchType(), TouchType::TwoFingerZoom);
    EXPECT_TRUE(cam.IsZoomingByTwoFinger());  // the routine ended without clearing it
    EXPECT_EQ(scene.model.LocalRotation(), glm::quat(1, 0, 0, 0));
    input.ReleaseAllTouches();
    driver.RunFrames(2);
    EXPECT_EQ(cam.CurrentTouchType(), TouchType::NoneFinger);
    EXPECT_FALSE(cam.IsZoomingByTwoFinger());
    input.PressTouch(0, {500, 500});
    driver.RunFrames(1);
    Drag({-10, 0});
    EXPECT_NEAR(ModelTurn(), 2.0f, 1e-4f);
}

TEST_F(GestureTest, ReleasingTheHoldMidPinchStopsTheZoom) {
    Hold();
    input.PressTouch(0, {900, 540});
    input.PressTouch(1, {1000, 540});
    driver.RunFrames(1);
    input.MoveTouchBy(1, {1, 0});
    driver.RunFrames(1);
    const glm::vec3 before = camera.Position();
    ASSERT_NE(before, glm::vec3(0, 0, -1));
    Release();
    input.MoveTouchBy(1, {5, 0});
    driver.RunFrames(1);  // the routine's step of this frame still runs, then the gesture step ends it
    EXPECT_EQ(cam.CurrentTouchType(), TouchType::NoneFinger);
    EXPECT_FALSE(cam.IsZoomingByTwoFinger());
    const glm::vec3 stopped = camera.Position();
    for (int i = 0; i < 3; ++i) {
        input.MoveTouchBy(1, {5, 0});
        driver.RunFrames(1);
    }
    EXPECT_EQ(camera.Position(), stopped);
    // The enlarged view's hold button drives the same flag.
    scene.MagnifyMoveBtn.OnPointerDown(PointerButton::Touch);
    EXPECT_TRUE(cam.IsMove());
    scene.MagnifyMoveBtn.OnPointerUp(PointerButton::Touch);
    EXPECT_FALSE(cam.IsMove());
}

TEST_F(GestureTest, AFingerHeldStillFirstPansAndADragFirstTurns) {
    cam.longPressPans = true;
    Hold();
    input.PressTouch(0, {500, 500});
    driver.RunFrames(1);
    EXPECT_TRUE(cam.IsJudgingLongPress());
    driver.Advance(0.18);
    EXPECT_EQ(cam.CurrentTouchType(), TouchType::NoneFinger);  // still deciding
    driver.Advance(0.04);
    EXPECT_EQ(cam.CurrentTouchType(), TouchType::OneFingerMove);
    // Dragging left pans the camera to the right at deltaMoveSpeed a second: against the finger.
    Drag({-10, 0}, 5);
    EXPECT_NEAR(camera.Position().x, 5 * 2.0f * 0.02f, 1e-5f);
    EXPECT_EQ(scene.model.LocalRotation(), glm::quat(1, 0, 0, 0));
    Drag({0, 10}, 5);  // dragging up pans down
    EXPECT_NEAR(camera.Position().y, -5 * 2.0f * 0.02f, 1e-5f);

    input.ReleaseAllTouches();
    driver.RunFrames(2);  // the ended touch, then none: the gesture is over
    input.PressTouch(0, {500, 500});
    driver.RunFrames(1);
    Drag({-4, 0}, 9);  // moving during the 0.2 s turns nothing yet …
    EXPECT_EQ(cam.CurrentTouchType(), TouchType::NoneFinger);
    EXPECT_EQ(scene.model.LocalRotation(), glm::quat(1, 0, 0, 0));
    Drag({-4, 0}, 3);  // … and is a turn from the classification on
    EXPECT_EQ(cam.CurrentTouchType(), TouchType::OneFingerRot);
    EXPECT_GE(ModelTurn(), 2.0f - 1e-4f);
    EXPECT_LE(ModelTurn(), 6.0f + 1e-4f);

    // A second finger during the classification makes a pinch that the classification keeps.
    input.ReleaseAllTouches();
    driver.RunFrames(2);
    input.PressTouch(0, {500, 500});
    driver.RunFrames(1);
    input.PressTouch(1, {600, 500});
    driver.Advance(0.3);
    EXPECT_EQ(cam.CurrentTouchType(), TouchType::TwoFingerZoom);
}

TEST_F(GestureTest, PansStopAtTheirBounds) {
    camera.SetPosition({2.01f, 5.01f, -1});
    cam.MoveByDeltaDistance(true, true);
    cam.MoveByDeltaDistance(false, true);
    EXPECT_EQ(camera.Position(), glm::vec3(2.01f, 5.01f, -1));
    cam.MoveByDeltaDistance(true, false);
    cam.MoveByDeltaDistance(false, false);
    EXPECT_NEAR(camera.Position().x, 2.01f - 0.04f, 1e-6f);
    EXPECT_NEAR(camera.Position().y, 5.01f - 0.04f, 1e-6f);
}

TEST_F(GestureTest, ZoomRefusesToPassItsLimitsMeasuredBeforeTheStep) {
    struct Case {
        float minDis, maxDis, observed, step;
        bool moves;
    };
    const Case cases[] = {
        {0, 0, 1.0f, -0.1f, false},  // both limits 0: every zoom-out refused …
        {0, 0, 1.0f, 0.1f, true},    // … and no zoom-in
        {0.5f, 3, 0.4f, 0.1f, false},
        {0.5f, 3, 0.6f, 0.3f, true},  // passes the limit by one step
        {0.5f, 3, 3.1f, -0.1f, false},
    };
    for (const Case& c : cases) {
        camera.SetPosition({0, 0, -1});
        cam.minObservationDis = c.minDis;
        cam.maxObservationDis = c.maxDis;
        cam.currentObservationDis = c.observed;
        cam.Zoom({0, 0, 1}, c.step);
        EXPECT_EQ(camera.Position().z != -1.0f, c.moves) << c.observed << " " << c.step;
    }
}

TEST_F(GestureTest, TheMouseWorksThroughTheHoldButtons) {
    // The wheel over the view zooms towards the point under the pointer, without a hold.
    scene.MoveBtn.OnPointerEnter();
    input.SetMousePosition({960, 540});
    input.SetAxis("Mouse ScrollWheel", 0.5f);
    driver.RunFrames(1);
    EXPECT_NEAR(camera.Position().z, -1.0f + 0.5f * 0.02f * 40, 1e-5f);
    // Over empty space the zoom goes on towards the previous focus.
    input.SetMousePosition({0, 0});
    input.SetAxis("Mouse ScrollWheel", -0.5f);
    driver.RunFrames(1);
    EXPECT_NEAR(camera.Position().z, -1.0f, 1e-5f);
    // Away from the view the wheel does nothing.
    scene.MoveBtn.OnPointerExit();
    input.SetAxis("Mouse ScrollWheel", 0.5f);
    driver.RunFrames(1);
    EXPECT_NEAR(camera.Position().z, -1.0f, 1e-5f);

    // Pressed with the secondary button: turns like a finger; with the primary: pans.
    scene.MoveBtn.OnPointerDown(PointerButton::Right);
    input.SetMouseButton(1, true);
    input.SetAxis("Mouse X", -2);
    driver.RunFrames(1);
    EXPECT_NEAR(ModelTurn(), 2.0f, 1e-4f);
    scene.MoveBtn.OnPointerUp(PointerButton::Right);
    input.SetMouseButton(1, false);
    scene.MoveBtn.OnPointerDown(PointerButton::Left);
    input.SetMouseButton(0, true);
    input.SetAxis("Mouse X", 3);
    input.SetAxis("Mouse Y", -1);
    driver.RunFrames(1);
    EXPECT_NEAR(camera.Position().x, -0.04f, 1e-6f);
    EXPECT_NEAR(camera.Position().y, 0.04f, 1e-6f);
    // A touch present: the mouse (a touch screen's emulated one) is left alone.
    input.PressTouch(0, {10, 10});
    input.SetAxis("Mouse X", 3);
    driver.RunFrames(1);
    EXPECT_NEAR(camera.Position().x, -0.04f, 1e-6f);
}

}  // namespace
}  // namespace footstation
