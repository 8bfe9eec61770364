// footctl inspect: reads a data file with the station's own reader and reports on it.

#include <charconv>
#include <cstdio>
#include <optional>

#include "footctl/command.h"
#include "footctl/recording_report.h"
#include "footctl/review_report.h"
#include "footctl/video_report.h"
#include "platform/folders.h"
#include "storage/data_file.h"

namespace footctl {
namespace {

const char* kUsage =
    "usage: footctl inspect FILE [--at INDEX] [--json]\n"
    "\n"
    "Reads a recording's data file (recording_<time>.mp4.txt in the data folder) as the station\n"
    "reads it for review and prints the number of samples of each foot, the last sample index, each\n"
    "foot's mean load (total units: a tenth of the reading sum, kilograms with 0.1 kg readings),\n"
    "the left/right split of the mean loads in whole percent, as the live screen shows a split, and\n"
    "each foot's opening angle as the review shows it (degrees between the foot's axis, from its\n"
    "rearmost to its foremost centre of pressure, and straight ahead; positive when the front leans\n"
    "towards +posX, which counts outwards on both feet). When the video folder beside the data\n"
    "folder holds the recording's video, also its duration, frames, size and codec.\n"
    "\n"
    "  --at INDEX  print instead what the review shows at sample INDEX (0 … last index), in the\n"
    "              application's review layout: the loads, their percentages of the first sample's\n"
    "              combined load, the left and right shares with their texts, the tooltip texts,\n"
    "              the centre share, the pressure-line angle and the stance width\n"
    "              (exit status 1 when the recording has no such sample)\n"
    "  --json      print the same as one JSON object, for scripts\n"
    "\n"
    "Exit status: 0 when the file was read, 1 when it cannot be read or is not a data file (the\n"
    "reason and where in the file go to standard error), 2 for a usage error.";

Command MakeCommand();
const CommandRegistration registration(MakeCommand());

int Run(const std::vector<std::string>& args) {
    const Command& self = Commands().at("inspect");
    Options o(args, {"at"}, {"json"});
    if (!o.ok()) return UsageError(self, o.error());
    if (o.Positional().size() != 1) return UsageError(self, "give one data file");
    std::optional<long long> at;
    if (const auto text = o.Value("at")) {
        long long value = 0;
        const auto r = std::from_chars(text->data(), text->data() + text->size(), value);
        if (r.ec != std::errc() || r.ptr != text->data() + text->size())
            return UsageError(self, "--at takes a sample index, not \"" + *text + "\"");
        at = value;
    }
    const std::string& file = o.Positional().front();
    footstation::RecordingRead read;
    try {
        read = footstation::ReadDataFile(footstation::PathFromUtf8(file));
    } catch (const footstation::DataFileError& e) {
        std::fprintf(stderr, "footctl inspect: %s: %s\n", file.c_str(), e.what());
        return 1;
    }
    if (at) {
        std::string error;
        const std::optional<ReviewSample> sample = ReviewSampleAt(read, *at, error);
        if (!sample) {
            std::fprintf(stderr, "footctl inspect: %s: %s\n", file.c_str(), error.c_str());
            return 1;
        }
        if (o.Has("json"))
            std::printf("%s\n", ReviewSampleJson(file, *sample).c_str());
        else
            std::fputs(ReviewSampleText(file, *sample).c_str(), stdout);
        return 0;
    }
    const RecordingReport report = MakeRecordingReport(file, read);
    const std::optional<VideoReport> video = FindVideoReport(file);
    if (o.Has("json")) {
        std::string json = ReportJson(report);
        if (video && !json.empty() && json.back() == '}') json.insert(json.size() - 1, ",\"video\":" + VideoReportJson(*video));
        std::printf("%s\n", json.c_str());
    } else {
        std::fputs(ReportText(report).c_str(), stdout);
        if (video) std::fputs(VideoReportText(*video).c_str(), stdout);
    }
    return 0;
}

Command MakeCommand() { return {"inspect", "report on a recording's data file", kUsage, Run}; }

}  // namespace
}  // namespace footctl
