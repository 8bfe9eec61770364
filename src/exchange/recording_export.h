#pragma once
// A recording in the field's exchange formats. Every format but the station's CSV places the two
// feet in one lab frame: x to the person's right, y forwards, z up, its origin on the plates'
// surface midway between the two plates' centres (plate_geometry.h); a foot's centre of pressure
// there is its plate's centre (∓ plate distance / 2, 0) plus the foot's position on its plate,
// sideways towards the person's right. Forces are newtons: a foot's total × its plate's factor
// (kg per total unit, from the recording's calibration) × standard gravity, 9.80665 m/s².
//
//   format  file(s)               layout
//   csv     .csv                  recording_csv.h (the station's own columns, "# " comments)
//   c3d     .c3d                  two type-3 force platforms (left 1, right 2), 16 analog
//                                 channels at 50 Hz: per plate FX12, FX34, FY14, FY23 (0) and
//                                 FZ1 … FZ4, each load cell's vertical load in N; CORNERS and
//                                 ORIGIN (a, b, 0) in mm; EVENTs; SUBJECTS
//   mot     .mot                  the ground reaction forces in the simulation program's frame
//                                 (x forwards, y up, z to the right; N, m): the right foot
//                                 unprefixed, the left "1_"
//   tsv     .tsv + .json sidecar  one header row; time in s, per foot its vertical force in N and
//                                 centre of pressure in m (lab frame); "n/a" where none
//
// C3D and .mot carry newtons: a recording made without both plates calibrated is refused for them
// (a TSV then gives the loads in the station's total units, and its sidecar says so).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "measure/plate_calibration.h"
#include "review/plate_geometry.h"
#include "review/recording_csv.h"
#include "review/recording_samples.h"
#include "storage/new_file.h"
#include "storage/silent_spans.h"

namespace footstation {

enum class ExportFormat { Csv, C3d, Mot, Tsv };

// "csv", "c3d", "mot", "tsv" (any letter case).
std::optional<ExportFormat> ParseExportFormat(std::string_view name);
std::string_view ExportFormatName(ExportFormat format);
// ".csv", ".c3d", ".mot", ".tsv".
std::string_view ExportExtension(ExportFormat format);
// Whether the format needs a calibration (newtons).
bool ExportNeedsNewtons(ExportFormat format);

inline constexpr double kStandardGravity = 9.80665;  // m/s²

// What an export says of the recording besides its samples.
struct ExportTrial {
    std::string subjectId;    // "" when the recording has no trial with a subject
    std::string subjectName;  // written only when `withName`
    bool withName = false;
    std::string condition;    // "feet together, eyes closed, foam"; "" when not known
    StationCalibration calibration;
    std::vector<SilentSpan> silentSpans;
    CsvTrial csv;  // the CSV's comment lines
};

// The trial of the recording whose data file this is: its catalogue row, its side file's
// calibration and its silent spans (the files beside the data file).
ExportTrial ExportTrialOf(const std::filesystem::path& dataFile, bool withName = false);

// One foot's vertical force and centre of pressure in the lab frame.
struct LabFootForce {
    double forceN = 0.0;  // vertical, up: the load the foot puts on its plate
    double xM = 0.0, yM = 0.0;
    bool hasCop = false;  // false: the foot carries no load (CarriesLoad), xM and yM are 0
};

// `newtonsPerUnit` = kg per total unit × g; 0 leaves forceN in total units.
LabFootForce LabForce(const WeighingScaleCapture& sample, bool right, const PlateGeometry& geometry,
                      double newtonsPerUnit);

struct ExportContent {
    std::string error;    // why the recording cannot be written in this format ("" none)
    std::string text;     // the file's bytes
    std::string sidecar;  // the TSV's JSON sidecar ("" for the other formats)
    bool ok() const { return error.empty(); }
};

// `firstIndex` is the index in its recording of the first sample given (a span of it): times and
// events keep the recording's own. `title` heads a .mot (the recording's name).
ExportContent ExportRecording(RecordingSamples recording, const PlateGeometry& geometry, ExportFormat format,
                              const ExportTrial& trial, std::string_view title = "", std::size_t firstIndex = 0);

// The sidecar of a TSV: the same path with ".json" in place of ".tsv" (appended to another name).
std::filesystem::path SidecarPath(const std::filesystem::path& tsv);

// Writes the content as the new file `path` (and its sidecar): never replacing a file; when the
// sidecar cannot be made the TSV made for it is removed again.
NewFileResult WriteExport(const ExportContent& content, const std::filesystem::path& path);

struct RecordingExport {
    NewFileResult result;
    std::filesystem::path path;  // where it went (or was to go)
};

// The review's export: `folder`/`baseName` + the extension, creating the folder when missing; when
// the name is taken (or its sidecar's), `baseName`-2, -3, …: an export never replaces a file.
RecordingExport ExportRecordingInto(const ExportContent& content, ExportFormat format,
                                    const std::filesystem::path& folder, const std::string& baseName);

}  // namespace footstation
