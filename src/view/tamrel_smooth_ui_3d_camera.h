#pragma once
// An eased orbit camera for the 3D foot view: it sits on the camera object (`transform`) and
// orbits a pivot while its hold button is held. Mouse drags turn the view about its line of sight
// (horizontal) or tilt it about the pivot (vertical, within [yMinLimit, yMaxLimit]); the wheel and
// a two-finger pinch change the distance within [minDistance, maxDistance]. Angles and distance
// ease towards their targets over 0.5 s (view/easing.h). It also carries the foot markers'
// operations (view/foot_markers.h) on its own markers.
//
// Each frame of a hold, after the other per-frame work:
//   1. wheel: targetDistance −= zoomSpeed (wheel > 0) or += zoomSpeed (wheel < 0), then clamped;
//   2. drag (primary button, or secondary with a Control key): |X·xSpeed| ≥ |Y·ySpeed| adds
//      X·xSpeed·0.02 to targetX, otherwise (with allowYTilt) targetY − Y·ySpeed·0.02, clamped;
//   3. x, y, distance eased; rotation = Euler (y, 0, x) (z first, then x);
//   4. rotation and position = pivot + rotation·(0, 0, −distance) + pivotOffset applied;
//   5. two or more touches: the pinch step (spreading brings the camera closer by zoomSpeed).

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/component.h"
#include "platform/input.h"
#include "platform/scene_object.h"
#include "platform/transform.h"
#include "view/foot_markers.h"
#include "view/my_button.h"

namespace footstation {

class TamrelSmoothUi3DCamera : public Component {
public:
    TamrelSmoothUi3DCamera() { name = "TamrelSmoothUi3DCamera"; }

    // Scene links.
    Transform* pivot = nullptr;            // the point orbited; without it nothing happens
    glm::vec3 pivotOffset{0.0f};           // added to the orbit position
    SceneObject* target = nullptr;         // root of the 3D foot view (Set3DActive)
    MyButton* MoveBtn = nullptr;           // hold button
    Transform* leftPoint = nullptr;
    Transform* rightPoint = nullptr;
    Transform* centerPoint = nullptr;
    Transform* MyLine = nullptr;
    Transform* transform = nullptr;        // the camera object carrying this component
    const Input* input = nullptr;

    // Settings.
    float distance = 1.0f;       // present, eased distance from the pivot
    float minDistance = 1.0f;
    float maxDistance = 3.0f;
    float zoomSpeed = 0.1f;      // change of targetDistance per wheel or pinch frame
    float xSpeed = 250.0f;
    float ySpeed = 250.0f;
    bool allowYTilt = true;
    float yMinLimit = -90.0f;    // degrees
    float yMaxLimit = 90.0f;

    float targetDistance = 0.0f;  // the distance eased towards; 1 from start-up

    void Start() override;
    void LateUpdate() override;

    void SetPos(glm::vec2 left, glm::vec2 right, float bili);
    void SetCylinder(float left, float right);
    void Set3DActive(bool isActive);
    void Reset();

    // Read-only views of the private state (diagnostics and tests).
    float X() const { return x; }
    float Y() const { return y; }
    float TargetX() const { return targetX; }
    float TargetY() const { return targetY; }
    bool IsMove() const { return isMove; }

    // The angle wrapped once by ±360 when beyond it, then clamped to [min, max].
    static float ClampAngle(float angle, float min, float max);

private:
    FootMarkers Markers() const { return {leftPoint, rightPoint, centerPoint, MyLine}; }
    void DrawLS(const Transform& startP, const Transform& finalP);
    void ScaleModel();
    void TakeAnglesFrom(glm::vec3 eulerDegrees);

    float x = 0.0f;
    float y = 0.0f;
    float targetX = 0.0f;
    float targetY = 0.0f;
    float xVelocity = 1.0f;
    float yVelocity = 1.0f;
    float zoomVelocity = 1.0f;
    bool isMove = false;
    Touch oldTouch1;
    Touch oldTouch2;
};

}  // namespace footstation
