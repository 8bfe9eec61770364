/*
 * Computes the trails of the left, right and combined centres up to sample i and keeps three
 * polylines showing them. Points come from moving helper elements to each sample's panel position
 * and reading back their world positions, so the helpers are left at the last sample computed.
 * ReviewTrails::Show remembers the index, recording and lines it last showed, and from these
 * chooses to rebuild, append or cut. BuildTrailsLiteral computes whole trails from the start and
 * keeps no state. Both expect i to be a valid index in both lists.
 */
#include "review/review_trails.h"

#include <algorithm>

namespace footstation {
namespace {

glm::vec2 XY(glm::vec3 v) { return {v.x, v.y}; }

// The world (x, y) of `helper` put at a sample's panel position.
glm::vec2 PointAt(ScreenElement& helper, const WeighingScaleCapture& s) {
    helper.SetAnchoredPosition({s.posX, s.posY});
    return XY(helper.WorldPosition());
}

// The combined point of one sample, from the two foot points just computed for it.
glm::vec2 CombinedAt(ScreenElement& tempHe, glm::vec2 zuo, glm::vec2 you, float zuoSum, float youSum) {
    // The feet's points carry only x and y, so z is given as 0; the two sums decide where between
    // the feet the point falls.
    tempHe.SetWorldPosition(BetweenFeet({zuo, 0.0f}, {you, 0.0f}, CombinedCentreShare(zuoSum, youSum)));
    return XY(tempHe.WorldPosition());
}

struct SamplePoints {
    glm::vec2 zuo, you, he;
};

// Moves the helpers to sample k and returns its three trail points.
SamplePoints MoveHelpersTo(const TrailHelpers& h, const std::vector<WeighingScaleCapture>& L,
                           const std::vector<WeighingScaleCapture>& R, int k) {
    const auto& l = L[static_cast<std::size_t>(k)];
    const auto& r = R[static_cast<std::size_t>(k)];
    const glm::vec2 zuo = PointAt(*h.tempZuo, l);
    const glm::vec2 you = PointAt(*h.tempYou, r);
    // The combined point comes last because it is built from the two foot points of the same
    // sample.
    return {zuo, you, CombinedAt(*h.tempHe, zuo, you, l.sum, r.sum)};
}

// Appends the points of samples first … last to `out`.
void AddSamples(const TrailHelpers& h, const std::vector<WeighingScaleCapture>& L,
                const std::vector<WeighingScaleCapture>& R, int first, int last, TrailPoints& out) {
    // Both ends are included; nothing is added when last is below first.
    for (int k = first; k <= last; ++k) {
        const SamplePoints p = MoveHelpersTo(h, L, R, k);
        out.zuo.push_back(p.zuo);
        out.you.push_back(p.you);
        out.he.push_back(p.he);
    }
}

}  // namespace

// Builds each trail in a pass of its own: the start position, then one point for each of the
// samples 0 to i, which makes i + 2 points. With i = 3 a trail has 5.
TrailPoints BuildTrailsLiteral(const TrailHelpers& h, const std::vector<WeighingScaleCapture>& L,
                               const std::vector<WeighingScaleCapture>& R, int i) {
    TrailPoints p;
    p.zuo.push_back(XY(h.tempZuoP0));
    for (int k = 0; k <= i; ++k) {
        const auto& s = L[static_cast<std::size_t>(k)];
        h.tempZuo->SetAnchoredPosition({s.posX, s.posY});
        p.zuo.push_back(XY(h.tempZuo->WorldPosition()));
    }
    p.you.push_back(XY(h.tempYouP0));
    for (int k = 0; k <= i; ++k) {
        const auto& s = R[static_cast<std::size_t>(k)];
        h.tempYou->SetAnchoredPosition({s.posX, s.posY});
        p.you.push_back(XY(h.tempYou->WorldPosition()));
    }
    p.he.push_back(XY(h.tempHeP0));
    for (int k = 0; k <= i; ++k) {
        const auto& l = L[static_cast<std::size_t>(k)];
        const auto& r = R[static_cast<std::size_t>(k)];
        // The passes above left both foot helpers at sample i, so they are moved again for each
        // sample before the point between them is taken.
        h.tempZuo->SetAnchoredPosition({l.posX, l.posY});
        h.tempYou->SetAnchoredPosition({r.posX, r.posY});
        h.tempHe->SetWorldPosition(BetweenFeet(h.tempZuo->WorldPosition(), h.tempYou->WorldPosition(),
                                               CombinedCentreShare(l.sum, r.sum)));
        p.he.push_back(XY(h.tempHe->WorldPosition()));
    }
    return p;
}

void ReviewTrails::Show(const TrailHelpers& helpers, const Lines& lines, std::uint64_t recording,
                        const std::vector<WeighingScaleCapture>& L, const std::vector<WeighingScaleCapture>& R,
                        int i) {
    // A trail holds its start position and samples 0 to shownIndex_: 6 points when index 4 is
    // shown. The value counts only once something has been shown, as a negative index forces a
    // rebuild anyway.
    const auto expected = static_cast<std::size_t>(shownIndex_ + 2);
    // Notices by its count that a line was cleared or refilled elsewhere; appending to such a line
    // would give a wrong trail. A missing line has nothing to check.
    auto holdsWhatItWasGiven = [&](ScreenPolyline* line) { return !line || line->Points().size() == expected; };
    // Appending and cutting are right only if the lines still hold this recording's trail, so a
    // new recording, a swapped line or an unexpected count starts over.
    const bool rebuild = shownIndex_ < 0 || recording != recording_ || lines.zuo != lines_.zuo ||
                         lines.you != lines_.you || lines.he != lines_.he || !holdsWhatItWasGiven(lines.zuo) ||
                         !holdsWhatItWasGiven(lines.you) || !holdsWhatItWasGiven(lines.he);
    // Emptied on each call, since it must hold just the points that this call adds.
    fresh_.zuo.clear();
    fresh_.you.clear();
    fresh_.he.clear();
    if (rebuild) {
        fresh_.zuo.push_back(XY(helpers.tempZuoP0));
        fresh_.you.push_back(XY(helpers.tempYouP0));
        fresh_.he.push_back(XY(helpers.tempHeP0));
        AddSamples(helpers, L, R, 0, i, fresh_);
        if (lines.zuo) lines.zuo->SetPoints(fresh_.zuo);
        if (lines.you) lines.you->SetPoints(fresh_.you);
        if (lines.he) lines.he->SetPoints(fresh_.he);
    } else if (i > shownIndex_) {
        // Going from index 4 to 7 computes only samples 5, 6 and 7, and each line grows from 6 to
        // 9 points.
        AddSamples(helpers, L, R, shownIndex_ + 1, i, fresh_);
        if (lines.zuo) lines.zuo->AppendPoints(fresh_.zuo);
        if (lines.you) lines.you->AppendPoints(fresh_.you);
        if (lines.he) lines.he->AppendPoints(fresh_.he);
    } else if (i < shownIndex_) {
        // Back in time: the trail at i is the first i + 2 points of the one shown; the helpers end
        // at sample i, as a rebuild would leave them.
        for (ScreenPolyline* line : {lines.zuo, lines.you, lines.he})
            if (line) line->TruncatePoints(static_cast<std::size_t>(i) + 2);
        // Cutting needs no new points, but without this the helpers would stay at the later
        // sample.
        MoveHelpersTo(helpers, L, R, i);
    }
    // Runs on every call. When i equals the index already shown, no branch above applies, and this
    // redraw is all that happens to the lines.
    for (ScreenPolyline* line : {lines.zuo, lines.you, lines.he})
        if (line) line->Draw();
    // Stored last, because the choice above compares the new arguments with the values of the
    // previous call.
    shownIndex_ = i;
    recording_ = recording;
    lines_ = lines;
}

}  // namespace footstation
