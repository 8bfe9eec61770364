#include "view/foot_markers.h"

#include <algorithm>
#include <cmath>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

namespace footstation {
namespace {

constexpr float kLoadToScene = 0.001f;   // scene units of height per total unit
constexpr float kPanelUnits = 1200.0f;   // panel units that map onto kPlateUnits
constexpr float kPlateUnits = 0.15f;     // scene units

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void FootMarkers::SetCylinder(float left, float right) const {
    auto setZ = [](Transform* t, float z) {
        glm::vec3 p = t->LocalPosition();
        p.z = z;
        t->SetLocalPosition(p);
    };
    auto setScaleY = [](Transform* t, float y) {
        glm::vec3 s = t->LocalScale();
        s.y = y;
        t->SetLocalScale(s);
    };
    setZ(leftPoint, left * kLoadToScene);
    setZ(rightPoint, right * kLoadToScene);
    setZ(centerPoint, (left + right) * kLoadToScene);
    setScaleY(leftPoint, left * kLoadToScene);
    setScaleY(rightPoint, right * kLoadToScene);
    setScaleY(centerPoint, (left + right) * kLoadToScene);
}

void FootMarkers::SetPos(glm::vec2 left, glm::vec2 right, float bili) const {
    leftPoint->SetLocalPosition(
        {left.y / kPanelUnits * kPlateUnits, left.x / kPanelUnits * -kPlateUnits, leftPoint->LocalPosition().z});
    rightPoint->SetLocalPosition(
        {right.y / kPanelUnits * kPlateUnits, right.x / kPanelUnits * kPlateUnits, rightPoint->LocalPosition().z});
    const glm::vec3 l = leftPoint->Position();
    const glm::vec3 r = rightPoint->Position();
    const float t = std::clamp(bili, 0.0f, 1.0f);
    // The centre keeps its world z: a place that is not a number (a sample holding NaN) would
    // make that z NaN through the plate's turn and keep it so, so the centre stays put instead.
    const glm::vec3 c{l.x + t * (r.x - l.x), l.y + t * (r.y - l.y), centerPoint->Position().z};
    if (Finite(c)) centerPoint->SetPosition(c);
    DrawLS(*leftPoint, *rightPoint);
}

void FootMarkers::DrawLS(const Transform& startP, const Transform& finalP) const {
    const glm::vec3 s = startP.Position();
    const glm::vec3 f = finalP.Position();
    if (!Finite(s) || !Finite(f)) return;  // the line stays where it was, as the centre does
    MyLine->SetPosition({(s.x + f.x) * 0.5f, (s.y + f.y) * 0.5f, MyLine->Position().z});
    const glm::vec3 direction{f.x - s.x, f.y - s.y, 0.0f};
    const float length = glm::length(direction);
    if (length > 0.0f) MyLine->SetRotation(glm::rotation(glm::vec3(0.0f, 1.0f, 0.0f), direction / length));
    MyLine->SetLocalScale({0.005f, glm::distance(s, f) * 0.5f, 0.005f});
}

}  // namespace footstation
