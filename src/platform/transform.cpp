/*
 * Works out where an object is from its local position, rotation and scale and those of its
 * ancestors. World values are not stored: the world getters walk up the parent chain, and the
 * world setters convert into the parent's space before storing. A change to a parent therefore
 * shows in its children at their next read.
 */
#include "platform/transform.h"

#include <cmath>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

namespace footstation {
namespace {

constexpr glm::vec3 kX{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 kY{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 kZ{0.0f, 0.0f, 1.0f};

float Wrap360(float degrees) {
    // fmod keeps the sign: -450 gives -90, which becomes 270.
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // fmod of a tiny negative value plus 360 rounds to 360.
    if (d >= 360.0f) d = 0.0f;
    return d;
}

}  // namespace

glm::quat EulerToRotation(glm::vec3 e) {
    return glm::angleAxis(glm::radians(e.y), kY) * glm::angleAxis(glm::radians(e.x), kX) *
           glm::angleAxis(glm::radians(e.z), kZ);
}

glm::vec3 RotationToEuler(const glm::quat& rotation) {
    float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
    // Normalized first, because a quaternion of another length does not convert to a pure rotation
    // matrix.
    glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(rotation)), yaw, pitch, roll);
    return {Wrap360(glm::degrees(pitch)), Wrap360(glm::degrees(yaw)), Wrap360(glm::degrees(roll))};
}

void Transform::SetLocalRotation(const glm::quat& q) {
    localRotation_ = q;
    // The remembered angles no longer describe this rotation, so LocalEulerAngles must compute
    // them again.
    localEulerHint_.reset();
}

glm::vec3 Transform::LocalEulerAngles() const {
    return localEulerHint_ ? *localEulerHint_ : RotationToEuler(localRotation_);
}

void Transform::SetLocalEulerAngles(glm::vec3 eulerDegrees) {
    localRotation_ = EulerToRotation(eulerDegrees);
    // Kept as given: 370 reads back as 370, where the rotation alone would give 10.
    localEulerHint_ = eulerDegrees;
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    // Recurses to the root; a point is scaled first, then turned, then moved, and after that goes
    // through the parent's matrix.
    return parent_ ? parent_->LocalToWorldMatrix() * local : local;
}

glm::vec3 Transform::Position() const {
    if (!parent_) return localPosition_;
    return glm::vec3(parent_->LocalToWorldMatrix() * glm::vec4(localPosition_, 1.0f));
}

void Transform::SetPosition(glm::vec3 worldPosition) {
    if (!parent_) {
        localPosition_ = worldPosition;
        return;
    }
    // The parent's matrix must be invertible, so no scale component in the chain above may be 0.
    localPosition_ = glm::vec3(glm::inverse(parent_->LocalToWorldMatrix()) * glm::vec4(worldPosition, 1.0f));
}

// Combines rotations only; scales in the chain have no part in it.
glm::quat Transform::Rotation() const { return parent_ ? parent_->Rotation() * localRotation_ : localRotation_; }

void Transform::SetRotation(const glm::quat& worldRotation) {
    // World = parent * local, so local = inverse(parent) * world.
    SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * worldRotation : worldRotation);
}

glm::vec3 Transform::Up() const { return Rotation() * kY; }
glm::vec3 Transform::Right() const { return Rotation() * kX; }
glm::vec3 Transform::Forward() const { return Rotation() * kZ; }

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (!worldPositionStays) {
        parent_ = parent;
        return;
    }
    // Read while the old parent still applies; after the switch these would give different values.
    // The local scale is not adjusted.
    const glm::vec3 p = Position();
    const glm::quat q = Rotation();
    parent_ = parent;
    SetPosition(p);
    SetRotation(q);
}

void Transform::Translate(glm::vec3 offset, Space space) {
    SetPosition(Position() + (space == Space::Self ? Rotation() * offset : offset));
}

void Transform::Rotate(glm::vec3 axis, float angleDegrees, Space space) {
    // The axis may have any length except 0, which cannot be normalized.
    const glm::quat turn = glm::angleAxis(glm::radians(angleDegrees), glm::normalize(axis));
    // A turn multiplied on the right acts in the object's own axes, one on the left in world axes.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * turn);
    else
        SetRotation(turn * Rotation());
}

void Transform::RotateAround(glm::vec3 point, glm::vec3 axis, float angleDegrees) {
    const glm::quat turn = glm::angleAxis(glm::radians(angleDegrees), glm::normalize(axis));
    // Turns the arm from the point to the object: 90 degrees about y around the origin takes (0,
    // 0, 1) to (1, 0, 0).
    SetPosition(point + turn * (Position() - point));
    SetRotation(turn * Rotation());
}

}  // namespace footstation
