#pragma once
// The trial report: one A4 page of a recording's balance measures (with a second recording to
// compare, a second page), drawn with cairo into a PDF, and on request a PNG of the first page.
//
// Page 1: the recording's name, date, duration and span, the subject and condition when known,
// the plate calibration or "not calibrated", the plates; the measures of both feet and combined
// (time and frequency domain, as footctl metrics prints them: three decimals, the loads two); the
// stabilograms of both feet and combined with their 95 % ellipses; the loads over time; the
// power spectrum of the combined centre of pressure.
// Page 2 (with a recording to compare): the same header and measures of the second recording,
// both recordings' combined stabilograms overlaid, and the ratios second / first, headed
// "Romberg quotient (closed / open)" when one is eyes open and the other eyes closed (then the
// ratios are always closed over open).

#include <filesystem>
#include <optional>
#include <string>

#include "recordings/catalogue.h"
#include "review/balance_measures.h"
#include "review/calibrated_load.h"
#include "review/trial_condition.h"

namespace footstation {

// One recording as the report shows it.
struct ReportRecording {
    std::string name;                        // the data file's name, as shown
    std::string date;                        // "2024-03-07 10:11:12"; empty: not known
    std::optional<std::string> subject;      // absent: printed as "-"
    std::optional<std::string> condition;    // "eyes open", "eyes closed, foam", …
    std::optional<std::string> calibration;  // absent: "not calibrated"
    std::string vision;                      // the trial's "open" / "closed"; "": from the condition's words
    CalibratedLoads kg;                      // the loads in kg, as footctl metrics gives them (absent: not printed)
    PlateGeometry geometry;
    const RecordingMeasures* prepared = nullptr;  // the recording, prepared (not owned)
    BalanceMeasures measures;                     // over the span the report shows
};

// The date in a recording's name (recording_2024_03_07_10_11_12_123…) as "2024-03-07 10:11:12";
// empty when the name does not hold one.
std::string DateFromRecordingName(const std::string& name);

// The subject as the operator's report prints it: "S01 Anna Berg", or the ID alone.
std::string SubjectText(const Subject& subject);
// "left 0.0513, right - kg/unit, 2026-12-01" (the older plate's day): the calibration a recording
// was made with; absent when neither plate has one.
std::optional<std::string> CalibrationText(const StationCalibration& calibration);
// Fills what `r` does not hold yet from the recording's trial in the catalogue (its subject, its
// condition and vision) and the calibration the recording was made with.
void FillFromTrial(ReportRecording& r, const std::optional<Trial>& trial, const std::optional<Subject>& subject,
                   const StationCalibration& calibration, const std::string& calibrationNote = {});


struct TrialReportFiles {
    std::filesystem::path pdf;
    std::optional<std::filesystem::path> png;  // the first page at 150 dots per inch
};

// Draws the report and writes its files as new files (CreateNewFile: never replacing one).
// Returns the error (with the path) or an empty string.
std::string WriteTrialReport(const ReportRecording& trial, const ReportRecording* compare, const TrialReportFiles& files);

// The report as a new file `folder`/`baseName`.pdf (the folder made when missing); when the name
// is taken, `baseName`-2.pdf, -3.pdf, …: never replacing a file. The error is empty when written.
struct TrialReportExport {
    std::string error;
    std::filesystem::path pdf;
};
TrialReportExport ExportTrialReport(const ReportRecording& trial, const ReportRecording* compare,
                                    const std::filesystem::path& folder, const std::string& baseName);

}  // namespace footstation
