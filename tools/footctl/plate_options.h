#pragma once
// The plate geometry options that footctl's measuring commands share, and reading a data file
// for them.

#include <optional>
#include <string>

#include "footctl/command.h"
#include "review/plate_geometry.h"
#include "storage/data_file.h"

namespace footctl {

// The value options behind PlateGeometryFrom(), for the Options reader.
inline const char* const kPlateSizeOption = "plate-size";
inline const char* const kPlateDistanceOption = "plate-distance";

// The usage lines of those options (the station's installation settings).
const std::string& PlateOptionsUsage();

// The geometry with --plate-size WxL and --plate-distance CM over the defaults; absent, with
// `error` set, when one is not a valid value.
std::optional<footstation::PlateGeometry> PlateGeometryFrom(const Options& options, std::string& error);

// What a measuring command works on: its one data file, read, and the plate geometry.
struct RecordingInput {
    std::string file;  // as given (UTF-8)
    footstation::RecordingRead read;
    footstation::PlateGeometry geometry;
};

// Fills `input` from the command's options: 0 when done; else the exit code, with the reason on
// standard error (2 for a usage error; 1 when the file cannot be read or is not a data file).
int ReadRecordingInput(const Command& command, const Options& options, RecordingInput& input);

}  // namespace footctl
