// footctl compare: two recordings' balance measures side by side, with the ratios B / A.

#include <cstdio>
#include <string>

#include "footctl/command.h"
#include "footctl/measures_output.h"

namespace footctl {
namespace {

const std::string kUsage = std::string(
                               "usage: footctl compare A B [--from S] [--to S] [--plate-size WxL] [--plate-distance CM] [--json]\n"
                               "\n"
                               "Prints the balance measures of two recordings' data files, as footctl metrics prints\n"
                               "them, and for the left foot, the right foot and both feet the ratio B / A of every\n"
                               "measure (with A eyes open and B eyes closed, the Romberg quotient). A ratio is \"-\"\n"
                               "(null in JSON) where A's measure is 0 or absent, or B's is absent. The span and the\n"
                               "plate options apply to both recordings.\n"
                               "\n") +
                           kSpanOptionsUsage + PlateOptionsUsage() +
                           "  --json               print one JSON object: {\"a\":{…},\"b\":{…},\"ratio\":{\"left\":{…},\n"
                           "                       \"right\":{…},\"combined\":{…}}}, a and b as footctl metrics --json\n"
                           "\n"
                           "Exit status: 0 when the measures were printed, 1 when a file cannot be read or is not a\n"
                           "data file, 2 for a usage error.";

Command MakeCommand();
const CommandRegistration registration(MakeCommand());

std::string RatioText(const footstation::BalanceMeasures& a, const footstation::BalanceMeasures& b) {
    const std::size_t labelWidth = 36, cellWidth = 12;
    std::string t = "ratio B / A\n" + Padded("", labelWidth, false) + Padded("left", cellWidth, true) +
                    Padded("right", cellWidth, true) + Padded("combined", cellWidth, true) + "\n";
    const auto left = footstation::MeasureRatios(a.left, b.left), right = footstation::MeasureRatios(a.right, b.right),
               both = footstation::MeasureRatios(a.combined, b.combined);
    for (std::size_t k = 0; k < left.size(); ++k) {
        t += Padded(std::string("  ") + left[k].label, labelWidth, false);
        for (const auto* row : {&left, &right, &both}) t += Padded(Cell((*row)[k].value, 3), cellWidth, true);
        t += "\n";
    }
    return t;
}

int Run(const std::vector<std::string>& args) {
    const Command& self = Commands().at("compare");
    Options o(args, {kFromOption, kToOption, kPlateSizeOption, kPlateDistanceOption}, {"json"});
    if (!o.ok()) return UsageError(self, o.error());
    std::optional<double> from, to;
    if (const int code = SpanFromOptions(self, o, from, to)) return code;
    std::vector<RecordingInput> in;
    if (const int code = ReadRecordingInputs(self, o, 2, in)) return code;
    const Measured a = MeasureRecording(std::move(in[0]), from, to);
    const Measured b = MeasureRecording(std::move(in[1]), from, to);
    if (o.Has("json")) {
        const footstation::BalanceMeasures &ma = a.measures, &mb = b.measures;
        std::printf("{\"a\":%s,\"b\":%s,\"ratio\":{\"left\":%s,\"right\":%s,\"combined\":%s}}\n",
                    MeasuresJson(a.input.file, ma, a.input.geometry).c_str(),
                    MeasuresJson(b.input.file, mb, b.input.geometry).c_str(),
                    NamedMeasuresJson(footstation::MeasureRatios(ma.left, mb.left), std::nullopt).c_str(),
                    NamedMeasuresJson(footstation::MeasureRatios(ma.right, mb.right), std::nullopt).c_str(),
                    NamedMeasuresJson(footstation::MeasureRatios(ma.combined, mb.combined), std::nullopt).c_str());
        return 0;
    }
    std::fputs(("A: " + MeasuresText(a.input.file, a.measures, a.input.geometry)).c_str(), stdout);
    std::fputs(("B: " + MeasuresText(b.input.file, b.measures, b.input.geometry)).c_str(), stdout);
    std::fputs(RatioText(a.measures, b.measures).c_str(), stdout);
    return 0;
}

Command MakeCommand() { return {"compare", "two recordings' balance measures and their ratios", kUsage, Run}; }

}  // namespace
}  // namespace footctl
