// 3D transforms, camera rays and the ray cast.

#include "platform/transform.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/camera.h"

namespace footstation {
namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, EulerAnglesTurnZThenXThenY) {
    // Each axis alone, then the order: z first (x axis → y), then x (y → z), then y (z → x).
    ExpectNear(EulerToRotation({90, 0, 0}) * glm::vec3(0, 1, 0), {0, 0, 1});
    ExpectNear(EulerToRotation({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
    ExpectNear(EulerToRotation({0, 0, 90}) * glm::vec3(1, 0, 0), {0, 1, 0});
    ExpectNear(EulerToRotation({90, 90, 90}) * glm::vec3(1, 0, 0), {1, 0, 0});
    for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(350, 0, 0), glm::vec3(45, 200, 300), glm::vec3(0, 0, 0)})
        ExpectNear(RotationToEuler(EulerToRotation(e)), e, 1e-3f);
}

TEST(Transform, WorldAndLocalThroughAParent) {
    Transform parent, child;
    parent.SetPosition({1, 2, 3});
    parent.SetLocalEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    child.SetParent(&parent, false);
    child.SetLocalPosition({0, 0, 1});
    ExpectNear(child.Position(), {3, 2, 3});  // +z turned onto +x, scaled by 2
    child.SetPosition({1, 5, 3});
    ExpectNear(child.LocalPosition(), {0, 1.5f, 0});
    ExpectNear(child.Forward(), {1, 0, 0});
    // Re-parented keeping its world placement.
    child.SetParent(nullptr);
    ExpectNear(child.Position(), {1, 5, 3});
    ExpectNear(child.Forward(), {1, 0, 0});
    // The angles as set are read back as set.
    child.SetLocalEulerAngles({12.3f, 45.6f, 78.9f});
    EXPECT_EQ(child.LocalEulerAngles(), glm::vec3(12.3f, 45.6f, 78.9f));
}

TEST(Transform, TranslateRotateAndOrbit) {
    Transform t;
    t.SetLocalEulerAngles({0, 90, 0});  // own right is world −z
    t.Translate({1, 0, 0}, Space::Self);
    ExpectNear(t.Position(), {0, 0, -1});
    t.Translate({1, 0, 0}, Space::World);
    ExpectNear(t.Position(), {1, 0, -1});
    t.Rotate({0, 1, 0}, -90, Space::Self);
    ExpectNear(t.Right(), {1, 0, 0});
    // Orbit about the origin around world x by 90°: from (0, 0, −1) to (0, 1, 0), facing turned too.
    Transform cam;
    cam.SetPosition({0, 0, -1});
    cam.RotateAround({0, 0, 0}, {1, 0, 0}, 90);
    ExpectNear(cam.Position(), {0, 1, 0});
    ExpectNear(cam.Forward(), {0, -1, 0});
    ExpectNear(cam.Up(), {0, 0, 1});
}

TEST(Camera, RaysThroughScreenPointsHitTheNearestCollider) {
    Camera camera;
    camera.pixelSize = {200, 100};
    camera.fieldOfView = 90;
    camera.transform.SetPosition({0, 0, -5});
    const Ray centre = camera.ScreenPointToRay({100, 50, 0});
    ExpectNear(centre.direction, {0, 0, 1});
    // The top-right corner: tan 45° = 1 up, times the aspect 2 across.
    ExpectNear(camera.ScreenPointToRay({200, 100, 0}).direction, glm::normalize(glm::vec3(2, 1, 1)));

    Transform box, ball;
    box.SetLocalScale({2, 2, 2});  // a unit box scaled to 2 × 2 × 2
    ball.SetPosition({0, 0, -3});
    BoxCollider boxCollider(box, {1, 1, 1});
    SphereCollider ballCollider(ball, 0.5f);
    ColliderScene scene;
    scene.Add(boxCollider);
    ExpectNear(*scene.Raycast(centre), {0, 0, -1});
    scene.Add(ballCollider);
    ExpectNear(*scene.Raycast(centre), {0, 0, -3.5f});
    EXPECT_FALSE(scene.Raycast(camera.ScreenPointToRay({0, 0, 0})));
    EXPECT_FALSE(scene.Raycast({{0, 0, 5}, {0, 0, 1}}));  // everything behind the ray
}

}  // namespace
}  // namespace footstation
