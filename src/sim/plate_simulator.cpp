/*
 * Supplies simulated plate states over time and turns a foot's state into corner readings and a
 * text datagram. StandingScenario invents a person who steps on, sways and may step off, and
 * carries its random state from call to call. ForceRecordingReplay parses a tab-separated
 * recording once and then interpolates between its rows. Both give a PlatesState, whose left and
 * right FootState each fit CornerReadings, and those readings fit PlateDatagram.
 */
#include "sim/plate_simulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace footstation::sim {

// Shares the load among the corners so that they sum to F apart from rounding, with a and b as the
// relative differences left to right and top to bottom. For F = 400, a = 0.5, b = 0, q is 100 and
// the corners read 150, 150, 50, 50.
std::array<std::int32_t, 4> CornerReadings(const FootState& foot) {
    const float F = std::max(foot.loadKg, 0.0f) * kReadingsPerKg;
    const float a = std::clamp(foot.a, -1.0f, 1.0f);
    const float b = std::clamp(foot.b, -1.0f, 1.0f);
    auto r = [](float v) { return static_cast<std::int32_t>(std::lround(v)); };
    const float q = F / 4.0f;
    return {r(q * (1 + a) * (1 + b)),   // top-left
            r(q * (1 + a) * (1 - b)),   // bottom-left
            r(q * (1 - a) * (1 + b)),   // top-right
            r(q * (1 - a) * (1 - b))};  // bottom-right
}

std::string PlateDatagram(const std::array<std::int32_t, 4>& readings) {
    std::string out;
    out.reserve(28);
    for (std::int32_t v : readings) {
        // Both limits are six characters wide, so each field stays exactly "=" plus six and the
        // datagram 28 bytes; 42 becomes "=" followed by four spaces and "42".
        v = std::clamp<std::int32_t>(v, -99999, 999999);
        char field[8];
        std::snprintf(field, sizeof field, "%6d", static_cast<int>(v));
        out += '=';
        out.append(field, 6);
    }
    return out;
}

StandingScenario::StandingScenario(Settings settings) : s_(settings), rng_(settings.seed) {}

std::optional<StandingScenario::Kind> StandingScenario::ParseKind(const std::string& name) {
    if (name == "empty") return Kind::Empty;
    if (name == "stand") return Kind::Stand;
    return std::nullopt;
}

// Changes the generator and the walk, so results depend on the calls made before: asking twice for
// one time draws new noise. Call it with rising times.
PlatesState StandingScenario::At(double t) {
    PlatesState p;
    // A load cell at rest still reads a little: about ±0.05 kg.
    const float restNoise = 0.05f * noise_(rng_);
    if (s_.kind == Kind::Empty) {
        p.left.loadKg = std::max(0.0f, restNoise);
        p.right.loadKg = std::max(0.0f, 0.05f * noise_(rng_));
        return p;
    }
    // How much of the body is on the plates: a smooth ramp on stepping on and off.
    auto ramp = [](double x) { return x <= 0 ? 0.0 : x >= 1 ? 1.0 : x * x * (3 - 2 * x); };
    // The ramp eases in and out: a quarter of the way through stepping on, 0.0625 × 2.5 = 0.16 of
    // the body weight is on the plates.
    double on = ramp((t - s_.stepOnAt) / s_.stepOnSeconds);
    // A negative stepOffAt means the person never steps off; stepping off takes as long as
    // stepping on.
    if (s_.stepOffAt >= 0) on *= 1.0 - ramp((t - s_.stepOffAt) / s_.stepOnSeconds);

    // Quiet-standing sway: a few slow oscillations plus a random walk, a few centimetres
    // forwards and backwards and a few millimetres sideways.
    const double dt = std::max(0.0, t - walkTime_);
    walkTime_ = t;
    const float k = static_cast<float>(std::sqrt(dt));
    walkA_ = 0.995f * walkA_ + 0.004f * k * noise_(rng_);
    walkB_ = 0.995f * walkB_ + 0.010f * k * noise_(rng_);
    const double w = 2 * 3.14159265358979;
    const float swayB = static_cast<float>(0.06 * std::sin(w * 0.21 * t) + 0.03 * std::sin(w * 0.53 * t + 1.0)) + walkB_;
    const float swayA = static_cast<float>(0.03 * std::sin(w * 0.17 * t + 0.4) + 0.015 * std::sin(w * 0.61 * t)) + walkA_;
    const float shift = static_cast<float>(0.03 * std::sin(w * 0.13 * t + 2.0));

    const float body = s_.bodyKg * static_cast<float>(on);
    // The shift moves load between the feet without changing their sum: 70 kg at a left share of
    // 0.5 and a shift of 0.03 gives 37.1 and 32.9 kg before noise.
    p.left.loadKg = body * (s_.leftShare + shift) + restNoise;
    p.right.loadKg = body * (1.0f - s_.leftShare - shift) + 0.05f * noise_(rng_);
    // Noise can take an unloaded plate below zero, so the loads are cut off at 0.
    p.left.loadKg = std::max(0.0f, p.left.loadKg);
    p.right.loadKg = std::max(0.0f, p.right.loadKg);
    p.left.a = swayA;
    p.right.a = swayA;
    p.left.b = swayB;
    p.right.b = swayB;
    return p;
}

