#pragma once
// The review's 3D foot view: the foot markers (view/foot_markers.h), the view camera and the foot
// model, turned, tilted, panned and zoomed by touch and mouse while one of two hold buttons is held.
//
// Gestures, in the frame's last pass (LateUpdate), only while a hold lasts:
//   one finger dragged         turns the model about its own up axis (left +rotSpeed°, right
//                              −rotSpeed° per frame) or orbits the camera about the model around
//                              the world x axis (down +, up −), the tilt kept within ±maxRotV
//   one finger held still      (0.2 s, under 2 pixels of movement; `longPressPans`) then dragged:
//                              pans the camera against the drag, at deltaMoveSpeed units a second
//   two fingers                zoom towards the point between them, in proportion to the change
//                              of their distance
// Each step is a fixed angle or speed per frame: the size of the motion only chooses the direction.
// With the mouse (when no touch is present): the primary button held on a hold button pans, the
// secondary turns and tilts like one finger, and the wheel zooms towards the point under the
// pointer while the pointer is over a hold button or a hold lasts.
//
// Gesture mode, once a frame: no hold or no touch → NoneFinger (routines stopped, flags cleared);
// one touch from NoneFinger → OneFingerRot (after the long-press classification, when it is on);
// two touches → TwoFingerZoom; one touch after a pinch, or three and more touches → unchanged.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/component.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/scene_object.h"
#include "platform/transform.h"
#include "review/foot_view_camera.h"
#include "view/foot_markers.h"
#include "view/my_button.h"

namespace footstation {

enum class TouchType : std::int32_t { NoneFinger = 0, OneFingerMove = 1, OneFingerRot = 2, TwoFingerZoom = 3 };

class CameraMove : public Component, public FootViewCamera {
public:
    CameraMove() { name = "CameraMove"; }

    // Scene links.
    SceneObject* target = nullptr;         // root of the 3D foot view (Set3DActive)
    MyButton* MoveBtn = nullptr;           // hold button of the normal view
    Transform* leftPoint = nullptr;        // left-foot marker
    Transform* rightPoint = nullptr;       // right-foot marker
    Transform* centerPoint = nullptr;      // combined-centre marker
    MyButton* MagnifyMoveBtn = nullptr;    // hold button of the enlarged view
    SceneObject* Mesh = nullptr;           // backdrop of the enlarged view
    SceneObject* Video = nullptr;          // video panel of the enlarged view
    SceneObject* Image3D = nullptr;        // 3D panel of the enlarged view
    SceneObject* Magnify = nullptr;        // the enlarged-view panel
    Transform* MyLine = nullptr;           // the line between the foot markers
    Camera* myCamera = nullptr;            // the camera the gestures move
    Transform* zoomTarget = nullptr;       // zoom focus, moved to the point under the pointer
    Transform* model = nullptr;            // the foot model
    Transform* transform = nullptr;        // the object carrying this component (vertical pans
                                           // follow its up axis; none: the world's)
    const Input* input = nullptr;          // touches, mouse and keys
    const RayCaster* physics = nullptr;    // ray casts for the zoom focus

    // Settings.
    std::int32_t zoomRate = 40;        // zoom speed factor
    float maxObservationDis = 0.0f;    // beyond this camera-to-focus distance zooming out is refused
    float minObservationDis = 0.0f;    // below it zooming in is refused
    float maxDisH = 2.0f;              // bound of the camera's world x for horizontal pans
    float maxDisV = 5.0f;              // bound of the camera's world y for vertical pans
    float deltaMoveSpeed = 2.0f;       // pan speed, scene units per second
    float rotSpeed = 2.0f;             // degrees per frame
    float maxRotV = 90.0f;             // limit of the accumulated tilt, degrees
    bool longPressPans = true;         // one finger held still for 0.2 s pans instead of turning

    // Working state.
    glm::vec3 cameraInitialPos{0.0f};
    glm::vec3 cameraInitialRot{0.0f};
    glm::vec3 modelInitialRot{0.0f};
    float currentObservationDis = 0.0f;
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    glm::vec3 zoomDir{0.0f};

    // Start-up: Init, then the hold buttons' press and release set and clear the hold.
    void Start() override;
    // The gesture step.
    void LateUpdate() override;

    void Init();
    void Reset() override;
    void SetCylinder(float left, float right) override;
    void SetPos(glm::vec2 left, glm::vec2 right, float bili) override;
    void Set3DActive(bool isActive);
    void OpenVideo();
    void OpenImage3D();
    void CloseBtn();

    void RotByOneFinger();
    void MoveByOneFinger();
    Routine IZoomByTwoFinger();
    void MoveByDeltaDistance(bool Hmoving, bool positiveDir);
    void Zoom(glm::vec3 zoomDir, float zoomDis);
    void MoveByMouse0();
    void RotByMouse1();
    void ZoomByScrollWheel();

    // Read-only views of the private state (diagnostics and tests).
    TouchType CurrentTouchType() const { return touchType; }
    float RotV() const { return rotV; }
    bool IsMove() const { return isMove; }
    bool IsZoomingByTwoFinger() const { return isStartIZoomByTwoFinger; }
    bool IsJudgingLongPress() const { return isStartIJudgeLongPress; }

private:
    FootMarkers Markers() const { return {leftPoint, rightPoint, centerPoint, MyLine}; }
    void DrawLS(const Transform& startP, const Transform& finalP);
    void MoveByFinger();
    void ResetGesture();
    void MoveByMouse();
    Routine IJudgeLongPress();
    // Turn or tilt by a motion (dx, dy): the rule shared by the finger and the secondary button.
    void TurnOrTilt(float dx, float dy);
    // Aim: the zoom focus to the first hit of the ray through a screen point (kept on a miss).
    void AimAt(glm::vec3 screenPoint);
    // Measure: currentObservationDis and zoomDir from the camera to the zoom focus.
    void MeasureZoomTarget();
    float FrameTime() const;

    bool isMove = false;
    bool isPointerOver = false;  // a pointer is over a hold button (the wheel zooms)
    float rotV = 0.0f;
    Touch firstFinger;
    Touch secondFinger;
    TouchType touchType = TouchType::NoneFinger;
    glm::vec2 deltaPos{0.0f};
    bool isStartIJudgeLongPress = false;
    bool isStartIZoomByTwoFinger = false;
    float twoFingerOldDis = 0.0f;
    float twoFingerNewDis = 0.0f;
};

}  // namespace footstation
