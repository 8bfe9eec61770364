/*
 * Turns centres of pressure from screen units into centimetres, merges two feet into one
 * load-weighted centre, and parses the plate settings. The overload taking samples converts each
 * foot with FootCopCm and passes on to the one taking centimetres, so a caller that already has
 * those values can skip the conversion. Nothing here keeps state.
 */
#include "review/plate_geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace footstation {

CopCm FootCopCm(const WeighingScaleCapture& sample, const PlateGeometry& geometry) {
    // With the default geometry a posX of 274 gives 274 / 548 × 8 = 4 cm.
    return {static_cast<double>(sample.posX) / geometry.widthMax * (geometry.plateWidthCm * 0.5),
            static_cast<double>(sample.posY) / geometry.heighMax * (geometry.plateLengthCm * 0.5)};
}

std::optional<CopCm> CombinedCopCm(const WeighingScaleCapture& left, const WeighingScaleCapture& right,
                                   const PlateGeometry& geometry) {
    return CombinedCopCm(left.sum, FootCopCm(left, geometry), right.sum, FootCopCm(right, geometry), geometry);
}

std::optional<CopCm> CombinedCopCm(float leftLoad, CopCm l, float rightLoad, CopCm r, const PlateGeometry& geometry) {
    const double wl = CarriesLoad(leftLoad) ? static_cast<double>(leftLoad) : 0.0;
    const double wr = CarriesLoad(rightLoad) ? static_cast<double>(rightLoad) : 0.0;
    const double w = wl + wr;
    if (!(w > 0.0) || !std::isfinite(w)) return std::nullopt;
    const double half = geometry.plateDistanceCm * 0.5;
    // The left foot's x counts towards its outer side, the person's left: on the common axis
    // (+x to the person's right) it lies at −half − x.
    const double x = (wl * (-half - l.x) + wr * (half + r.x)) / w;
    // Loads of 30 and 10, both centred on plates 20 cm apart, give x = (30 × −10 + 10 × 10) / 40 =
    // −5, towards the heavier left foot.
    const double y = (wl * l.y + wr * r.y) / w;
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;  // a position that is not a number
    return CopCm{x, y};
}

namespace {

std::optional<double> ParseCm(std::string_view text) {
    double value = 0.0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    // Written as a negation so that "nan", which from_chars accepts, is refused too.
    if (!(value > 0.0) || value > 1000.0) return std::nullopt;
    return value;
}

}  // namespace

std::optional<PlateSize> ParsePlateSize(std::string_view text) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const std::optional<double> w = ParseCm(text.substr(0, x));
    // A second x stays in this part, so "16x30x2" is refused.
    const std::optional<double> l = ParseCm(text.substr(x + 1));
    if (!w || !l) return std::nullopt;
    return PlateSize{*w, *l};
}

std::optional<double> ParsePlateDistance(std::string_view text) { return ParseCm(text); }

}  // namespace footstation
