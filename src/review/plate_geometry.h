#pragma once
// Where the load cells of the two foot plates sit: an installation setting, so that centres of
// pressure, stored in screen units, can be read in centimetres.
//
//   setting           default   meaning
//   plateWidthCm      16        a plate's left load cells to its right load cells
//   plateLengthCm     30        a plate's front load cells to its back load cells
//   plateDistanceCm   20        the left plate's centre to the right plate's centre
//   widthMax          548       posX of a centre of pressure over a plate's side load cells
//   heighMax          1057      posY of one over its front (+) or back (−) load cells
//
// The defaults are the device simulator's plates (16 cm × 30 cm) and the review screen's layout
// (plate centres 20 cm apart); widthMax and heighMax are the live measurement's.
//
// Frames, x sideways and y forwards, in cm:
//   a foot       the plate's centre as origin; x as posX counts it: towards the plate's outer side
//                on both feet (the right foot's posX is mirrored), so +x is the person's left on the
//                left plate and the person's right on the right plate
//   both feet    the point half-way between the plate centres as origin, +x to the person's right

#include <optional>
#include <string>
#include <string_view>

#include "storage/recording.h"

namespace footstation {

struct PlateGeometry {
    double plateWidthCm = 16.0;
    double plateLengthCm = 30.0;
    double plateDistanceCm = 20.0;
    double widthMax = 548.0;   // screen units
    double heighMax = 1057.0;  // screen units
};

struct CopCm {
    double x = 0.0;  // sideways, cm
    double y = 0.0;  // forwards, cm

    friend bool operator==(const CopCm&, const CopCm&) = default;
};

// A foot's centre of pressure in cm in its plate's frame: posX / widthMax × half the width,
// posY / heighMax × half the length.
CopCm FootCopCm(const WeighingScaleCapture& sample, const PlateGeometry& geometry);

// The least total (total units: 0.5 kg with the simulator's readings) with which a foot counts as
// carrying load: the station's own threshold for a person on the plates. A zeroed plate without
// load reads a few hundredths either side of 0, and the centre of pressure of such noise lands
// anywhere on the plate.
constexpr float kMinFootLoad = 0.5f;

// Whether a foot's sample carries load. Not a number: no.
inline bool CarriesLoad(float sum) { return sum >= kMinFootLoad; }
inline bool CarriesLoad(const WeighingScaleCapture& sample) { return CarriesLoad(sample.sum); }

// The centre of pressure of both feet in cm: the load-weighted mean of the two feet's centres
// placed on their plates (the left plate's centre at x = −distance/2, the right's at +distance/2).
// A foot without load (CarriesLoad) weighs 0; absent when neither foot carries load or a position or load is
// not a finite number.
std::optional<CopCm> CombinedCopCm(const WeighingScaleCapture& left, const WeighingScaleCapture& right,
                                   const PlateGeometry& geometry);
// The same from the two feet's centres in cm (FootCopCm) and their samples' loads.
std::optional<CopCm> CombinedCopCm(float leftLoad, CopCm left, float rightLoad, CopCm right, const PlateGeometry& geometry);

struct PlateSize {
    double widthCm = 0.0;   // sideways
    double lengthCm = 0.0;  // front-back
};

// "16x30" (sideways × front-back, cm; "16X30" and decimals too) → {16, 30}. Absent unless both are
// numbers above 0 and at most 1000.
std::optional<PlateSize> ParsePlateSize(std::string_view text);
// A plate distance in cm: a number above 0 and at most 1000.
std::optional<double> ParsePlateDistance(std::string_view text);

}  // namespace footstation
