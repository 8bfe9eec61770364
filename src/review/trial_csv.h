#pragma once
// What a CSV export says of a recording's trial: its row in the catalogue of the data root the data
// file lies in (the data folder's parent; a missing catalogue is not made) and the calibration of
// its side file. No comment lines when neither is known.

#include <filesystem>
#include <optional>

#include "recordings/catalogue.h"
#include "review/recording_csv.h"

namespace footstation {

// The trial of the recording whose data file this is, from the catalogue of the data root it lies
// in (a missing catalogue is not made); none without one.
std::optional<Trial> RecordingTrial(const std::filesystem::path& dataFile);

CsvTrial CsvTrialOf(const std::filesystem::path& dataFile);

}  // namespace footstation
