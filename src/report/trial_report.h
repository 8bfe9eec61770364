#pragma once
// The trial report: one A4 page of a recording's balance measures (with a second recording to
// compare, a second page), drawn with cairo into a PDF, and on request a PNG of the first page.
//
// Page 1: the recording's name, date, duration and span, the subject and condition when known,
// the plate calibration or "not calibrated", the plates; the measures of both feet and combined
// (time and frequency domain, as footctl metrics prints them: three decimals, the loads two); the
// stabilograms of both feet and combined with their 95 % ellipses; the loads over time; the
// power spectrum of the combined centre of pressure.
// Comparison pages (with recordings to compare, analysis/comparison.h): the recordings compared
// (subject, condition, date, length), their combined stabilograms overlaid, each condition's
// mean ± SD of the compared measures and the Romberg quotient (closed / open) of the means, or
// each condition's ratio to the first; the same figures as the compare view and footctl compare.

#include <filesystem>
#include <optional>
#include <string>

#include "analysis/comparison.h"

namespace footstation {

// One recording as the report shows it.
using ReportRecording = AnalysedRecording;

struct TrialReportFiles {
    std::filesystem::path pdf;
    std::optional<std::filesystem::path> png;  // the first page at 150 dots per inch
};

// Draws the report and writes its files as new files (CreateNewFile: never replacing one).
// Returns the error (with the path) or an empty string.
// With `comparison`, its pages follow the first.
std::string WriteTrialReport(const ReportRecording& trial, const Comparison* comparison, const TrialReportFiles& files);

// The report as a new file `folder`/`baseName`.pdf (the folder made when missing); when the name
// is taken, `baseName`-2.pdf, -3.pdf, …: never replacing a file. The error is empty when written.
struct TrialReportExport {
    std::string error;
    std::filesystem::path pdf;
};
TrialReportExport ExportTrialReport(const ReportRecording& trial, const Comparison* comparison,
                                    const std::filesystem::path& folder, const std::string& baseName);

}  // namespace footstation
