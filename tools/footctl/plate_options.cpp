/*
 * Turns the plate options into a geometry and reads a command's single data file with it, leaning
 * on ReadRecordingInputs(), which in turn calls back into PlateGeometryFrom().
 */
#include "footctl/plate_options.h"

#include <cstdio>

#include "footctl/measures_output.h"
#include "platform/folders.h"

namespace footctl {

const std::string& PlateOptionsUsage() {
    static const std::string usage = footstation::InstallationUsage({kPlateSizeOption, kPlateDistanceOption});
    return usage;
}

// Starts from a default Installation, so an option not given keeps the default size or distance.
std::optional<footstation::PlateGeometry> PlateGeometryFrom(const Options& options, std::string& error) {
    footstation::Installation installation;
    if (auto e = ReadInstallation(options, {kPlateSizeOption, kPlateDistanceOption}, installation)) {
        error = *e;
        return std::nullopt;
    }
    footstation::PlateGeometry g;
    g.plateWidthCm = installation.plateWidthCm;
    g.plateLengthCm = installation.plateLengthCm;
    g.plateDistanceCm = installation.plateDistanceCm;
    return g;
}

// `input` is assigned only on success; a failure leaves it as it was.
int ReadRecordingInput(const Command& command, const Options& options, RecordingInput& input) {
    std::vector<RecordingInput> inputs;
    if (const int code = ReadRecordingInputs(command, options, 1, inputs)) return code;
    input = std::move(inputs.front());
    return 0;
}

}  // namespace footctl
