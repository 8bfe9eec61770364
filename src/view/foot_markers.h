#pragma once
// The 3D foot view's markers, shared by both camera components: a left-foot, a right-foot and a
// combined-centre marker on the plate, and a line joining the two foot markers.
//
// Geometry: markers and line are cylinders whose length axis is their local y and that span 2
// units along it at scale 1. A marker's local x and y place it on the plate (its parent); its
// local z and its local y scale carry its load, 0.001 scene units per total unit. The 2D review's
// panel positions map onto the plate as
//
//   panel          plate (local)
//   vertical y  →  x = y / 1200 × 0.15
//   horizontal x → y = x / 1200 × −0.15 (left foot), x / 1200 × 0.15 (right foot)
//
// i.e. 1200 panel units to 0.15 scene units, the left foot's sideways axis mirrored.

#include <glm/vec2.hpp>

#include "platform/transform.h"

namespace footstation {

struct FootMarkers {
    Transform* leftPoint = nullptr;
    Transform* rightPoint = nullptr;
    Transform* centerPoint = nullptr;
    Transform* MyLine = nullptr;

    // Heights from the left and right loads (total units), unclamped: a negative load gives a
    // negative offset and scale.
    void SetCylinder(float left, float right) const;
    // Places the foot markers from the review's panel positions and the centre marker between
    // them at `bili` (0 at the left marker, 1 at the right; clamped), then joins them with the line.
    void SetPos(glm::vec2 left, glm::vec2 right, float bili) const;
    // Puts the line half-way between the two objects in the world x-y plane, turned from its up
    // axis onto their direction, with a length (y scale) of half their full 3D distance. When the
    // direction has no x-y part the line keeps its present rotation.
    void DrawLS(const Transform& startP, const Transform& finalP) const;
};

}  // namespace footstation
