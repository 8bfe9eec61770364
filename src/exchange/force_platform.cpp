/*
 * Turns the analog samples of a parsed C3D file into one force vector and one centre of pressure
 * per sample and platform, both in the lab frame. ReadForcePlatforms checks the group's sizes
 * first, then for each platform resolves its channels, its matrix and its axes before it walks the
 * samples, so the inner loop needs no checks. The result is all or nothing: a platform that can't
 * be read empties the list and leaves only the error.
 */
#include "exchange/force_platform.h"

#include <cmath>
#include <limits>

namespace footstation {

namespace {

Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero vector comes back as zero instead of being divided by 0, so platforms whose corners
// coincide get zero axes, not NaN ones.
Vec3 Unit(Vec3 a) {
    const double n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return n > 0 ? Vec3{a.x / n, a.y / n, a.z / n} : Vec3{};
}

}  // namespace

double MetresPerPointUnit(const C3dFile& file) {
    const std::vector<std::string> units = file.Strings("POINT", "UNITS");
    // A missing UNITS counts as mm, and so does every text other than exactly "m" or "cm".
    const std::string u = units.empty() ? "mm" : units[0];
    if (u == "m") return 1.0;
    if (u == "cm") return 0.01;
    return 0.001;
}

ForcePlatformsRead ReadForcePlatforms(const C3dFile& file) {
    ForcePlatformsRead out;
    out.rateHz = file.pointRate * static_cast<double>(file.analogPerFrame);
    const double declared = file.Number("FORCE_PLATFORM", "USED").value_or(0.0);
    // The range is tested before the cast because converting an out-of-range or NaN double to an
    // integer is undefined; such values end up as 0 and are refused below.
    const std::size_t used = declared >= 1 && declared <= 255 ? static_cast<std::size_t>(declared) : 0;
    if (used == 0) {
        out.error = "the C3D file has no force platform (FORCE_PLATFORM:USED is 0 or missing)";
        return out;
    }
    const std::vector<double> types = file.Numbers("FORCE_PLATFORM", "TYPE");
    const std::vector<double> corners = file.Numbers("FORCE_PLATFORM", "CORNERS");
    const std::vector<double> origins = file.Numbers("FORCE_PLATFORM", "ORIGIN");
    const C3dParameter* channel = file.Find("FORCE_PLATFORM", "CHANNEL");
    const C3dParameter* cal = file.Find("FORCE_PLATFORM", "CAL_MATRIX");
    // Each platform needs 12 corner numbers (4 corners × x, y, z) and 3 origin numbers. CHANNEL is
    // {channels per platform, platforms}, so its first dimension is the step from one platform's
    // channels to the next.
    if (types.size() < used || corners.size() < 12 * used || origins.size() < 3 * used || !channel ||
        channel->dims.size() < 2 || static_cast<std::size_t>(channel->dims[1]) < used ||
        channel->numbers.size() < static_cast<std::size_t>(channel->dims[0]) * used) {
        out.error = "the C3D file's FORCE_PLATFORM group lacks TYPE, CORNERS, ORIGIN or CHANNEL for its " +
                    std::to_string(used) + " platform(s)";
        return out;
    }
    const double metres = MetresPerPointUnit(file);
    const std::size_t perPlatform = static_cast<std::size_t>(channel->dims[0]);
    const std::size_t samples = file.frames * file.analogPerFrame;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t p = 0; p < used; ++p) {
        PlatformSamples platform;
        // A value outside the range, or NaN, becomes −1 and is refused by the type test below.
        platform.type = types[p] >= -1000 && types[p] <= 1000 ? static_cast<int>(types[p]) : -1;
        const std::size_t wanted = platform.type == 3 ? 8 : 6;
        if (platform.type != 2 && platform.type != 3 && platform.type != 4) {
            out.error = "force platform " + std::to_string(p + 1) + " is of type " + std::to_string(platform.type) +
                        ": only types 2, 3 and 4 are read";
            out.platforms.clear();
            return out;
        }
        std::vector<std::size_t> ch;
        for (std::size_t k = 0; k < wanted; ++k) {
            // A CHANNEL row shorter than the type needs yields 0 here, which fails the test like
            // any other bad number. The test is negated so that NaN fails it too.
            const double c = k < perPlatform ? channel->numbers[p * perPlatform + k] : 0.0;
            if (!(c >= 1 && c <= static_cast<double>(file.analogChannels))) {
                out.error = "force platform " + std::to_string(p + 1) + "'s channel " + std::to_string(k + 1) +
                            " is not one of the file's analog channels";
                out.platforms.clear();
                return out;
            }
            ch.push_back(static_cast<std::size_t>(c) - 1);
        }
        // Type 2 keeps the identity, so types 2 and 4 share one path through the sample loop.
        double m[6][6] = {};
        for (int i = 0; i < 6; ++i) m[i][i] = 1.0;
        if (platform.type == 4) {
            if (!cal || cal->dims.size() < 3 || cal->dims[0] < 6 || cal->dims[1] < 6 || static_cast<std::size_t>(cal->dims[2]) <= p ||
                cal->numbers.size() < static_cast<std::size_t>(cal->dims[0] * cal->dims[1]) * (p + 1)) {
                out.error = "force platform " + std::to_string(p + 1) + " is of type 4 and the file has no CAL_MATRIX for it";
                out.platforms.clear();
                return out;
            }
            // The first dimension varies fastest, so a column is contiguous, and matrices larger
            // than 6 × 6 are stepped over by their real size. With {6, 6, 2}, row 1, column 2 of
            // the second matrix is at 36 + 2 × 6 + 1 = 49.
            const std::size_t rows = static_cast<std::size_t>(cal->dims[0]), skip = rows * static_cast<std::size_t>(cal->dims[1]);
            for (std::size_t i = 0; i < 6; ++i)
                for (std::size_t j = 0; j < 6; ++j) m[i][j] = cal->numbers[skip * p + j * rows + i];
        }
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t at = p * 12 + k * 3;
            platform.corners.push_back({corners[at] * metres, corners[at + 1] * metres, corners[at + 2] * metres});
            platform.centre.x += platform.corners.back().x / 4;
            platform.centre.y += platform.corners.back().y / 4;
            platform.centre.z += platform.corners.back().z / 4;
        }
        // The platform's axes in the lab frame.
        const Vec3 ax = Unit(Sub(platform.corners[0], platform.corners[1]));
        Vec3 ay = Sub(platform.corners[0], platform.corners[3]);
        // The y edge only serves to find the normal; y is then rebuilt from z × x, so the three
        // axes are perpendicular even when the measured corners are not quite a rectangle.
        const Vec3 az = Unit(Cross(ax, ay));
        ay = Unit(Cross(az, ax));
        // ORIGIN in the file's units; a type 2 to 4 origin points down from the surface.
        Vec3 o{origins[p * 3], origins[p * 3 + 1], origins[p * 3 + 2]};
        if (o.z > 0) o = {-o.x, -o.y, -o.z};
        platform.force.resize(samples);
        platform.cop.resize(samples);
        for (std::size_t s = 0; s < samples; ++s) {
            // Needs analog to hold samples × analogChannels values, in the sample-major order of
            // C3dFile.
            const float* a = file.analog.data() + s * file.analogChannels;
            Vec3 f, mo;
            if (platform.type == 3) {
                const double c[8] = {a[ch[0]], a[ch[1]], a[ch[2]], a[ch[3]], a[ch[4]], a[ch[5]], a[ch[6]], a[ch[7]]};
                f = {c[0] + c[1], c[2] + c[3], c[4] + c[5] + c[6] + c[7]};
                // With a and b from ORIGIN, FZ1 = 300 and the other three 100 give mo.x = 200b and
                // mo.y = −200a. Divided by the total of 600 below, the centre of pressure is at
                // (a/3, b/3), towards the first transducer.
                mo = {o.y * (c[4] + c[5] - c[6] - c[7]), o.x * (c[5] + c[6] - c[4] - c[7]),
                      o.y * (c[1] - c[0]) + o.x * (c[2] - c[3])};
                // a and b are already in the moments as lever arms, so only the vertical offset is
                // left to shift by.
                const Vec3 t = Cross(f, Vec3{0, 0, o.z});
                mo = {mo.x + t.x, mo.y + t.y, mo.z + t.z};
            } else {
                double raw[6], d[6];
                for (int k = 0; k < 6; ++k) raw[k] = a[ch[static_cast<std::size_t>(k)]];
                for (int i = 0; i < 6; ++i) {
                    d[i] = 0;
                    for (int j = 0; j < 6; ++j) d[i] += m[i][j] * raw[j];
                }
                f = {d[0], d[1], d[2]};
                // Moves the moments from the transducer's origin to the centre of the surface,
                // where the division by f.z below expects them.
                const Vec3 t = Cross(f, o);
                mo = {d[3] + t.x, d[4] + t.y, d[5] + t.z};
            }
            platform.force[s] = {ax.x * f.x + ay.x * f.y + az.x * f.z, ax.y * f.x + ay.y * f.y + az.y * f.z,
                                 ax.z * f.x + ay.z * f.y + az.z * f.z};
            // The force is stored already; only the centre of pressure has no value without a
            // vertical force.
            if (f.z == 0.0) {
                platform.cop[s] = {nan, nan, nan};
                continue;
            }
            // The centre of pressure on the surface, platform frame, in the file's unit.
            const double cx = -mo.y / f.z, cy = mo.x / f.z;
            // cx and cy are in the file's unit and are scaled here, while the centre was scaled
            // with the corners.
            platform.cop[s] = {platform.centre.x + (ax.x * cx + ay.x * cy) * metres,
                               platform.centre.y + (ax.y * cx + ay.y * cy) * metres,
                               platform.centre.z + (ax.z * cx + ay.z * cy) * metres};
        }
        out.platforms.push_back(std::move(platform));
    }
    return out;
}

}  // namespace footstation