// Opened in binary, so line ends arrive as stored; Parse strips a trailing '\r' itself. The path
// is passed on to name the file in error messages.
ForceRecordingReplay ForceRecordingReplay::Load(const std::string& path, Geometry geometry) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open the force recording " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), geometry, path);
}

ForceRecordingReplay ForceRecordingReplay::Parse(const std::string& text, Geometry geometry, const std::string& what) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line)) throw std::runtime_error(what + ": empty file");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::map<std::string, std::size_t> column;
    {
        std::istringstream header(line);
        std::string name;
        std::size_t i = 0;
        while (std::getline(header, name, '\t')) column[name] = i++;
    }
    // The order here fixes idx, and through it the order in which the Raw fields are filled below;
    // change all three together. Columns are found by name, so a file may order them freely and
    // hold others.
    const char* needed[] = {"Time", "LGRF_Y", "RGRF_Y", "LCOP_X", "LCOP_Z", "RCOP_X", "RCOP_Z"};
    std::size_t idx[7];
    for (int i = 0; i < 7; ++i) {
        auto it = column.find(needed[i]);
        if (it == column.end()) throw std::runtime_error(what + ": no column " + needed[i]);
        idx[i] = it->second;
    }
    struct Raw {
        double t, lf, rf, lx, lz, rx, rz;
    };
    std::vector<Raw> raw;
    std::size_t lineNo = 1;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<double> values;
        const char* p = line.c_str();
        char* end = nullptr;
        // Reads numbers until the line ends or something is not a number; what follows is ignored,
        // and the row fails only if a needed column was not reached.
        for (;;) {
            const double v = std::strtod(p, &end);
            if (end == p) break;
            values.push_back(v);
            p = end;
            while (*p == '\t' || *p == ' ') ++p;
            if (!*p) break;
        }
        std::size_t needCols = 0;
        for (std::size_t c : idx) needCols = std::max(needCols, c + 1);
        if (values.size() < needCols) throw std::runtime_error(what + ": line " + std::to_string(lineNo) + " has too few numbers");
        raw.push_back({values[idx[0]], values[idx[1]], values[idx[2]], values[idx[3]], values[idx[4]], values[idx[5]], values[idx[6]]});
    }
    if (raw.empty()) throw std::runtime_error(what + ": no rows");

    // Each foot's mean centre of pressure over all rows becomes its plate's centre, since the
    // recording's coordinates have their own origin. Hence the two passes: the means must be known
    // before a row can be converted.
    double mlx = 0, mlz = 0, mrx = 0, mrz = 0;
    for (const Raw& r : raw) {
        mlx += r.lx;
        mlz += r.lz;
        mrx += r.rx;
        mrz += r.rz;
    }
    const double n = static_cast<double>(raw.size());
    mlx /= n, mlz /= n, mrx /= n, mrz /= n;

    constexpr double kGravity = 9.80665;
    ForceRecordingReplay replay;
    const double t0 = raw.front().t;
    for (const Raw& r : raw) {
        PlatesState s;
        // The file's forces are divided by standard gravity to give kilograms: 343.2 N becomes 35
        // kg.
        s.left.loadKg = static_cast<float>(r.lf / kGravity);
        s.right.loadKg = static_cast<float>(r.rf / kGravity);
        // +Z is to the person's right; a > 0 is towards the plate's left side.
        s.left.a = static_cast<float>(-(r.lz - mlz) / geometry.halfWidthM);
        // A point 0.02 m to the right of the mean on a plate of half width 0.1 m gives a = -0.2.
        // Values beyond ±1 are kept here; CornerReadings clamps them.
        s.right.a = static_cast<float>(-(r.rz - mrz) / geometry.halfWidthM);
        s.left.b = static_cast<float>((r.lx - mlx) / geometry.halfLengthM);
        s.right.b = static_cast<float>((r.rx - mrx) / geometry.halfLengthM);
        replay.time_.push_back(r.t - t0);
        replay.rows_.push_back(s);
    }
    return replay;
}

double ForceRecordingReplay::Duration() const { return time_.empty() ? 0.0 : time_.back(); }

// Before the first row and after the last it holds that row's state, so a replay does not loop by
// itself.
PlatesState ForceRecordingReplay::At(double seconds) const {
    if (time_.empty()) return {};
    if (seconds <= time_.front()) return rows_.front();
    if (seconds >= time_.back()) return rows_.back();
    // Finds the first row later than `seconds`, which needs the times in rising order. The returns
    // above ensure that there is one and that it is not row 0, so lo is valid and the divisor
    // positive. With rows at 0, 0.01 and 0.02 s, 0.0125 s lies between rows 1 and 2 at f = 0.25.
    const auto it = std::upper_bound(time_.begin(), time_.end(), seconds);
    const std::size_t hi = static_cast<std::size_t>(it - time_.begin());
    const std::size_t lo = hi - 1;
    const float f = static_cast<float>((seconds - time_[lo]) / (time_[hi] - time_[lo]));
    auto mix = [f](const FootState& x, const FootState& y) {
        return FootState{x.loadKg + f * (y.loadKg - x.loadKg), x.a + f * (y.a - x.a), x.b + f * (y.b - x.b)};
    };
    return {mix(rows_[lo].left, rows_[hi].left), mix(rows_[lo].right, rows_[hi].right)};
}

}  // namespace footstation::sim
