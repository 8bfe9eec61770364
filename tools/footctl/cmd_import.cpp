// footctl import: another program's force-plate recording made into a station recording.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/wall_clock.h"
#include "exchange/recording_import.h"
#include "footctl/command.h"
#include "footctl/plate_options.h"
#include "platform/folders.h"
#include "storage/storage_layout.h"

namespace footctl {
namespace {

// Reads a foreign force-plate file whole, has ReadForImport map it to station samples and
// SaveImport write it under the data root. Plate geometry and data root are settled before the
// file is opened, and nothing is saved unless the mapping succeeded. Messages go to standard
// error, so standard output carries just the new data file's path.
const std::string kUsage =
    std::string(
        "usage: footctl import FILE [--data-root DIR] [--plate-size WxL] [--plate-distance CM]\n"
        "\n"
        "Makes a station recording (a data file and its side file, no video) from a C3D file with\n"
        "one or two force platforms of type 2, 3 or 4, or from a table with a header row: the\n"
        "station's TSV export, a two-plate table (Time, LGRF_Y, RGRF_Y, LCOP_X, LCOP_Z, RCOP_X,\n"
        "RCOP_Z), or a one-platform table (Time, Fz, COPx, COPy). The recording is resampled to\n"
        "50 samples a second and named from the present time; its data file's path is printed.\n"
        "What cannot be mapped is refused with what is missing (README: Exchange formats).\n"
        "\n"
        "  --data-root DIR      data root (default: the station's)\n") +
    PlateOptionsUsage() +
    "                       (the plates the recording is placed on)\n"
    "\n"
    "Exit status: 0 when the recording was made, 1 when the file cannot be read or mapped or the\n"
    "recording cannot be written, 2 for a usage error.";

Command MakeCommand();
// Reads kUsage through MakeCommand at start-up, so the string must be defined earlier in the file.
const CommandRegistration registration(MakeCommand());

int Run(const std::vector<std::string>& args) {
    const Command& self = Commands().at("import");
    Options o(args, {"data-root", kPlateSizeOption, kPlateDistanceOption}, {});
    if (!o.ok()) return UsageError(self, o.error());
    if (o.Positional().size() != 1) return UsageError(self, "give one file to import");
    std::string error;
    // No value means the plate options were wrong, with the reason left in error.
    const std::optional<footstation::PlateGeometry> geometry = PlateGeometryFrom(o, error);
    if (!geometry) return UsageError(self, error);
    // Must come before DataRoot is asked on the next line, or the option would have no effect on
    // this run.
    if (auto root = o.Value("data-root")) footstation::StorageLayout::SetDataRootSetting(footstation::PathFromUtf8(*root));
    const std::filesystem::path root = footstation::StorageLayout::DataRoot();
    if (root.empty()) {
        std::fprintf(stderr, "footctl import: there is no data root; give one with --data-root\n");
        return 1;
    }
    const std::string& name = o.Positional()[0];
    // Binary, because newline translation on Windows would alter a C3D file's bytes.
    std::ifstream in(footstation::PathFromUtf8(name), std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "footctl import: cannot read %s\n", name.c_str());
        return 1;
    }
    std::ostringstream bytes;
    // Takes in the whole file at once. An empty file becomes an empty string, which is left to
    // ReadForImport to judge.
    bytes << in.rdbuf();
    const footstation::SystemWallClock clock;
    // Read once and passed to both the mapping and the save, so the two agree even if the clock
    // moves on between them.
    const footstation::LocalDateTime now = clock.Now();
    const footstation::ImportedRecording recording = footstation::ReadForImport(bytes.str(), *geometry, now);
    if (!recording.ok()) {
        std::fprintf(stderr, "footctl import: %s: %s\n", name.c_str(), recording.error.c_str());
        return 1;
    }
    const footstation::ImportSave save = footstation::SaveImport(recording, root, now);
    if (!save.ok()) {
        std::fprintf(stderr, "footctl import: %s\n", save.error.c_str());
        return 1;
    }
    // The count is one foot's list; at 50 samples a second, 500 samples are 10 s of recording.
    std::fprintf(stderr, "footctl import: %s: %s, %zu samples a foot at 50 Hz\n", name.c_str(), recording.source.c_str(),
                 recording.samples.zuoList.size());
    std::printf("%s\n", footstation::PathToUtf8(save.dataFile).c_str());
    return 0;
}

Command MakeCommand() { return {"import", "make a station recording of a C3D file or a force table", kUsage, Run}; }

}  // namespace
}  // namespace footctl
