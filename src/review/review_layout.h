#pragma once
// The review screen's layout: the numbers the application's scene, footctl and the tests share,
// so that what the review computes headless is what the screen shows.
//
//   item                    value
//   chart plot area         1570 × 350 screen units (the tooltip line spans the samples across
//                           1570, the tooltip markers rise 350 over the y axis's range)
//   world unit              1 mm of plate (the stance width shows world distance / 10 as cm)
//   foot panels             one per foot; world = origin + anchored position × scale
//     scale                 80 / 548 mm per unit across (posX 548 = the plate's side edge, 8 cm
//                           from its centre), 150 / 1057 mm per unit along (posY 1057 = its front
//                           or back edge, 15 cm)
//     origin                the plate's centre: left −100 mm, right +100 mm (200 mm apart)
//     left foot             mirrored across: both feet's posX count towards the outer side
//   helper markers          at rest at their panel's origin (tempZuo, tempYou); tempHe, placed by
//                           world position only, rests half-way between the plates

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/screen_element.h"

namespace footstation {

struct ReviewLayout {
    float chartPlotWidth = 1570.0f;    // screen units
    float chartPlotHeight = 350.0f;    // screen units
    float plateCentreSpacingMm = 200.0f;
    glm::vec2 panelScaleMm{80.0f / 548.0f, 150.0f / 1057.0f};  // mm per panel unit, across and along

    HeadlessPanel ZuoPanel() const {
        return {{-plateCentreSpacingMm * 0.5f, 0.0f, 0.0f}, {-panelScaleMm.x, panelScaleMm.y, 1.0f}};
    }
    HeadlessPanel YouPanel() const {
        return {{plateCentreSpacingMm * 0.5f, 0.0f, 0.0f}, {panelScaleMm.x, panelScaleMm.y, 1.0f}};
    }
    // The panel of tempHe and the combined-centre marker: world units as they are.
    HeadlessPanel WorldPanel() const { return {}; }
};

// The layout the application's scene uses.
inline const ReviewLayout kReviewLayout{};

}  // namespace footstation
