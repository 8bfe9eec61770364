// footctl inspect: reads a data file with the station's own reader and reports on it.

#include <cstdio>

#include "footctl/command.h"
#include "footctl/recording_report.h"
#include "platform/folders.h"
#include "storage/data_file.h"

namespace footctl {
namespace {

const char* kUsage =
    "usage: footctl inspect FILE [--json]\n"
    "\n"
    "Reads a recording's data file (recording_<time>.mp4.txt in the data folder) as the station\n"
    "reads it for review and prints the number of samples of each foot, the last sample index, each\n"
    "foot's mean load (total units: a tenth of the reading sum, kilograms with 0.1 kg readings) and\n"
    "the left/right split of the mean loads in whole percent, as the live screen shows a split.\n"
    "\n"
    "  --json  print the same as one JSON object, for scripts\n"
    "\n"
    "Exit status: 0 when the file was read, 1 when it cannot be read or is not a data file (the\n"
    "reason and where in the file go to standard error), 2 for a usage error.";

Command MakeCommand();
// kUsage is a plain pointer to a literal here and is set before any constructor runs, so this
// registration does not depend on standing below it.
const CommandRegistration registration(MakeCommand());

int Run(const std::vector<std::string>& args) {
    const Command& self = Commands().at("inspect");
    Options o(args, {}, {"json"});
    if (!o.ok()) return UsageError(self, o.error());
    // front() below needs at least one argument. Two or more are turned away as well, since a run
    // reports on one file.
    if (o.Positional().size() != 1) return UsageError(self, "give one data file");
    const std::string& file = o.Positional().front();
    // Declared outside the try block because the report is made from it afterwards.
    fs::RecordingRead read;
    try {
        read = fs::ReadDataFile(fs::PathFromUtf8(file));
    } catch (const fs::DataFileError& e) {
        std::fprintf(stderr, "footctl inspect: %s: %s\n", file.c_str(), e.what());
        return 1;
    }
    // Text and JSON are both made from this one report, so the two forms rest on the same figures.
    const RecordingReport report = MakeRecordingReport(file, read);
    if (o.Has("json")) {
        std::printf("%s\n", ReportJson(report).c_str());
    } else {
        std::fputs(ReportText(report).c_str(), stdout);
    }
    return 0;
}

Command MakeCommand() { return {"inspect", "report on a recording's data file", kUsage, Run}; }

}  // namespace
}  // namespace footctl
