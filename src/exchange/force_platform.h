#pragma once
// The force platforms of a C3D file (the FORCE_PLATFORM group) read as forces and centres of
// pressure in the file's lab frame, as the C3D user guide defines its platform types:
//
//   type  channels (FORCE_PLATFORM:CHANNEL, 1-based analog channels)
//   2     FX, FY, FZ, MX, MY, MZ about the platform's origin (ORIGIN: the transducer's offset from
//         the top surface's centre, in the platform's frame)
//   3     FX12, FX34, FY14, FY23, FZ1, FZ2, FZ3, FZ4 of four transducers at (±a, ±b) about the
//         centre, ORIGIN (a, b, az0)
//   4     as type 2, through the 6 × 6 FORCE_PLATFORM:CAL_MATRIX
//
// The platform's frame comes from its CORNERS (corner 1 − corner 2 is its x, corner 1 − corner 4
// its y, z = x × y); positions are in POINT:UNITS (mm when not said), moments in N and that unit.
// Other types are refused with their number.

#include <string>
#include <vector>

#include "exchange/c3d_file.h"

namespace footstation {

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

struct PlatformSamples {
    int type = 0;
    Vec3 centre;                   // the mean of the corners, lab frame, m
    std::vector<Vec3> corners;     // lab frame, m
    // Per analog sample: the force the person puts on the platform, in the platform's frame
    // turned into the lab's (N), and the centre of pressure in the lab frame (m); NaN where the
    // vertical force is 0.
    std::vector<Vec3> force;
    std::vector<Vec3> cop;
};

struct ForcePlatformsRead {
    std::vector<PlatformSamples> platforms;
    double rateHz = 0.0;  // the analog rate
    std::string error;    // why none could be read
};

ForcePlatformsRead ReadForcePlatforms(const C3dFile& file);

// Metres per POINT:UNITS unit ("mm" 0.001, "cm" 0.01, "m" 1; mm when absent).
double MetresPerPointUnit(const C3dFile& file);

}  // namespace footstation
