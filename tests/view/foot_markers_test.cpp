// The foot markers' placement, heights and joining line, and the 3D view's reset.

#include "view/foot_markers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "core/frame_loop.h"
#include "view/headless_review_scene.h"

namespace footstation {
namespace {

// Compares component by component, so a failure shows which axis is off; `what` names the marker.
// Callers pass a wider eps where a rotation adds rounding.
void ExpectNear(glm::vec3 a, glm::vec3 b, const std::string& what, float eps = 1e-6f) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

// The four markers hang under one plate, and FootMarkers reaches them through pointers, so a test
// can set a marker's transform directly and then see what a call changes or leaves.
struct FootMarkersTest : ::testing::Test {
    Transform plate, left, right, centre, line;
    FootMarkers markers{&left, &right, &centre, &line};
    void SetUp() override {
        // A plate lifted and moved, so that local and world placements differ.
        plate.SetPosition({1.0f, 2.0f, 0.5f});
        for (Transform* t : {&left, &right, &centre, &line}) t->SetParent(&plate, false);
    }
};

// Panel y becomes local x and panel x becomes local y, with 1200 panel units to 0.15; the left
// marker's sideways part is negated. In the second row {-600, 300} puts left at (0.0375, 0.075)
// and {400, -900} puts right at (-0.1125, 0.05).
TEST_F(FootMarkersTest, SetPosMapsPanelPositionsOntoThePlateAndTheCentreBetween) {
    struct Case {
        glm::vec2 zuo, you;
        float bili;
        float centreAt;  // where the centre marker lies between left (0) and right (1)
    };
    // The shares -0.3 and 1.7 expect 0 and 1: the centre marker stays on the stretch between the
    // two feet even when the share lies outside it.
    const Case cases[] = {
        {{120, 240}, {120, 240}, 0.5f, 0.5f},   // equal panel positions: only the sideways sign differs
        {{-600, 300}, {400, -900}, -0.3f, 0.0f},
        {{-600, 300}, {400, -900}, 1.7f, 1.0f},
        {{0, 0}, {1200, 1200}, 0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        // SetPos has to keep the centre marker's height. The plate stands at world z 0.5, so a
        // local 0.07 must still read 0.57 in world space afterwards, while the line is expected at
        // the plate's own 0.5.
        centre.SetLocalPosition({0, 0, 0.07f});
        markers.SetPos(c.zuo, c.you, c.bili);
        ExpectNear(left.LocalPosition(), {c.zuo.y / 1200 * 0.15f, c.zuo.x / 1200 * -0.15f, 0}, "left");
        ExpectNear(right.LocalPosition(), {c.you.y / 1200 * 0.15f, c.you.x / 1200 * 0.15f, 0}, "right");
        const glm::vec3 L = left.Position(), R = right.Position();
        ExpectNear(centre.Position(), {L.x + c.centreAt * (R.x - L.x), L.y + c.centreAt * (R.y - L.y), 0.57f}, "centre");
        ExpectNear(line.Position(), {(L.x + R.x) / 2, (L.y + R.y) / 2, 0.5f}, "line");
        // The line's y scale is half the distance it spans: in the first row the markers are 0.03
        // apart, which gives 0.015.
        EXPECT_FLOAT_EQ(line.LocalScale().y, glm::distance(L, R) / 2);
    }
    // Written-out numbers, since the loop above computes its expectations by formula: 240 / 1200 ×
    // 0.15 = 0.03 and 120 / 1200 × 0.15 = 0.015.
    markers.SetPos({120, 240}, {120, 240}, 0.5f);
    ExpectNear(left.LocalPosition(), {0.03f, -0.015f, 0}, "equal positions, left");
    ExpectNear(right.LocalPosition(), {0.03f, 0.015f, 0}, "equal positions, right");
}

TEST_F(FootMarkersTest, ASampleThatIsNotANumberLeavesNoTraceOnTheNextOne) {
    // A turned plate mixes a world position's components into each local one: a centre once set
    // to NaN would keep its NaN height through "its current world z" for good.
    plate.SetLocalEulerAngles({90.0f, 30.0f, 0.0f});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With one load NaN the sum is NaN too, so the centre marker's height is spoiled as well as
    // the left one's.
    markers.SetCylinder(nan, 20.0f);
    markers.SetPos({nan, 0}, {100, 200}, nan);
    // Heights go first: SetCylinder writes the centre's local z, and SetPos then carries the
    // resulting world z along.
    markers.SetCylinder(30.0f, 20.0f);
    markers.SetPos({100, 300}, {-50, 200}, 0.4f);
    // As markers that never saw the NaN sample.
    Transform left2, right2, centre2, line2;
    for (Transform* t : {&left2, &right2, &centre2, &line2}) t->SetParent(&plate, false);
    // The second set hangs under the same turned plate, so any difference can come only from the
    // earlier NaN sample. A NaN left behind fails the checks below, because no comparison with NaN
    // holds.
    const FootMarkers fresh{&left2, &right2, &centre2, &line2};
    fresh.SetCylinder(30.0f, 20.0f);
    fresh.SetPos({100, 300}, {-50, 200}, 0.4f);
    ExpectNear(centre.Position(), centre2.Position(), "centre", 1e-5f);
    ExpectNear(line.Position(), line2.Position(), "line", 1e-5f);
    ExpectNear(line.LocalScale(), line2.LocalScale(), "line length", 1e-5f);
}

// A load times 0.001 becomes both the marker's local z and its y scale, and the centre marker
// takes the sum: loads 30 and 10 give 0.03, 0.01 and 0.04. A load of -5 gives -0.005 rather than
// being cut off at 0.
TEST_F(FootMarkersTest, SetCylinderSetsHeightsFromTheLoadsUnclamped) {
    struct Case {
        float zuo, you;
    };
    for (const Case& c : {Case{30, 10}, Case{0, 0}, Case{-5, 2}}) {
        // The 9s are stale heights that must be overwritten; the other components must come
        // through unchanged.
        left.SetLocalPosition({0.1f, 0.2f, 9});
        left.SetLocalScale({3, 9, 4});
        markers.SetCylinder(c.zuo, c.you);
        EXPECT_EQ(left.LocalPosition(), glm::vec3(0.1f, 0.2f, c.zuo * 0.001f));
        EXPECT_EQ(left.LocalScale(), glm::vec3(3, c.zuo * 0.001f, 4));
        EXPECT_EQ(right.LocalPosition().z, c.you * 0.001f);
        EXPECT_EQ(right.LocalScale().y, c.you * 0.001f);
        EXPECT_EQ(centre.LocalPosition().z, (c.zuo + c.you) * 0.001f);
        EXPECT_EQ(centre.LocalScale().y, (c.zuo + c.you) * 0.001f);
    }
}

// The plate is moved but not turned here, so local offsets between the markers are also world
// directions and can be compared with the line's world up vector.
TEST_F(FootMarkersTest, DrawLSTurnsTheLineOntoTheMarkersDirection) {
    left.SetLocalPosition({0, 0, 0});
    right.SetLocalPosition({0.2f, 0, 0});
    markers.DrawLS(left, right);
    ExpectNear(line.Up(), {1, 0, 0}, "towards +x");
    EXPECT_FLOAT_EQ(line.LocalScale().y, 0.1f);
    EXPECT_EQ(line.LocalScale().x, 0.005f);
    right.SetLocalPosition({0, -0.2f, 0});
    markers.DrawLS(left, right);
    ExpectNear(line.Up(), {0, -1, 0}, "towards -y", 1e-5f);

    // Coinciding markers: a line of length 0 that keeps its rotation.
    const glm::quat before = line.Rotation();
    // Two equal positions give no direction to turn towards, so the rotation must stay exactly as
    // the previous call left it.
    right.SetLocalPosition({0, 0, 0});
    markers.DrawLS(left, right);
    EXPECT_EQ(line.LocalScale().y, 0.0f);
    EXPECT_EQ(line.Rotation(), before);
    // Markers apart in height only: the length counts it, the direction has no x-y part.
    right.SetLocalPosition({0, 0, 0.06f});
    markers.DrawLS(left, right);
    EXPECT_FLOAT_EQ(line.LocalScale().y, 0.03f);
    EXPECT_EQ(line.Rotation(), before);
}

TEST(CameraMoveReset, RestoresThePoseOfStartUpExactly) {
    TestFrameDriver driver;
    HeadlessReviewScene scene(driver.loop);
    // The pose is set before the first frame and differs from zero in each part that is checked,
    // so a reset to a zero pose would not pass.
    scene.camera.transform.SetPosition({0.1f, 0.2f, -1.3f});
    scene.camera.transform.SetLocalEulerAngles({10, 20, 5});
    scene.model.SetLocalEulerAngles({0, 30, 0});
    // One touch then turns at once instead of first waiting to be classified as a long press.
    scene.cameraMove.longPressPans = false;
    driver.RunFrames(1);  // start-up records the pose
    const glm::vec3 pos = scene.camera.transform.Position();
    const glm::vec3 rot = scene.camera.transform.LocalEulerAngles();

    scene.MoveBtn.OnPointerDown(PointerButton::Touch);
    scene.input.PressTouch(0, {500, 500});
    driver.RunFrames(1);
    // The two frames that drag straight down tilt by 2° each, which moves the camera around the
    // model and leaves RotV at 4.
    for (glm::vec2 d : {glm::vec2(-9, 1), glm::vec2(0, -9), glm::vec2(0, -9), glm::vec2(8, 0)}) {
        scene.input.MoveTouchBy(0, d);
        driver.RunFrames(1);
    }
    // The primary mouse button pans, but only when no touch is present, so the touches are
    // released along with it.
    scene.input.SetMouseButton(0, true);
    scene.input.SetAxis("Mouse X", -3);
    scene.input.ReleaseAllTouches();
    driver.RunFrames(2);
    // Without these two checks the test would also pass if the gestures had moved nothing.
    ASSERT_NE(scene.camera.transform.Position(), pos);
    ASSERT_NE(scene.cameraMove.RotV(), 0.0f);

    // No frame runs after Reset, so the pose has to be back when the call returns. The exact
    // comparisons need the recorded values themselves, not the gestures' steps undone one by one.
    scene.cameraMove.Reset();
    EXPECT_EQ(scene.camera.transform.Position(), pos);
    EXPECT_EQ(scene.camera.transform.LocalEulerAngles(), rot);
    EXPECT_EQ(scene.model.LocalEulerAngles(), glm::vec3(0, 30, 0));
    EXPECT_EQ(scene.cameraMove.RotV(), 0.0f);
}

TEST(CameraMovePanels, EnlargedViewPanelsAndTheView) {
    TestFrameDriver driver;
    HeadlessReviewScene scene(driver.loop);
    CameraMove& c = scene.cameraMove;
    // Encodes the visible panels as four characters in the order mesh, video, 3D image, magnified
    // view, with '-' for a hidden one. It reads the scene anew at each call.
    auto shown = [&] {
        return std::string() + (scene.Mesh.Visible() ? "M" : "-") + (scene.Video.Visible() ? "V" : "-") +
               (scene.Image3D.Visible() ? "I" : "-") + (scene.Magnify.Visible() ? "G" : "-");
    };
    c.OpenVideo();
    EXPECT_EQ(shown(), "MV-G");
    // Opening the image while the video is showing replaces the video; the mesh and the magnified
    // view stay, with no close in between.
    c.OpenImage3D();
    EXPECT_EQ(shown(), "M-IG");
    c.CloseBtn();
    EXPECT_EQ(shown(), "----");
    c.Set3DActive(false);
    EXPECT_FALSE(scene.target.Visible());
    c.Set3DActive(true);
    EXPECT_TRUE(scene.target.Visible());
}

}  // namespace
}  // namespace footstation
