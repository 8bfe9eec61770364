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

// The usage lines of those options.
extern const char* const kPlateOptionsUsage;

// The geometry with --plate-size WxL and --plate-distance CM over the defaults; absent, with
// `error` set, when one is not a valid value.
std::optional<fs::PlateGeometry> PlateGeometryFrom(const Options& options, std::string& error);

// Reads the data file at `file` (UTF-8); absent, with the reason on standard error as
// "footctl COMMAND: FILE: reason", when it cannot be read or is not a data file.
std::optional<fs::RecordingRead> ReadRecording(const std::string& command, const std::string& file);

}  // namespace footctl
