/*
 * Turns screen points into world-space rays and finds where a ray first meets a collider. Each
 * Intersect returns a distance along the ray, or nothing on a miss, and Raycast turns the smallest
 * distance into a point.
 */
#include "platform/camera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace footstation {

Ray Camera::ScreenPointToRay(glm::vec3 screenPoint) const {
    // The field of view is vertical, in degrees; the aspect ratio widens x.
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float aspect = pixelSize.y > 0.0f ? pixelSize.x / pixelSize.y : 1.0f;
    // Maps pixels to -1..1: at width 800, x = 600 gives 0.5. A zero size gives the centre.
    const float nx = pixelSize.x > 0.0f ? 2.0f * screenPoint.x / pixelSize.x - 1.0f : 0.0f;
    const float ny = pixelSize.y > 0.0f ? 2.0f * screenPoint.y / pixelSize.y - 1.0f : 0.0f;
    const glm::vec3 local{nx * tanHalf * aspect, ny * tanHalf, 1.0f};
    return {transform.Position(), glm::normalize(transform.Rotation() * local)};
}

std::optional<float> SphereCollider::Intersect(const Ray& ray) const {
    const glm::vec3 oc = ray.origin - transform_.Position();
    const float b = glm::dot(oc, ray.direction);
    // Solves the quadratic with a leading factor of 1, so the direction must have unit length.
    // From 5 away towards a sphere of radius 1: b = -5, c = 24, disc = 1, near = 4.
    const float c = glm::dot(oc, oc) - radius_ * radius_;
    const float disc = b * b - c;
    if (disc < 0.0f) return std::nullopt;
    const float root = std::sqrt(disc);
    const float near = -b - root;
    if (near >= 0.0f) return near;
    const float far = -b + root;
    if (far >= 0.0f) return 0.0f;  // the origin is inside: the ray hits at once
    return std::nullopt;
}

std::optional<float> BoxCollider::Intersect(const Ray& ray) const {
    // Slab test in the box's own space, where it is axis-aligned about the origin; distances along
    // the ray are the same in both spaces because the direction is carried over unnormalised.
    const glm::mat4 toLocal = glm::inverse(transform_.LocalToWorldMatrix());
    const glm::vec3 o = glm::vec3(toLocal * glm::vec4(ray.origin, 1.0f));
    const glm::vec3 d = glm::vec3(toLocal * glm::vec4(ray.direction, 0.0f));
    const glm::vec3 half = size_ * 0.5f;
    // Starting at 0 makes an origin inside the box hit at once and a box behind the ray miss.
    float tMin = 0.0f;
    float tMax = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        // Parallel to this pair of faces, the ray misses unless it starts between them; dividing
        // would be unsafe.
        if (std::fabs(d[axis]) < 1e-12f) {
            if (o[axis] < -half[axis] || o[axis] > half[axis]) return std::nullopt;
            continue;
        }
        float t1 = (-half[axis] - o[axis]) / d[axis];
        float t2 = (half[axis] - o[axis]) / d[axis];
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return std::nullopt;
    }
    return tMin;
}

std::optional<glm::vec3> ColliderScene::Raycast(const Ray& ray) const {
    std::optional<float> best;
    for (const Collider* c : colliders_) {
        const auto t = c->Intersect(ray);
        // On equal distances the earlier collider's value stays.
        if (t && (!best || *t < *best)) best = t;
    }
    if (!best) return std::nullopt;
    return ray.origin + ray.direction * *best;
}

}  // namespace footstation
