#pragma once
// Plate calibration with a known mass. Per plate the operator takes two steady readings of the
// plate's total (total units, averaged over `steadySeconds`): the empty plate's E, then the plate
// with a known mass M on it, T. The plate's factor is
//
//   k = M / (T - E)   kilograms per total unit
//
// so a recorded (zeroed) total `sum` weighs sum × k kg. A reading is refused, with the reason,
// when the plate is silent (datagrams in fewer than half of the fixed steps), unsteady (its totals
// spread over more than `steadyToleranceUnits`) or saturated (a total at the engine's 400-unit
// cap); a factor is refused when T - E is below `minimumDifferenceUnits` or M is not above 0.
//
// The factors in effect live with their date in the station's settings file in the data root,
// "settings.json":
//
//   {"calibration":{"left":{"kgPerUnit":0.1002,"date":"2026-12-25T14:50:00"},"right":{…}}}
//
// (dates are the station's local time). A factor older than `maxAgeDays` is flagged.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/component.h"
#include "core/wall_clock.h"

namespace footstation {

class WeighingScaleCaptureUI;

enum class CalibrationRefusal { None, Silent, Unsteady, Saturated, TooSmall, BadMass };

// The operator's text for a refusal ("" for None).
std::string_view CalibrationRefusalText(CalibrationRefusal refusal);

struct CalibrationSettings {
    double steadySeconds = 2.0;           // a reading averages the totals over this long
    double steadyToleranceUnits = 0.5;    // largest spread (max - min) of a steady reading
    double minimumDifferenceUnits = 2.0;  // least T - E that makes a factor
    double saturationUnits = 400.0;       // the engine's cap of a plate's total
    int maxAgeDays = 30;                  // a calibration older than this is flagged
};

// One steady reading of a plate's total.
struct PlateTotalReading {
    CalibrationRefusal refusal = CalibrationRefusal::Silent;
    double meanUnits = 0.0;      // total units
    double spreadUnits = 0.0;    // max - min of the totals taken
    std::size_t samples = 0;     // fixed steps with a datagram
    std::size_t steps = 0;       // fixed steps of the reading
    bool ok() const { return refusal == CalibrationRefusal::None; }
};

// `totals` are the plate's totals (before zeroing) of the steps that brought a datagram, out of
// `steps` fixed steps.
PlateTotalReading EvaluateTotals(const std::vector<float>& totals, std::size_t steps,
                                 const CalibrationSettings& settings = {});

struct PlateFactor {
    CalibrationRefusal refusal = CalibrationRefusal::None;
    double kgPerUnit = 0.0;
    bool ok() const { return refusal == CalibrationRefusal::None; }
};

// k = massKg / (loaded - empty), or the refusal.
PlateFactor CalibrationFactor(double emptyUnits, double loadedUnits, double massKg,
                              const CalibrationSettings& settings = {});

// One plate's calibration in effect.
struct PlateCalibration {
    double kgPerUnit = 0.0;
    std::string date;  // "yyyy-MM-ddTHH:mm:ss", local time
    friend bool operator==(const PlateCalibration&, const PlateCalibration&) = default;
};

// Both plates' calibrations; a plate without one reads in total units.
struct StationCalibration {
    std::optional<PlateCalibration> left, right;
    bool Complete() const { return left.has_value() && right.has_value(); }
    friend bool operator==(const StationCalibration&, const StationCalibration&) = default;
};

std::string IsoDateTime(const LocalDateTime& t);
// Whole days from the date of `isoDate` to the date of `now`; absent when the date cannot be read.
std::optional<int> DaysSince(std::string_view isoDate, const LocalDateTime& now);
// Whether the calibration is missing on a plate or older than maxAgeDays.
bool CalibrationIsOld(const StationCalibration& calibration, const LocalDateTime& now, int maxAgeDays = 30);

// The calibration as its JSON object {"left":{…}|null,"right":{…}|null}, and back (absent when
// `json` is not such an object; a plate with a factor that is not finite and above 0 is dropped).
std::string CalibrationJson(const StationCalibration& calibration);
std::optional<StationCalibration> ParseCalibrationJson(std::string_view json);

// {"calibration":{…}}: the settings file's form, also that of a recording's side file; a text
// that is not such an object reads as no calibration.
std::string CalibrationFileText(const StationCalibration& calibration);
StationCalibration ParseCalibrationFile(std::string_view text);

// The settings file: <data root>/settings.json. Besides the calibration it keeps each plate's last
// empty reading ("empty":{"left":12.3,"right":null}), so a calibration can be taken in two steps by
// two commands.
std::filesystem::path SettingsFilePath(const std::filesystem::path& dataRoot);
struct StationSettings {
    StationCalibration calibration;
    std::optional<double> emptyLeft, emptyRight;  // total units
    friend bool operator==(const StationSettings&, const StationSettings&) = default;
};
StationSettings LoadSettings(const std::filesystem::path& dataRoot);
std::string SaveSettings(const std::filesystem::path& dataRoot, const StationSettings& settings);
// The calibration stored there; empty when there is none or the file cannot be read.
StationCalibration LoadCalibration(const std::filesystem::path& dataRoot);
// Replaces the stored calibration (written whole under a temporary name and renamed over the
// old file). Returns "" or what went wrong.
std::string SaveCalibration(const std::filesystem::path& dataRoot, const StationCalibration& calibration);

// Takes one steady reading of a plate's total on the frame loop: Begin() starts it, each fixed
// step in which the live measurement took a reading of the plate takes its total (zeroed total
// plus the zero's offset: the plate's own), and after `settings.steadySeconds` `result` holds the
// evaluation. A datagram that arrived after the time a step stands for is the next step's, so the
// steps are told apart by the readings the measurement took, not by what the link received. It
// must step after the live measurement (join the loop after it), so that it reads the total of
// the step's own datagram.
class PlateTotalSampler : public Component {
public:
    // Scene links.
    const WeighingScaleCaptureUI* engine = nullptr;  // the live measurement
    bool left = true;                                // which of its plates

    CalibrationSettings settings;

    bool Running() const { return running_; }
    double Progress() const;  // 0 … 1 of the running reading
    std::optional<PlateTotalReading> result;

    void Begin();
    void FixedUpdate() override;

private:
    bool running_ = false;
    std::size_t steps_ = 0, wanted_ = 0;
    std::uint64_t lastCount_ = 0;
    std::vector<float> totals_;
};

}  // namespace footstation
