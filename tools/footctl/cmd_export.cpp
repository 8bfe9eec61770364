// footctl export: a recording's data file as CSV, C3D, .mot or TSV with a JSON sidecar.

#include <cstdio>
#include <string>

#include "exchange/recording_export.h"
#include "footctl/command.h"
#include "footctl/plate_options.h"
#include "footctl/trial_options.h"
#include "platform/folders.h"

namespace footctl {
namespace {

// Turns one data file into the text of an exchange format in memory, then writes it to standard
// output or to a new file. Run checks the format and whether it needs --out before it reads the
// recording, looks up the trial, and has ExportRecording build the whole content. Output starts
// only once that content is ok, so a recording refused for its format leaves no partial file
// behind.
const std::string kUsage =
    std::string(
        "usage: footctl export FILE [--format csv|c3d|mot|tsv] [--out PATH] [--with-name]\n"
        "                      [--plate-size WxL] [--plate-distance CM] [--catalogue URL]\n"
        "\n"
        "Writes a recording's data file in an exchange format (README: Exchange formats):\n"
        "  csv  (the default) a header row, then per sample its index, its time in seconds (50\n"
        "       samples a second) and per foot the total, the four corner loads, posX and posY as\n"
        "       stored and the centre of pressure in cm; then both feet's centre of pressure in cm\n"
        "       (empty when neither foot carries load). Stored values are written so that each\n"
        "       reads back as exactly the data file's value. When the recording has a trial in the\n"
        "       catalogue or was made with calibrated plates, \"# \" comment lines first say its\n"
        "       subject, condition, start and calibration, and with both plates calibrated the\n"
        "       columns left_kg and right_kg follow.\n"
        "  c3d  a C3D file with the plates as two type-3 force platforms (each load cell's vertical\n"
        "       load in N), the trial's start, stop and silent spans as events, the subject's ID\n"
        "       and the condition.\n"
        "  mot  ground reaction forces for musculoskeletal simulation (N, m; the right foot\n"
        "       unprefixed, the left \"1_\").\n"
        "  tsv  tab-separated values (N, m) and a JSON sidecar beside them (PATH with .json).\n"
        "C3D and .mot need newtons: a recording made without both plates calibrated is refused.\n"
        "\n"
        "  --format F           csv (default), c3d, mot or tsv\n"
        "  --out PATH           write into this new file (an existing file is never replaced);\n"
        "                       without it csv and mot go to standard output; c3d and tsv need it\n"
        "  --with-name          also write the subject's name (by default only the subject's ID)\n") +
    PlateOptionsUsage() + CatalogueOptionsUsage() +
    "\n"
    "Exit status: 0 when the file was written, 1 when the data file cannot be read, the recording\n"
    "cannot be written in the format (not calibrated) or the file cannot be written (it exists\n"
    "already, say), 2 for a usage error.";

Command MakeCommand();
// Calls MakeCommand at start-up, so kUsage, itself built then, must stay defined above.
const CommandRegistration registration(MakeCommand());

int Run(const std::vector<std::string>& args) {
    const Command& self = Commands().at("export");
    std::vector<std::string> valueOptions = {"out", "format", kPlateSizeOption, kPlateDistanceOption};
    valueOptions.insert(valueOptions.end(), kCatalogueOptions.begin(), kCatalogueOptions.end());
    Options o(args, valueOptions, {"with-name"});
    if (!o.ok()) return UsageError(self, o.error());
    // Done before the trial lookup: ExportTrialOf gets only the file and the name flag, so the
    // catalogue options must have been taken in by then.
    if (const auto error = ReadCatalogueOptions(o)) return UsageError(self, *error);
    const std::string formatName = o.ValueOr("format", "csv");
    // No value means an unknown name; without --format the name parsed is "csv".
    const std::optional<footstation::ExportFormat> format = footstation::ParseExportFormat(formatName);
    if (!format) return UsageError(self, "--format takes csv, c3d, mot or tsv, not \"" + formatName + "\"");
    const std::optional<std::string> out = o.Value("out");
    // Refused before the recording is read. TSV makes two files, which a single output stream
    // could not keep apart.
    if (!out && (*format == footstation::ExportFormat::C3d || *format == footstation::ExportFormat::Tsv))
        return UsageError(self, "--format " + formatName + " needs --out PATH");
    RecordingInput in;
    if (const int code = ReadRecordingInput(self, o, in)) return code;
    const std::filesystem::path file = footstation::PathFromUtf8(in.file);
    // The flag is false unless --with-name was given, so leaving the subject's name out is the
    // default.
    const footstation::ExportTrial trial = footstation::ExportTrialOf(file, o.Has("with-name"));
    // Passes the file name without its folders, so the path on this computer is not handed to the
    // export.
    const footstation::ExportContent content =
        footstation::ExportRecording(in.read, in.geometry, *format, trial, footstation::PathToUtf8(file.filename()));
    if (!content.ok()) {
        std::fprintf(stderr, "footctl export: %s\n", content.error.c_str());
        return 1;
    }
    if (!out) {
        // Writes by length, so the content need not end at a zero byte. The flush is part of the
        // test because a full disk or a closed pipe may show only when the buffer is emptied;
        // either failure gives status 1.
        const bool written = std::fwrite(content.text.data(), 1, content.text.size(), stdout) == content.text.size() &&
                             std::fflush(stdout) == 0;
        if (!written) std::fprintf(stderr, "footctl export: cannot write to standard output\n");
        return written ? 0 : 1;
    }
    // A path that exists already comes back as an error here, since the usage promises that no
    // file is replaced.
    const footstation::NewFileResult result = footstation::WriteExport(content, footstation::PathFromUtf8(*out));
    if (!result.ok()) {
        std::fprintf(stderr, "footctl export: %s\n", result.error.c_str());
        return 1;
    }
    std::printf("%s\n", out->c_str());
    // A script can read the files made from standard output: one line for most formats, and a
    // second when the content has a sidecar, whose path is derived from --out.
    if (!content.sidecar.empty()) std::printf("%s\n", footstation::PathToUtf8(footstation::SidecarPath(footstation::PathFromUtf8(*out))).c_str());
    return 0;
}

Command MakeCommand() { return {"export", "write a recording as CSV, C3D, .mot or TSV", kUsage, Run}; }

}  // namespace
}  // namespace footctl
