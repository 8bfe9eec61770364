#pragma once
// Other programs' force-plate recordings made into station recordings (a data file and its side
// file, no video), so that the review, the measures, the comparison and the report work on them.
//
//   source                          recognised by                       what it gives
//   C3D                             its header (byte 2 is 0x50)         force platforms of type 2, 3
//                                                                       or 4 (force_platform.h)
//   the station's TSV export        time, left_force_z | left_load,     both feet, lab frame (m)
//                                   left_cop_x, left_cop_y, right_…
//   a two-plate table (PDS)         Time, LGRF_Y, RGRF_Y, LCOP_X,       both feet: vertical loads
//                                   LCOP_Z, RCOP_X, RCOP_Z              in N, centres of pressure
//                                                                       in m (X forwards, Z right)
//   a one-platform table (BDS)      Time, Fz, COPx, COPy                both feet together
//                                   (or time, force_z, cop_x, cop_y)
//
// A table is tab-, comma- or semicolon-separated text with one header row; a column's unit may
// follow its name in brackets ("COPx[cm]": m, cm or mm; N for forces); without one positions are
// metres. Every source is resampled to the station's 50 samples a second by linear interpolation
// (a 100 Hz source gives every second row exactly).
//
// Placing the feet on the station's plates (--plate-size, --plate-distance): a C3D platform's
// centre is the mean of its CORNERS, and the two platforms are the left and right plates by their
// centres' x (the lab frame's x to the person's right, y forwards); a table with the station's own
// columns gives positions in the export's lab frame; a table that does not say where its
// platforms are (PDS, BDS) takes each foot's mean centre of pressure as its plate's centre. One
// platform under both feet (BDS, a C3D with one platform) becomes two feet of half its load each,
// at its centre of pressure on each plate, so that both feet's centre of pressure is the
// platform's. A load in N becomes kg through standard gravity, stored with the factor 1 kg per
// total unit in the side file (the loads read in kg and N); a table without forces gives each foot
// a nominal load of 10 total units and no calibration. What cannot be mapped is refused with what
// is missing.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/wall_clock.h"
#include "measure/plate_calibration.h"
#include "review/plate_geometry.h"
#include "storage/recording.h"

namespace footstation {

struct ImportedRecording {
    Pressure1 samples;
    StationCalibration calibration;  // none for a source without forces
    std::string source;              // "C3D, 2 force platforms of type 3", …
    std::string error;               // why it cannot be imported ("" none)
    bool ok() const { return error.empty(); }
};

// `bytes` are the file's; `now` dates the calibration of a source with forces.
ImportedRecording ReadForImport(std::string_view bytes, const PlateGeometry& geometry, const LocalDateTime& now);

struct ImportSave {
    std::string error;
    std::string baseName;             // recording_<now>
    std::filesystem::path dataFile;   // data root/yalidian/<base name>.txt
    bool ok() const { return error.empty(); }
};

// Writes the recording into the data root as a new recording named from `now`
// (recording_yyyy_MM_dd_HH_mm_ss_fff; a later millisecond when that name is taken): its data file
// and, with a calibration, its side file. Nothing is replaced.
ImportSave SaveImport(const ImportedRecording& recording, const std::filesystem::path& dataRoot, LocalDateTime now);

}  // namespace footstation
