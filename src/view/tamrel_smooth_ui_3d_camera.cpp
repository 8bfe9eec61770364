/*
 * Orbits the camera around the pivot in two stages: input moves the target angles and distance,
 * then the present values ease after them and give the pose. Start takes the first angles and
 * hooks the hold button, whose isMove flag gates LateUpdate. Wheel and pinch share targetDistance
 * and its limits.
 */
#include "view/tamrel_smooth_ui_3d_camera.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "core/frame_loop.h"
#include "view/easing.h"

namespace footstation {
namespace {

constexpr float kSmoothTime = 0.5f;    // seconds
constexpr float kDragFactor = 0.02f;   // degrees per unit of motion and speed

}  // namespace

// One wrap only: with limits ±90, 400 becomes 40, but 800 becomes 440 and ends at 90.
float TamrelSmoothUi3DCamera::ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    if (angle < min) return min;
    if (angle > max) return max;
    return angle;
}

// Present and target angles are set alike, so the view does not ease towards an older target.
void TamrelSmoothUi3DCamera::TakeAnglesFrom(glm::vec3 euler) {
    targetDistance = 1.0f;
    x = euler.x;
    y = ClampAngle(euler.y, yMinLimit, yMaxLimit);
    targetX = x;
    targetY = y;
}

void TamrelSmoothUi3DCamera::Start() {
    TakeAnglesFrom(transform ? transform->EulerAngles() : glm::vec3(0.0f));
    if (MoveBtn) {
        MoveBtn->onButtonDown.AddListener([this] { isMove = true; });
        MoveBtn->onButtonUp.AddListener([this] { isMove = false; });
    }
}

void TamrelSmoothUi3DCamera::LateUpdate() {
    // Releasing the button stops the easing too: the view stays where it is and goes on towards
    // its targets at the next hold.
    if (!isMove || !pivot || !transform) return;
    const float dt = Loop() ? static_cast<float>(Loop()->DeltaTime()) : 0.0f;

    const float wheel = input->GetAxis("Mouse ScrollWheel");
    // Only the wheel's sign counts, so a fast spin moves the target no further per frame than a
    // slow one.
    if (wheel > 0.0f) targetDistance -= zoomSpeed;
    if (wheel < 0.0f) targetDistance += zoomSpeed;
    targetDistance = std::clamp(targetDistance, minDistance, maxDistance);

    const bool control = input->GetKey(KeyCode::LeftControl) || input->GetKey(KeyCode::RightControl);
    if (input->GetMouseButton(0) || (input->GetMouseButton(1) && control)) {
        const float mx = input->GetAxis("Mouse X");
        const float my = input->GetAxis("Mouse Y");
        const float a = mx * xSpeed;
        const float b = my * ySpeed;
        // The larger motion wins and a tie turns the view. With speeds of 250, a motion of (2, 1)
        // compares 500 with 250 and adds 2 × 250 × 0.02 = 10 degrees to targetX.
        if (std::fabs(a) >= std::fabs(b))
            targetX += mx * xSpeed * kDragFactor;
        else if (allowYTilt)
            targetY = ClampAngle(targetY + my * ySpeed * -kDragFactor, yMinLimit, yMaxLimit);
    }

    x = SmoothDampAngle(x, targetX, xVelocity, kSmoothTime, dt);
    y = allowYTilt ? SmoothDampAngle(y, targetY, yVelocity, kSmoothTime, dt) : targetY;
    // The turn x is applied first, about the line of sight, so it leaves the offset (0, 0,
    // −distance) unchanged; only the tilt y moves the camera around the pivot.
    const glm::quat rotation = EulerToRotation({y, 0.0f, x});
    distance = SmoothDamp(distance, targetDistance, zoomVelocity, kSmoothTime, dt);
    transform->SetRotation(rotation);
    transform->SetPosition(pivot->Position() + rotation * glm::vec3(0.0f, 0.0f, -distance) + pivotOffset);

    // Runs after the pose is applied, so a pinch shows from the next held frame.
    if (input->TouchCount() >= 2) ScaleModel();
}

void TamrelSmoothUi3DCamera::ScaleModel() {
    const Touch t1 = input->GetTouch(0);
    const Touch t2 = input->GetTouch(1);
    // A new second finger only sets the baseline; comparing it with touches of an earlier gesture
    // would cause a false zoom step.
    if (t2.phase == TouchPhase::Began) {
        oldTouch2 = t2;
        oldTouch1 = t1;
        return;
    }
    // A gap growing from 100 to 120 gives 20, and the target drops by one zoomSpeed whatever the
    // amount.
    const float change = glm::distance(t1.position, t2.position) - glm::distance(oldTouch1.position, oldTouch2.position);
    if (change > 0.0f) targetDistance -= zoomSpeed;
    if (change < 0.0f) targetDistance += zoomSpeed;
    targetDistance = std::clamp(targetDistance, minDistance, maxDistance);
    oldTouch1 = t1;
    oldTouch2 = t2;
}

// Needs transform to be linked. The pose ignores pivot and pivotOffset until the next held frame
// places the camera around them again.
void TamrelSmoothUi3DCamera::Reset() {
    transform->SetPosition({0.0f, 0.0f, -1.0f});
    transform->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    TakeAnglesFrom(glm::vec3(0.0f));
    distance = 1.0f;
}

// The marker set is rebuilt from the links at each call, so a relinked marker is used at once.
void TamrelSmoothUi3DCamera::SetPos(glm::vec2 left, glm::vec2 right, float bili) { Markers().SetPos(left, right, bili); }
void TamrelSmoothUi3DCamera::SetCylinder(float left, float right) { Markers().SetCylinder(left, right); }
void TamrelSmoothUi3DCamera::DrawLS(const Transform& startP, const Transform& finalP) { Markers().DrawLS(startP, finalP); }
void TamrelSmoothUi3DCamera::Set3DActive(bool isActive) { target->SetVisible(isActive); }

}  // namespace footstation
