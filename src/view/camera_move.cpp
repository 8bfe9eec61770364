/*
 * Turns touch and mouse input into motion of the view camera and the foot model, once a frame in
 * LateUpdate. The hold buttons' listeners only set flags; LateUpdate reads them and picks the
 * touch mode, while the long-press test and the pinch run as routines across frames. Finger and
 * mouse paths end in the same three steps: TurnOrTilt, MoveByDeltaDistance and Zoom. Zoom relies
 * on MeasureZoomTarget having run just before it.
 */
#include "view/camera_move.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "core/frame_loop.h"

namespace footstation {
namespace {

constexpr double kLongPressSeconds = 0.2;
constexpr float kLongPressMaxPixels = 2.0f;

}  // namespace

// The listeners capture this, so the component must outlive the buttons' events. An unlinked
// button is skipped, but myCamera and model must be linked by now, since Init reads both.
void CameraMove::Start() {
    Init();
    // Every press or release of either button sets or clears the one hold flag.
    for (MyButton* b : {MoveBtn, MagnifyMoveBtn}) {
        if (!b) continue;
        b->onButtonDown.AddListener([this] { isMove = true; });
        b->onButtonUp.AddListener([this] { isMove = false; });
        b->onButtonEnter.AddListener([this] { isPointerOver = true; });
        b->onButtonExit.AddListener([this] { isPointerOver = false; });
    }
}

void CameraMove::Init() {
    cameraInitialPos = myCamera->transform.Position();
    cameraInitialRot = myCamera->transform.LocalEulerAngles();
    modelInitialRot = model->LocalEulerAngles();
}

// Position is world and rotation local, matching what Init saved. rotV counts the tilt from that
// pose, so it returns to 0 with it; otherwise the tilt limits would be off by the old amount.
void CameraMove::Reset() {
    myCamera->transform.SetPosition(cameraInitialPos);
    myCamera->transform.SetLocalEulerAngles(cameraInitialRot);
    model->SetLocalEulerAngles(modelInitialRot);
    rotV = 0.0f;
}

void CameraMove::SetCylinder(float left, float right) { Markers().SetCylinder(left, right); }
void CameraMove::SetPos(glm::vec2 left, glm::vec2 right, float bili) { Markers().SetPos(left, right, bili); }
void CameraMove::DrawLS(const Transform& startP, const Transform& finalP) { Markers().DrawLS(startP, finalP); }

void CameraMove::Set3DActive(bool isActive) { target->SetVisible(isActive); }

void CameraMove::OpenVideo() {
    Mesh->SetVisible(true);
    Video->SetVisible(true);
    Image3D->SetVisible(false);
    Magnify->SetVisible(true);
}

void CameraMove::OpenImage3D() {
    Mesh->SetVisible(true);
    Video->SetVisible(false);
    Image3D->SetVisible(true);
    Magnify->SetVisible(true);
}

void CameraMove::CloseBtn() {
    Mesh->SetVisible(false);
    Video->SetVisible(false);
    Image3D->SetVisible(false);
    Magnify->SetVisible(false);
}

// Outside a frame loop the time is 0, which makes pan and zoom steps 0; turns and tilts do not use
// it.
float CameraMove::FrameTime() const { return Loop() ? static_cast<float>(Loop()->DeltaTime()) : 0.0f; }

void CameraMove::LateUpdate() {
    if (!isMove)
        ResetGesture();
    else
        MoveByFinger();
    // Runs without a hold too, because the wheel also zooms on hover.
    MoveByMouse();
}

void CameraMove::ResetGesture() {
    touchType = TouchType::NoneFinger;
    // Ends a waiting long-press test or a running pinch; with both flags cleared, the next gesture
    // can start its own.
    StopAllRoutines();
    isStartIJudgeLongPress = false;
    isStartIZoomByTwoFinger = false;
}

void CameraMove::MoveByFinger() {
    const int touches = input->TouchCount();
    if (touches == 0) {
        ResetGesture();
        return;
    }
    if (touches == 1) {
        // The classification, when on, starts with the first touch of a gesture; while it runs the
        // rule below leaves the mode alone, and the routine sets it.
        if (longPressPans && touchType == TouchType::NoneFinger && !isStartIJudgeLongPress) {
            // The flag stays set after the routine ends, until ResetGesture, so one gesture is
            // classified once.
            isStartIJudgeLongPress = true;
            StartRoutine(IJudgeLongPress());
        }
        if (touchType == TouchType::NoneFinger && !isStartIJudgeLongPress) touchType = TouchType::OneFingerRot;
    } else if (touches == 2) {
        // Overrides a turn or pan already under way, and makes a pending long-press test give up.
        touchType = TouchType::TwoFingerZoom;
    }
    switch (touchType) {
    case TouchType::TwoFingerZoom:
        if (!isStartIZoomByTwoFinger) {
            isStartIZoomByTwoFinger = true;
            StartRoutine(IZoomByTwoFinger());
        }
        break;
    case TouchType::OneFingerRot:
        RotByOneFinger();
        break;
    case TouchType::OneFingerMove:
        MoveByOneFinger();
        break;
    case TouchType::NoneFinger:
        break;
    }
}

void CameraMove::MoveByMouse() {
    // Touch screens also report their first touch as the primary mouse button: the mouse only
    // counts while no touch is present.
    if (input->TouchCount() != 0) return;
    if (isMove || isPointerOver) ZoomByScrollWheel();
    if (!isMove) return;
    RotByMouse1();
    MoveByMouse0();
}

Routine CameraMove::IJudgeLongPress() {
    if (input->TouchCount() == 0) co_return;
    const glm::vec2 firstPos = input->GetTouch(0).position;
    co_await WaitSeconds(kLongPressSeconds);
    // A second finger meanwhile made it a pinch, which this must not undo.
    if (input->TouchCount() == 0 || touchType != TouchType::NoneFinger) co_return;
    // Only the start and end positions are compared: 1.5 pixels apart gives a pan, 2 or more a
    // turn, whatever the path between.
    const float moved = glm::distance(input->GetTouch(0).position, firstPos);
    touchType = moved < kLongPressMaxPixels ? TouchType::OneFingerMove : TouchType::OneFingerRot;
}

// The larger component decides and equal ones do nothing, so one call never both turns and tilts.
// rotV is tested before the step: with the defaults of 2° and 90°, the 45th step goes from 88 to
// 90 and the next is refused, while tilting back stays possible.
void CameraMove::TurnOrTilt(float dx, float dy) {
    mouseX = dx;
    mouseY = dy;
    const float ax = std::fabs(dx);
    const float ay = std::fabs(dy);
    if (ax > ay) {
        model->Rotate({0.0f, 1.0f, 0.0f}, dx < 0.0f ? rotSpeed : -rotSpeed, Space::Self);
    } else if (ax < ay) {
        const glm::vec3 pivot = model->Position();
        if (dy < 0.0f && rotV < maxRotV) {
            myCamera->transform.RotateAround(pivot, {1.0f, 0.0f, 0.0f}, rotSpeed);
            rotV += rotSpeed;
        } else if (dy > 0.0f && rotV > -maxRotV) {
            myCamera->transform.RotateAround(pivot, {1.0f, 0.0f, 0.0f}, -rotSpeed);
            rotV -= rotSpeed;
        }
    }
}

void CameraMove::RotByOneFinger() {
    firstFinger = input->GetTouch(0);
    if (firstFinger.phase != TouchPhase::Moved) return;
    deltaPos = firstFinger.deltaPosition;
    TurnOrTilt(deltaPos.x, deltaPos.y);
}

void CameraMove::RotByMouse1() {
    if (!input->GetMouseButton(1)) return;
    TurnOrTilt(input->GetAxis("Mouse X"), input->GetAxis("Mouse Y"));
}

// Unlike a turn, both axes count, so a diagonal drag pans both ways in one frame.
void CameraMove::MoveByOneFinger() {
    firstFinger = input->GetTouch(0);
    if (firstFinger.phase != TouchPhase::Moved) return;
    deltaPos = firstFinger.deltaPosition;
    if (deltaPos.x < 0.0f) MoveByDeltaDistance(true, true);
    if (deltaPos.x > 0.0f) MoveByDeltaDistance(true, false);
    if (deltaPos.y < 0.0f) MoveByDeltaDistance(false, true);
    if (deltaPos.y > 0.0f) MoveByDeltaDistance(false, false);
}

void CameraMove::MoveByMouse0() {
    if (!input->GetMouseButton(0)) return;
    const float x = input->GetAxis("Mouse X");
    const float y = input->GetAxis("Mouse Y");
    if (x < 0.0f) MoveByDeltaDistance(true, true);
    if (x > 0.0f) MoveByDeltaDistance(true, false);
    if (y < 0.0f) MoveByDeltaDistance(false, true);
    if (y > 0.0f) MoveByDeltaDistance(false, false);
}

// The limit is checked on the position before the step and only in the step's own direction, so a
// camera past a bound can still come back. At 2 units a second, a 0.02 s frame moves 0.04.
void CameraMove::MoveByDeltaDistance(bool Hmoving, bool positiveDir) {
    Transform& cam = myCamera->transform;
    const glm::vec3 p = cam.Position();
    const float s = deltaMoveSpeed * FrameTime();
    if (Hmoving) {
        if (positiveDir && p.x < maxDisH) cam.Translate({s, 0.0f, 0.0f}, Space::Self);
        if (!positiveDir && p.x > -maxDisH) cam.Translate({-s, 0.0f, 0.0f}, Space::Self);
    } else {
        const glm::vec3 up = transform ? transform->Up() : glm::vec3(0.0f, 1.0f, 0.0f);
        if (positiveDir && p.y < maxDisV) cam.Translate(up * s, Space::World);
        if (!positiveDir && p.y > -maxDisV) cam.Translate(up * -s, Space::World);
    }
}

// A positive distance goes towards the focus, a negative one away. maxObservationDis starts at 0,
// which refuses zooming out from any distance above 0 until it is set.
void CameraMove::Zoom(glm::vec3 direction, float zoomDis) {
    if (zoomDis < 0.0f && currentObservationDis > maxObservationDis) return;
    if (zoomDis > 0.0f && currentObservationDis < minObservationDis) return;
    myCamera->transform.Translate(direction * zoomDis, Space::World);
}

void CameraMove::AimAt(glm::vec3 screenPoint) {
    if (!physics) return;
    if (const auto hit = physics->Raycast(myCamera->ScreenPointToRay(screenPoint))) zoomTarget->SetPosition(*hit);
}

void CameraMove::MeasureZoomTarget() {
    const glm::vec3 offset = zoomTarget->Position() - myCamera->transform.Position();
    currentObservationDis = glm::length(offset);
    // With the camera on the focus there is no direction: the zero vector makes the zoom step
    // nothing and avoids dividing by 0.
    zoomDir = currentObservationDis > 0.00001f ? offset / currentObservationDis : glm::vec3(0.0f);
}

void CameraMove::ZoomByScrollWheel() {
    const float w = input->GetAxis("Mouse ScrollWheel");
    // Aims only when the wheel turns, so a pointer merely passing over leaves the focus alone.
    if (w != 0.0f) AimAt(input->MousePosition());
    MeasureZoomTarget();
    Zoom(zoomDir, w * FrameTime() * static_cast<float>(zoomRate));
}

Routine CameraMove::IZoomByTwoFinger() {
    glm::vec2 centerPos{0.0f};
    auto record = [&] {
        firstFinger = input->GetTouch(0);
        secondFinger = input->GetTouch(1);
        twoFingerOldDis = glm::distance(firstFinger.position, secondFinger.position);
        centerPos = (firstFinger.position + secondFinger.position) * 0.5f;
    };
    record();
    co_await NextFrame();
    for (;;) {
        // Fewer than two touches: end without a zoom step, the flag left set (the mode stays a
        // pinch until every touch has ended).
        if (input->TouchCount() < 2) co_return;
        firstFinger = input->GetTouch(0);
        secondFinger = input->GetTouch(1);
        twoFingerNewDis = glm::distance(firstFinger.position, secondFinger.position);
        const float change = twoFingerNewDis - twoFingerOldDis;
        if (change != 0.0f) AimAt({centerPos.x, centerPos.y, 0.0f});
        MeasureZoomTarget();
        // Fingers 10 pixels further apart in a 0.02 s frame, at the default rate: 10 × 0.02 × 40 ×
        // 0.1 = 0.8 units closer.
        Zoom(zoomDir, change * FrameTime() * static_cast<float>(zoomRate) * 0.1f);
        if (input->TouchCount() != 2) {
            // Three or more touches get here. The mode is still a pinch, so the cleared flag lets
            // MoveByFinger start a new routine.
            isStartIZoomByTwoFinger = false;
            co_return;
        }
        // Each step is measured from the previous frame, not from the start of the pinch.
        record();
        co_await NextFrame();
    }
}

}  // namespace footstation
