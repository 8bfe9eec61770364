#pragma once
// What a CSV export says of a recording's trial: its row in the catalogue of the data root the data
// file lies in (the data folder's parent; a missing catalogue is not made) and the calibration of
// its side file. No comment lines when neither is known.

#include <filesystem>

#include "review/recording_csv.h"

namespace footstation {

CsvTrial CsvTrialOf(const std::filesystem::path& dataFile);

}  // namespace footstation
