#pragma once
// A recording as CSV text, for spreadsheets and analysis tools: a header row, then one row per
// pair of samples.
//
//   column                     unit           value
//   index                                     the sample's index
//   time_s                     s              index / rate
//   left_sum                   total units    the left foot's total
//   left_TopLeft … _BottomRight reading units the four corner loads
//   left_posX, left_posY       screen units   the centre of pressure as stored
//   left_copX_cm, left_copY_cm cm             the same in the plate's frame (plate_geometry.h)
//   right_…                                   the same nine columns for the right foot
//   combined_copX_cm, _copY_cm cm             both feet's centre of pressure; empty without load
//   left_kg, right_kg          kg             each foot's total × its plate's factor; only when the
//                                             recording was made with both plates calibrated
//
// What is known of the trial (subject, condition, calibration) comes first as "# " comment lines.
//
// The stored values (loads, corners, posX, posY) are written as the data file writes them, so each
// reads back as exactly the file's 32-bit value; non-finite ones as NaN, Infinity, -Infinity. The
// derived values (time, cm) are the shortest text that reads back as the same double. Separator
// ",", "." as the decimal point, LF line ends, ASCII.

#include <filesystem>
#include <string>
#include <vector>

#include "measure/plate_calibration.h"
#include "review/plate_geometry.h"
#include "review/recording_samples.h"
#include "storage/new_file.h"

namespace footstation {

// The trial a CSV carries: comment lines ("subject: P-017", without the "# ") and the calibration.
struct CsvTrial {
    std::vector<std::string> comments;
    StationCalibration calibration;
    // A refused side file, or one that differs from the trial's copy in the catalogue ("" when
    // neither): RecordingCalibrationNote.
    std::string calibrationNote;
};

// `firstIndex` is the index in its recording of the first sample given (a span of it): the rows
// carry the recording's own indexes and times.
std::string RecordingCsvText(RecordingSamples recording, const PlateGeometry& geometry, double rateHz,
                             std::size_t firstIndex = 0, const CsvTrial& trial = {});

// Where the review's exports go: data root/export (empty without a data root). Not the video
// folder, whose files the recordings list takes for recordings.
std::filesystem::path ExportFolder();

struct CsvExport {
    NewFileResult result;
    std::filesystem::path path;  // where the CSV went (or was to go)
};

// Writes the CSV as a new file `folder`/`baseName`.csv, creating the folder when it is missing;
// when the name is taken, as `baseName`-2.csv, -3.csv, …: an export never replaces a file.
CsvExport ExportRecordingCsv(RecordingSamples recording, const PlateGeometry& geometry, double rateHz,
                             const std::filesystem::path& folder, const std::string& baseName,
                             std::size_t firstIndex = 0, const CsvTrial& trial = {});

}  // namespace footstation
