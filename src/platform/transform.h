#pragma once
// Where a 3D scene object is: a position, rotation and scale relative to a parent, on GLM.
//
// Axes: x to the right, y up, z forward; a camera looks along its own +z. Angles are in degrees.
// Euler angles (x, y, z) turn an object first by z about the z axis, then by x about the x axis,
// then by y about the y axis (rotation = Ry · Rx · Rz); read back, each lies in [0, 360).
//
// The math is the same on every host, so this is a concrete class: the host's 3D view mirrors
// each node's world matrix, and tests use the class as it is.

#include <optional>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace footstation {

enum class Space { Self, World };

// The rotation of Euler angles (degrees), in the order z, x, y.
glm::quat EulerToRotation(glm::vec3 eulerDegrees);
// Euler angles (degrees, each in [0, 360)) of a rotation, in the order z, x, y.
glm::vec3 RotationToEuler(const glm::quat& rotation);

class Transform {
public:
    Transform() = default;
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    // Relative to the parent (to the world when there is none).
    glm::vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(glm::vec3 p) { localPosition_ = p; }
    glm::quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& q);
    // The angles last set, as they were set, while nothing else has turned the object since;
    // otherwise computed from the rotation.
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(glm::vec3 eulerDegrees);
    glm::vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(glm::vec3 s) { localScale_ = s; }

    // In the world.
    glm::vec3 Position() const;
    void SetPosition(glm::vec3 worldPosition);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& worldRotation);
    glm::vec3 EulerAngles() const { return RotationToEuler(Rotation()); }
    void SetEulerAngles(glm::vec3 eulerDegrees) { SetRotation(EulerToRotation(eulerDegrees)); }

    // The object's own axes in world space (unit vectors).
    glm::vec3 Up() const;
    glm::vec3 Right() const;
    glm::vec3 Forward() const;

    Transform* Parent() const { return parent_; }
    // With `worldPositionStays` the object keeps its world position and rotation (its local
    // values change), otherwise it keeps its local values. The parent must outlive the child.
    void SetParent(Transform* parent, bool worldPositionStays = true);

    glm::mat4 LocalToWorldMatrix() const;

    // Moves by `offset`: in the object's own axes (turned by its world rotation, not scaled) or in
    // world axes.
    void Translate(glm::vec3 offset, Space space = Space::Self);
    // Turns by `angleDegrees` about `axis`, given in the object's own axes or in world axes.
    void Rotate(glm::vec3 axis, float angleDegrees, Space space = Space::Self);
    // Orbits about the world point `point` around the world axis `axis`: position and rotation both
    // change.
    void RotateAround(glm::vec3 point, glm::vec3 axis, float angleDegrees);

private:
    glm::vec3 localPosition_{0.0f, 0.0f, 0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f, 1.0f, 1.0f};
    std::optional<glm::vec3> localEulerHint_;
    Transform* parent_ = nullptr;
};

}  // namespace footstation
