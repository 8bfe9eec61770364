#pragma once
// The review's three trail lines: the path of the left, right and combined centre of pressure
// from the first sample up to the present one. Each line holds i + 2 points at sample index i:
// its rest point (the helper marker's world position at start-up), then one point per sample.
//
// A sample's point is the world (x, y) of a helper marker put at the sample's panel position
// (posX, posY): tempZuo for the left foot, tempYou for the right. The combined point lies between
// the two at the centre share t_k of that sample (CentreShare of its load shares; 0.5 when the
// sample has no load at all), placed through tempHe.
//
// ReviewTrails gives each line exactly those points, but only works for what changed: the trail
// at index i is a prefix of the trail at any later index, so when the index moves forward it
// appends the new samples' points and when it moves back it cuts the lines to i + 2 points. It
// rebuilds only when the recording changed or a line no longer holds what it was given (emptied
// when the review was closed). So a frame's cost does not grow with the index. BuildTrailsLiteral rebuilds all points from nothing (tests hold the two
// against each other; the benchmark compares their speed).

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/screen_element.h"
#include "measure/load_split.h"
#include "platform/screen_polyline.h"
#include "storage/recording.h"

namespace footstation {

struct TrailHelpers {
    ScreenElement* tempZuo = nullptr;
    ScreenElement* tempYou = nullptr;
    ScreenElement* tempHe = nullptr;
    glm::vec3 tempZuoP0{0.0f};
    glm::vec3 tempYouP0{0.0f};
    glm::vec3 tempHeP0{0.0f};
};

struct TrailPoints {
    std::vector<glm::vec2> zuo;
    std::vector<glm::vec2> you;
    std::vector<glm::vec2> he;
};

// The trails at index i, rebuilt from nothing by moving the helpers through every sample 0 … i.
// L and R must hold at least i + 1 samples.
TrailPoints BuildTrailsLiteral(const TrailHelpers& helpers, const std::vector<WeighingScaleCapture>& L,
                               const std::vector<WeighingScaleCapture>& R, int i);

class ReviewTrails {
public:
    struct Lines {
        ScreenPolyline* zuo = nullptr;  // each may be null: that line is left out
        ScreenPolyline* you = nullptr;
        ScreenPolyline* he = nullptr;
    };

    // Brings the lines to index i of the recording identified by `recording` (a number that
    // changes whenever the recording is replaced) and draws them. L and R must hold at least
    // i + 1 samples.
    void Show(const TrailHelpers& helpers, const Lines& lines, std::uint64_t recording,
              const std::vector<WeighingScaleCapture>& L, const std::vector<WeighingScaleCapture>& R, int i);
    // Forgets what the lines hold: the next Show rebuilds them (after the lines were emptied, or
    // when the host moved the helpers' panels).
    void Invalidate() { shownIndex_ = -1; }

private:
    int shownIndex_ = -1;  // the index the lines hold; -1: nothing known
    std::uint64_t recording_ = 0;
    Lines lines_;
    TrailPoints fresh_;  // points of this frame's new samples (kept to reuse its memory)
};

}  // namespace footstation
