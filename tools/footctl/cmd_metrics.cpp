// footctl metrics: the balance measures of a recording's data file, or of a span of it.

#include <cstdio>
#include <string>

#include "footctl/command.h"
#include "footctl/measures_output.h"

namespace footctl {
namespace {

const std::string kUsage = std::string(
                               "usage: footctl metrics FILE [--from S] [--to S] [--plate-size WxL] [--plate-distance CM] [--json]\n"
                               "\n"
                               "Prints the balance measures of a recording's data file (50 samples a second): for the\n"
                               "left foot's, the right foot's and both feet's centre of pressure in cm (x sideways, y\n"
                               "forwards) the mean, standard deviation and range of x and y, the mean and RMS distance\n"
                               "from the mean point, the path length, the mean velocity (also sideways and front-back),\n"
                               "the 95 % prediction ellipse's area, semi-axes and angle, the sway area per second and the\n"
                               "mean frequency; of the sway's power spectrum (Welch's method, Hann segments of half the\n"
                               "span overlapping by half, x and y added) the total power, the spectral mean, centroidal,\n"
                               "median and 95 % power frequencies, the frequency dispersion, and the median frequency of\n"
                               "x and of y alone; and the load: the left share of\n"
                               "the total in percent with its standard deviation, and the mean loads in total units.\n"
                               "Only samples in which a foot carries load count for it. A measure that the span cannot\n"
                               "give (too few samples, no load) reads \"-\" (null in JSON).\n"
                               "\n"
                               ) +
                           kSpanOptionsUsage + kPlateOptionsUsage +
                           "  --json               print one JSON object: {\"file\":…,\"span\":{…},\"plates\":{…},\n"
                           "                       \"left\":{…},\"right\":{…},\"combined\":{…},\"load\":{…}}\n"
                           "\n"
                           "Exit status: 0 when the measures were printed, 1 when the file cannot be read or is not a\n"
                           "data file, 2 for a usage error.";

Command MakeCommand();
const CommandRegistration registration(MakeCommand());

int Run(const std::vector<std::string>& args) {
    const Command& self = Commands().at("metrics");
    Options o(args, {kFromOption, kToOption, kPlateSizeOption, kPlateDistanceOption}, {"json"});
    if (!o.ok()) return UsageError(self, o.error());
    std::optional<double> from, to;
    if (const int code = SpanFromOptions(self, o, from, to)) return code;
    RecordingInput in;
    if (const int code = ReadRecordingInput(self, o, in)) return code;
    const Measured m = MeasureRecording(std::move(in), from, to);
    if (o.Has("json"))
        std::printf("%s\n", MeasuresJson(m.input.file, m.measures, m.input.geometry).c_str());
    else
        std::fputs(MeasuresText(m.input.file, m.measures, m.input.geometry).c_str(), stdout);
    return 0;
}

Command MakeCommand() { return {"metrics", "balance measures of a recording's data file", kUsage, Run}; }

}  // namespace
}  // namespace footctl
