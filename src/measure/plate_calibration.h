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
//
// What a typo or a damaged file cannot do:
// - a factor outside the plate's plausible range (`PlateFactorRange`, an installation setting per
//   plate) is refused with the reason; the default band, 0.04 … 0.25 kg per unit about the plates'
//   nominal 0.1 kg readings, is narrower than a factor of ten, so a mass typed with its decimal
//   point one place off (200 for 20 kg) always lands outside it;
// - a factor more than `maxChangeFraction` (10 %) away from the plate's last one is asked about;
// - the empty reading carries its date and is taken again once older than `maxEmptyAgeSeconds`
//   (a plate's zero drifts: 5 units over days made −2.4 %);
// - the settings file and a recording's side file are read strictly: a number that is not finite
//   or not in range, a duplicate key, a date that is no date, or a file that is not a regular
//   file of at most `kMaxCalibrationFileBytes` refuses the whole file with the reason.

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

enum class CalibrationRefusal { None, Silent, Unsteady, Saturated, TooSmall, BadMass, OutOfRange, StaleEmpty };

// The operator's text for a refusal ("" for None).
std::string_view CalibrationRefusalText(CalibrationRefusal refusal);

// The factors a plate may have, kg per total unit (an installation setting per plate).
struct PlateFactorRange {
    double minKgPerUnit = 0.04;
    double maxKgPerUnit = 0.25;
    bool Contains(double kgPerUnit) const;
    // Whether the range itself can be used: finite, 0 < min < max.
    bool Valid() const;
    std::string Text() const;  // "0.04 … 0.25 kg per unit"
    friend bool operator==(const PlateFactorRange&, const PlateFactorRange&) = default;
};

// Reads "MIN:MAX" (a range on the command line); absent when it is not a valid range.
std::optional<PlateFactorRange> ParsePlateFactorRange(std::string_view text);

struct CalibrationSettings;
// The ranges of this installation (the station's and footctl's range options set them, as the
// data root is set), which every settings and side file is read against; the defaults until set.
void SetInstallationFactorRanges(const PlateFactorRange& left, const PlateFactorRange& right);
CalibrationSettings InstallationCalibrationSettings();

