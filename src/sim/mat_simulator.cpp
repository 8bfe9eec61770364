/*
 * Draws the pressure image of two standing feet and packs such an image into a mat's datagram.
 * MatPressureImage lets DrawFoot add each foot to a blank image and then replaces the reserved
 * marker value; MatDatagram frames the rows. Nothing is kept between calls.
 */
#include "sim/mat_simulator.h"

#include <algorithm>
#include <cmath>

namespace footstation::sim {
namespace {

constexpr int kSide = 32;
constexpr float kFootCentreRow = 15.5f;   // rows 7..24
constexpr float kFootHalfLength = 8.5f;   // rows
constexpr float kFootHalfWidth = 4.0f;    // columns
constexpr float kLeftFootColumn = 10.0f;  // columns 6..14
constexpr float kRightFootColumn = 21.0f;  // columns 17..25
// A 35 kg foot without tilt gives 35 × 5.5 = 192.5 at the heel pad's centre, where the pad's
// weight is 1.
constexpr float kValuePerKg = 5.5f;       // value at a pad's peak per kilogram on the foot

// One pad of the sole in foot coordinates: v along the foot (-1 heel .. +1 toes), u across it
// (-1 inner edge .. +1 outer edge).
struct Pad {
    float v, u, sigmaV, sigmaU, weight;
};
constexpr Pad kPads[] = {
    {-0.72f, 0.0f, 0.16f, 0.45f, 1.0f},   // heel
    {-0.10f, 0.55f, 0.25f, 0.25f, 0.25f},  // outer midfoot
    {0.45f, -0.05f, 0.13f, 0.60f, 0.8f},  // forefoot
    {0.85f, -0.45f, 0.08f, 0.25f, 0.35f},  // big toe
};

void DrawFoot(MatImage& image, const FootState& foot, float centreColumn, bool outerIsLeft) {
    const float load = std::max(foot.loadKg, 0.0f);
    if (load <= 0.0f) return;
    const float a = std::clamp(foot.a, -1.0f, 1.0f);
    const float b = std::clamp(foot.b, -1.0f, 1.0f);
    for (int r = 0; r < kSide; ++r) {
        const float v = (kFootCentreRow - static_cast<float>(r)) / kFootHalfLength;  // + towards the toes
        // The margin of 1.1 still ends the foot at rows 7 and 24: row 6 gives 9.5 / 8.5 = 1.12 and
        // is skipped.
        if (std::abs(v) > 1.1f) continue;
        for (int c = 0; c < kSide; ++c) {
            const float towardsLeft = (centreColumn - static_cast<float>(c)) / kFootHalfWidth;
            if (std::abs(towardsLeft) > 1.1f) continue;
            // Mirrors the pads, so one table serves both feet.
            const float u = outerIsLeft ? towardsLeft : -towardsLeft;  // + towards the outer edge
            float shape = 0.0f;
            for (const Pad& p : kPads) {
                const float dv = (v - p.v) / p.sigmaV;
                const float du = (u - p.u) / p.sigmaU;
                shape += p.weight * std::exp(-0.5f * (dv * dv + du * du));
            }
            // Uses towardsLeft, not u, because a > 0 means the person's left on both feet. The
            // floor of 0 is needed: b = 1 at the heel edge (v = -1) gives 1 - 1.5 = -0.5.
            const float tilt = std::max(0.0f, (1.0f + 1.5f * b * v) * (1.0f + 1.5f * a * towardsLeft));
            const float value = load * kValuePerKg * shape * tilt;
            std::uint8_t& cell = image[static_cast<std::size_t>(r * kSide + c)];
            cell = static_cast<std::uint8_t>(std::clamp(std::lround(cell + value), 0L, 255L));
        }
    }
}

}  // namespace

MatImage MatPressureImage(const PlatesState& plates) {
    MatImage image{};
    DrawFoot(image, plates.left, kLeftFootColumn, true);
    DrawFoot(image, plates.right, kRightFootColumn, false);
    // Done last, on the rounded cells, so no later step can bring the marker value back.
    for (std::uint8_t& v : image)
        if (v == 0x5A) v = 0x5B;
    return image;
}

// Copies the cells unchanged, so the image must already be free of 0x5A. The 32 rows end at byte
// 1088, and the zeros the string was filled with form the tail.
std::string MatDatagram(const MatImage& image) {
    std::string out(kMatDatagramBytes, '\0');
    out[0] = static_cast<char>(kMatLeadByte);
    for (std::size_t r = 0; r < 32; ++r) {
        char* row = out.data() + 1 + 34 * r;
        row[0] = 0x5A;
        row[1] = static_cast<char>(r);
        for (std::size_t c = 0; c < 32; ++c) row[2 + c] = static_cast<char>(image[r * 32 + c]);
    }
    return out;
}

}  // namespace footstation::sim
