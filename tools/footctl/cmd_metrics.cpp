// footctl metrics: the balance measures of a recording's data file, or of a span of it.

#include <cmath>
#include <cstdio>
#include <string>

#include "core/number_format.h"
#include "footctl/command.h"
#include "footctl/plate_options.h"
#include "footctl/recording_report.h"
#include "review/balance_measures.h"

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
                               "  --from S, --to S     measure the samples from S up to (not including) S seconds\n") +
                           kPlateOptionsUsage +
                           "  --json               print one JSON object: {\"file\":…,\"span\":{…},\"plates\":{…},\n"
                           "                       \"left\":{…},\"right\":{…},\"combined\":{…},\"load\":{…}}\n"
                           "\n"
                           "Exit status: 0 when the measures were printed, 1 when the file cannot be read or is not a\n"
                           "data file, 2 for a usage error.";

Command MakeCommand();
const CommandRegistration registration(MakeCommand());

std::string Cell(const std::optional<double>& value, int decimals) {
    return value ? fs::FormatFixed(*value, decimals) : std::string("-");
}

std::string Padded(std::string text, std::size_t width, bool right) {
    // Width in characters as shown: count UTF-8 lead bytes only.
    std::size_t shown = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++shown;
    const std::string pad(shown < width ? width - shown : 0, ' ');
    return right ? pad + text : text + pad;
}

std::string Text(const std::string& file, const fs::BalanceMeasures& m, const fs::PlateGeometry& g) {
    const double from = static_cast<double>(m.span.first) / m.rateHz;
    const double to = static_cast<double>(m.span.first + m.span.count) / m.rateHz;
    std::string t = file + "\n";
    t += "  span     " + fs::FormatF2(from) + " s to " + fs::FormatF2(to) + " s: " + std::to_string(m.span.count) +
         " samples from index " + std::to_string(m.span.first) + "\n";
    t += "  plates   " + fs::FormatF1(g.plateWidthCm) + " cm x " + fs::FormatF1(g.plateLengthCm) + " cm, centres " +
         fs::FormatF1(g.plateDistanceCm) + " cm apart\n";
    const std::size_t labelWidth = 36, cellWidth = 12;
    t += Padded("", labelWidth, false) + Padded("left", cellWidth, true) + Padded("right", cellWidth, true) +
         Padded("combined", cellWidth, true) + "\n";
    t += Padded("  samples", labelWidth, false) + Padded(std::to_string(m.left.samples), cellWidth, true) +
         Padded(std::to_string(m.right.samples), cellWidth, true) + Padded(std::to_string(m.combined.samples), cellWidth, true) +
         "\n";
    const auto left = fs::NamedMeasures(m.left), right = fs::NamedMeasures(m.right), both = fs::NamedMeasures(m.combined);
    for (std::size_t k = 0; k < left.size(); ++k) {
        t += Padded(std::string("  ") + left[k].label + (*left[k].unit ? std::string(" (") + left[k].unit + ")" : ""),
                    labelWidth, false);
        for (const auto* row : {&left, &right, &both}) t += Padded(Cell((*row)[k].value, 3), cellWidth, true);
        t += "\n";
    }
    t += "  load (" + std::to_string(m.load.loadedSamples) + " of " + std::to_string(m.load.samples) +
         " samples with load)\n";
    for (const fs::NamedMeasure& n : fs::NamedMeasures(m.load))
        t += Padded(std::string("    ") + n.label + " (" + n.unit + ")", labelWidth, false) +
             Padded(Cell(n.value, 2), cellWidth, true) + "\n";
    return t;
}

std::string Json(const std::vector<fs::NamedMeasure>& measures, std::size_t samples) {
    std::string j = "{\"samples\":" + std::to_string(samples);
    for (const fs::NamedMeasure& n : measures)
        j += std::string(",\"") + n.name + "\":" + (n.value ? JsonNumber(*n.value) : std::string("null"));
    return j + "}";
}

std::string Json(const std::string& file, const fs::BalanceMeasures& m, const fs::PlateGeometry& g) {
    std::string j = "{\"file\":" + JsonString(file);
    j += ",\"span\":{\"first\":" + std::to_string(m.span.first) + ",\"samples\":" + std::to_string(m.span.count) +
         ",\"fromS\":" + JsonNumber(static_cast<double>(m.span.first) / m.rateHz) +
         ",\"toS\":" + JsonNumber(static_cast<double>(m.span.first + m.span.count) / m.rateHz) +
         ",\"rateHz\":" + JsonNumber(m.rateHz) + "}";
    j += ",\"plates\":{\"widthCm\":" + JsonNumber(g.plateWidthCm) + ",\"lengthCm\":" + JsonNumber(g.plateLengthCm) +
         ",\"distanceCm\":" + JsonNumber(g.plateDistanceCm) + "}";
    j += ",\"left\":" + Json(fs::NamedMeasures(m.left), m.left.samples);
    j += ",\"right\":" + Json(fs::NamedMeasures(m.right), m.right.samples);
    j += ",\"combined\":" + Json(fs::NamedMeasures(m.combined), m.combined.samples);
    std::string load = Json(fs::NamedMeasures(m.load), m.load.samples);
    load.insert(load.size() - 1, ",\"loadedSamples\":" + std::to_string(m.load.loadedSamples));
    j += ",\"load\":" + load;
    return j + "}";
}

int Run(const std::vector<std::string>& args) {
    const Command& self = Commands().at("metrics");
    Options o(args, {"from", "to", kPlateSizeOption, kPlateDistanceOption}, {"json"});
    if (!o.ok()) return UsageError(self, o.error());
    std::optional<double> from, to;
    for (const char* name : {"from", "to"}) {
        if (!o.Has(name)) continue;
        const double seconds = o.Number(name, 0.0);
        if (!o.ok()) return UsageError(self, o.error());
        if (!std::isfinite(seconds)) return UsageError(self, std::string("--") + name + " takes a number of seconds");
        (std::string(name) == "from" ? from : to) = seconds;
    }
    if (from && to && !(*to > *from)) return UsageError(self, "--to must come after --from");
    RecordingInput in;
    if (const int code = ReadRecordingInput(self, o, in)) return code;
    const fs::RecordingMeasures measures(in.read, in.geometry);
    const fs::BalanceMeasures m =
        measures.Measure(fs::SpanFromSeconds(from, to, measures.RateHz(), measures.Samples()));
    if (o.Has("json"))
        std::printf("%s\n", Json(in.file, m, in.geometry).c_str());
    else
        std::fputs(Text(in.file, m, in.geometry).c_str(), stdout);
    return 0;
}

Command MakeCommand() { return {"metrics", "balance measures of a recording's data file", kUsage, Run}; }

}  // namespace
}  // namespace footctl