struct CalibrationSettings {
    double steadySeconds = 2.0;           // a reading averages the totals over this long
    double steadyToleranceUnits = 0.5;    // largest spread (max - min) of a steady reading
    double minimumDifferenceUnits = 2.0;  // least T - E that makes a factor
    double saturationUnits = 400.0;       // the engine's cap of a plate's total
    int maxAgeDays = 30;                  // a calibration older than this is flagged
    PlateFactorRange leftRange, rightRange;   // plausible factors of each plate
    double maxChangeFraction = 0.10;      // a new factor further from the plate's last is asked about
    double maxEmptyAgeSeconds = 300.0;    // an empty reading older than this is taken again
    double checkToleranceFraction = 0.02; // a check with a known mass further off is flagged
    const PlateFactorRange& Range(bool left) const { return left ? leftRange : rightRange; }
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

// k = massKg / (loaded - empty), or the refusal (also a factor outside `range`).
PlateFactor CalibrationFactor(double emptyUnits, double loadedUnits, double massKg,
                              const CalibrationSettings& settings = {}, const PlateFactorRange& range = {});

struct PlateCalibration;

// A new factor judged against the plate's range and its last calibration. `reason` says why it is
// refused (with the figures); `question` is set when it is plausible but differs from the last by
// more than maxChangeFraction (the operator confirms it, footctl needs --accept-change).
struct FactorVerdict {
    PlateFactor factor;
    std::string reason;    // "" when the factor is taken or only asked about
    std::string question;  // "" when no confirmation is needed
    double changeFraction = 0.0;  // new / last - 1 (0 without a last factor)
    bool ok() const { return factor.ok(); }
};
FactorVerdict JudgeFactor(bool left, double emptyUnits, double loadedUnits, double massKg,
                          const std::optional<PlateCalibration>& last, const CalibrationSettings& settings = {});

// One plate's calibration in effect.
struct PlateCalibration {
    double kgPerUnit = 0.0;
    std::string date;  // "yyyy-MM-ddTHH:mm:ss", local time
    // The loads are kilograms already (a recording imported from another program's force data,
    // "loads":"kg" in its file): the factor is 1, not one of this installation's plates' factors.
    bool loadsInKg = false;
    friend bool operator==(const PlateCalibration&, const PlateCalibration&) = default;
};

// Both plates' calibrations; a plate without one reads in total units.
struct StationCalibration {
    std::optional<PlateCalibration> left, right;
    bool Complete() const { return left.has_value() && right.has_value(); }
    friend bool operator==(const StationCalibration&, const StationCalibration&) = default;
};

std::string IsoDateTime(const LocalDateTime& t);
// Seconds from `isoDateTime` ("yyyy-MM-ddTHH:mm:ss") to `now`; absent when it cannot be read.
std::optional<double> SecondsSince(std::string_view isoDateTime, const LocalDateTime& now);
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

// The largest settings or side file the station reads (a few hundred bytes in use).
inline constexpr std::uint64_t kMaxCalibrationFileBytes = 1 << 20;  // as kMaxStationFileBytes

// A calibration file read strictly: `error` says why the whole file is refused (then
// `calibration` is empty): not JSON, a duplicate key, a factor that is not a finite number in
// its plate's range, a date that is no date. `missing`: there is no such file (not an error).
struct CalibrationFileRead {
    StationCalibration calibration;
    std::string error;
    bool missing = false;
};
CalibrationFileRead ReadCalibrationText(std::string_view text, const CalibrationSettings& limits = {});
// The file at `path`: only a regular file (a pipe, a device or a folder is refused at once,
// without blocking), at most kMaxCalibrationFileBytes; the error names the path.
CalibrationFileRead ReadCalibrationFileAt(const std::filesystem::path& path, const CalibrationSettings& limits = InstallationCalibrationSettings());

// How two calibrations of one recording differ ("" when they are the same): "left 0.1 kg per unit
// (2026-01-01T09:00:00) in the side file, 0.2 (…) in the catalogue; right …".
std::string CalibrationDifference(const StationCalibration& sideFile, const StationCalibration& catalogue);

// The text of one plate's factor: "0.1 kg per unit (2026-01-01T09:00:00)" or "none".
std::string PlateCalibrationText(const std::optional<PlateCalibration>& plate);

// A live body weight against the subject's registered mass: the warning when they differ by more
// than `tolerance` (a fraction), else ""; `brief`: the few words a status line has room for.
std::string BodyWeightWarning(double liveKg, double registeredKg, double tolerance = 0.10, bool brief = false);

// The settings file: <data root>/settings.json. Besides the calibration it keeps each plate's last
// empty reading ("empty":{"left":12.3,"right":null}), so a calibration can be taken in two steps by
// two commands.
std::filesystem::path SettingsFilePath(const std::filesystem::path& dataRoot);
// An empty plate's reading with its date ("empty":{"left":{"units":12.3,"date":…},"right":null}).
struct EmptyReading {
    double units = 0.0;  // total units
    std::string date;    // "yyyy-MM-ddTHH:mm:ss", local time
    friend bool operator==(const EmptyReading&, const EmptyReading&) = default;
};
struct StationSettings {
    StationCalibration calibration;
    std::optional<EmptyReading> emptyLeft, emptyRight;
    std::string error;  // why the file was refused when it was read ("" when it was fine or missing)
    friend bool operator==(const StationSettings&, const StationSettings&) = default;
};
// The settings file read strictly (see ReadCalibrationText); a refused file reads as no settings,
// with `error` set and logged.
StationSettings LoadSettings(const std::filesystem::path& dataRoot, const CalibrationSettings& limits = InstallationCalibrationSettings());
std::string SaveSettings(const std::filesystem::path& dataRoot, const StationSettings& settings);
// The calibration stored there; empty when there is none or the file cannot be read.
StationCalibration LoadCalibration(const std::filesystem::path& dataRoot, const CalibrationSettings& limits = InstallationCalibrationSettings());
// Why the empty reading cannot be used for a factor now ("" when it can): none, or older than
// maxEmptyAgeSeconds (or of no readable date).
std::string EmptyReadingProblem(const std::optional<EmptyReading>& empty, const LocalDateTime& now,
                                const CalibrationSettings& settings = {});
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
