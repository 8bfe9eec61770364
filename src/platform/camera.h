#pragma once
// A 3D view's camera with rays through screen points, and a ray cast against the scene's
// colliders. Screen points are in pixels from the bottom-left corner of the view.

#include <memory>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/transform.h"

namespace footstation {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

// A perspective camera looking along its transform's +z.
class Camera {
public:
    Transform transform;
    float fieldOfView = 60.0f;         // vertical, degrees
    glm::vec2 pixelSize{1920.0f, 1080.0f};  // the view in pixels

    // The ray from the camera's position through a screen point (its z is ignored).
    Ray ScreenPointToRay(glm::vec3 screenPoint) const;
};

// What a ray can hit: a shape placed by a transform.
class Collider {
public:
    virtual ~Collider() = default;
    // Distance along the ray to the first hit at or ahead of its origin.
    virtual std::optional<float> Intersect(const Ray& ray) const = 0;
};

// A sphere about the transform's world position, of radius `radius` world units.
class SphereCollider final : public Collider {
public:
    SphereCollider(const Transform& transform, float radius) : transform_(transform), radius_(radius) {}
    std::optional<float> Intersect(const Ray& ray) const override;

private:
    const Transform& transform_;
    float radius_;
};

// A box of `size` in the transform's own axes (scaled and turned with it), about its position.
class BoxCollider final : public Collider {
public:
    BoxCollider(const Transform& transform, glm::vec3 size) : transform_(transform), size_(size) {}
    std::optional<float> Intersect(const Ray& ray) const override;

private:
    const Transform& transform_;
    glm::vec3 size_;
};

// The ray cast a host's physics offers: the first hit point of a ray of unlimited length.
class RayCaster {
public:
    virtual ~RayCaster() = default;
    virtual std::optional<glm::vec3> Raycast(const Ray& ray) const = 0;
};

// The headless scene's colliders (not owned).
class ColliderScene final : public RayCaster {
public:
    void Add(const Collider& collider) { colliders_.push_back(&collider); }
    std::optional<glm::vec3> Raycast(const Ray& ray) const override;

private:
    std::vector<const Collider*> colliders_;
};

}  // namespace footstation
