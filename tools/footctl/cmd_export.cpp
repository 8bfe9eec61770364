// footctl export: a recording's data file as CSV.

#include <cstdio>
#include <string>

#include "footctl/command.h"
#include "footctl/plate_options.h"
#include "footctl/trial_options.h"
#include "platform/folders.h"
#include "review/balance_measures.h"
#include "review/recording_csv.h"
#include "review/trial_csv.h"

namespace footctl {
namespace {

const std::string kUsage =
    std::string(
        "usage: footctl export FILE [--out CSV] [--plate-size WxL] [--plate-distance CM] [--catalogue URL]\n"
        "\n"
        "Writes a recording's data file as CSV: a header row, then per sample its index, its time in\n"
        "seconds (50 samples a second) and per foot the total, the four corner loads, posX and posY as\n"
        "stored and the centre of pressure in cm; then both feet's centre of pressure in cm (empty\n"
        "when neither foot carries load). Stored values are written so that each reads back as\n"
        "exactly the data file's value. When the recording has a trial in the catalogue or was made\n"
        "with calibrated plates, \"# \" comment lines first say its subject, condition, start and\n"
        "calibration, and with both plates calibrated the columns left_kg and right_kg follow.\n"
        "\n"
        "  --out CSV            write into this new file (an existing file is never replaced);\n"
        "                       without it the CSV goes to standard output\n") +
    kPlateOptionsUsage + kCatalogueOptionsUsage +
    "\n"
    "Exit status: 0 when the CSV was written, 1 when the data file cannot be read or the CSV file\n"
    "cannot be written (it exists already, say), 2 for a usage error.";

Command MakeCommand();
const CommandRegistration registration(MakeCommand());

int Run(const std::vector<std::string>& args) {
    const Command& self = Commands().at("export");
    std::vector<std::string> valueOptions = {"out", kPlateSizeOption, kPlateDistanceOption};
    valueOptions.insert(valueOptions.end(), kCatalogueOptions.begin(), kCatalogueOptions.end());
    Options o(args, valueOptions, {});
    if (!o.ok()) return UsageError(self, o.error());
    if (const auto error = ReadCatalogueOptions(o)) return UsageError(self, *error);
    RecordingInput in;
    if (const int code = ReadRecordingInput(self, o, in)) return code;
    const std::string csv = footstation::RecordingCsvText(in.read, in.geometry, footstation::kRecordingRateHz, 0, footstation::CsvTrialOf(footstation::PathFromUtf8(in.file)));
    const std::optional<std::string> out = o.Value("out");
    if (!out) {
        const bool written = std::fwrite(csv.data(), 1, csv.size(), stdout) == csv.size() && std::fflush(stdout) == 0;
        if (!written) std::fprintf(stderr, "footctl export: cannot write to standard output\n");
        return written ? 0 : 1;
    }
    const footstation::NewFileResult result = footstation::CreateNewFile(footstation::PathFromUtf8(*out), csv);
    if (!result.ok()) {
        std::fprintf(stderr, "footctl export: %s\n", result.error.c_str());
        return 1;
    }
    std::printf("%s\n", out->c_str());
    return 0;
}

Command MakeCommand() { return {"export", "write a recording's data file as CSV", kUsage, Run}; }

}  // namespace
}  // namespace footctl
