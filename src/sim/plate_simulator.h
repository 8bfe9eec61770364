#pragma once
// The device simulator's plates: what a person on the two foot plates makes them send.
//
// Reading unit: 0.1 kg. A plate's four readings add up to ten times the load on it in kilograms,
// so the station's total (a tenth of the reading sum) reads in kilograms.
//
// A foot's centre of pressure is given as fractions of the plate's half-width (a, sideways) and
// half-length (b, forwards), each -1..1. a > 0 is towards the plate's left side (its top-left and
// bottom-left load cells), b > 0 towards its front (top-left and top-right). The load is shared
// bilinearly, which puts the centre of pressure exactly at (a, b):
//
//   TL = F/4 (1 + a)(1 + b)    TR = F/4 (1 - a)(1 + b)
//   BL = F/4 (1 + a)(1 - b)    BR = F/4 (1 - a)(1 - b)

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace footstation::sim {

constexpr float kReadingsPerKg = 10.0f;

struct FootState {
    float loadKg = 0.0f;
    float a = 0.0f;  // sideways, fraction of the half-width, + towards the plate's left side
    float b = 0.0f;  // forwards, fraction of the half-length, + towards the front
};

struct PlatesState {
    FootState left;
    FootState right;
};

// Corner readings in datagram order: top-left, bottom-left, top-right, bottom-right.
std::array<std::int32_t, 4> CornerReadings(const FootState& foot);

// The 28-byte plate datagram: per record a lead byte '=' and the reading right-aligned in six
// characters (limited to -99999 .. 999999).
std::string PlateDatagram(const std::array<std::int32_t, 4>& readings);

// A person stepping on, standing with sway, and stepping off; or empty plates.
class StandingScenario {
public:
    enum class Kind { Empty, Stand };
    struct Settings {
        Kind kind = Kind::Stand;
        float bodyKg = 70.0f;
        float leftShare = 0.52f;     // share of the body weight on the left foot
        double stepOnAt = 1.0;       // seconds
        double stepOnSeconds = 0.8;  // how long stepping on takes
        double stepOffAt = -1.0;     // seconds; negative: never steps off
        unsigned seed = 1;
    };
    explicit StandingScenario(Settings settings);
    PlatesState At(double seconds);

    static std::optional<Kind> ParseKind(const std::string& name);

private:
    Settings s_;
    std::mt19937 rng_;
    std::normal_distribution<float> noise_{0.0f, 1.0f};
    double walkTime_ = 0.0;
    float walkA_ = 0.0f, walkB_ = 0.0f;
};

// A two-plate force recording (tab-separated, one header line; Time, LGRF_Y and RGRF_Y vertical
// loads in newtons, LCOP_X/Z and RCOP_X/Z centres of pressure in metres with X forwards and Z to
// the person's right) replayed as plate readings. Centres of pressure are taken about each foot's
// mean position over the recording.
class ForceRecordingReplay {
public:
    struct Geometry {
        float halfWidthM = 0.08f;   // plate half-width, metres (a 16 cm wide plate)
        float halfLengthM = 0.15f;  // plate half-length, metres (a 30 cm long plate)
    };
    // Throws std::runtime_error naming the file and what is wrong with it.
    static ForceRecordingReplay Load(const std::string& path, Geometry geometry);
    static ForceRecordingReplay Parse(const std::string& text, Geometry geometry, const std::string& what);

    double Duration() const;
    std::size_t Rows() const { return time_.size(); }
    // The state at a time from the start, interpolated between rows; clamped to the recording.
    PlatesState At(double seconds) const;

private:
    std::vector<double> time_;
    std::vector<PlatesState> rows_;
};

}  // namespace footstation::sim
