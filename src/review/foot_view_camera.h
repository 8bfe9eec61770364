#pragma once
// The review's 3D foot view as the review drives it: the orbit camera of view/camera_move.h
// implements it, so the review needs nothing of the view layer above it.

#include <glm/vec2.hpp>

namespace footstation {

class FootViewCamera {
public:
    virtual ~FootViewCamera() = default;
    // Puts the camera and the model back where they were at start-up.
    virtual void Reset() = 0;
    // The load cylinders' heights from the left and right loads (total units).
    virtual void SetCylinder(float left, float right) = 0;
    // Places the foot markers from the review's panel positions and the centre marker between
    // them at `bili` (0 at the left marker, 1 at the right).
    virtual void SetPos(glm::vec2 left, glm::vec2 right, float bili) = 0;
};

}  // namespace footstation
