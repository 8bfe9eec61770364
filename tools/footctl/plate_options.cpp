#include "footctl/plate_options.h"

#include <cstdio>

#include "footctl/measures_output.h"
#include "platform/folders.h"

namespace footctl {

const char* const kPlateOptionsUsage =
    "  --plate-size WxL     the distances between a plate's load cells in cm: W from its left to\n"
    "                       its right ones, L from its front to its back ones (default 16x30)\n"
    "  --plate-distance CM  the distance between the two plates' centres in cm (default 20)\n";

std::optional<footstation::PlateGeometry> PlateGeometryFrom(const Options& options, std::string& error) {
    footstation::PlateGeometry g;
    if (const auto size = options.Value(kPlateSizeOption)) {
        const std::optional<footstation::PlateSize> parsed = footstation::ParsePlateSize(*size);
        if (!parsed) {
            error = "--plate-size takes WIDTHxLENGTH in cm (each above 0, at most 1000), not \"" + *size + "\"";
            return std::nullopt;
        }
        g.plateWidthCm = parsed->widthCm;
        g.plateLengthCm = parsed->lengthCm;
    }
    if (const auto distance = options.Value(kPlateDistanceOption)) {
        const std::optional<double> parsed = footstation::ParsePlateDistance(*distance);
        if (!parsed) {
            error = "--plate-distance takes a distance in cm (above 0, at most 1000), not \"" + *distance + "\"";
            return std::nullopt;
        }
        g.plateDistanceCm = *parsed;
    }
    return g;
}

int ReadRecordingInput(const Command& command, const Options& options, RecordingInput& input) {
    std::vector<RecordingInput> inputs;
    if (const int code = ReadRecordingInputs(command, options, 1, inputs)) return code;
    input = std::move(inputs.front());
    return 0;
}

}  // namespace footctl
