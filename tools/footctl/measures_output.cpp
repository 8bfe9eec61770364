/*
 * Turns data files into balance measures and prints them as a text table or JSON. The options are
 * checked first, for the time span and the plate geometry; then each file is read and measured
 * over the span, and the result goes to one of the formatters. Functions that can fail return an
 * exit code, 0 for success, and have already printed the reason, so a caller only passes the code
 * on. The formatters take finished measures and print nothing themselves. An absent measure stays
 * visible: "-" in the table, null in the JSON.
 */
#include "footctl/measures_output.h"

#include <cmath>
#include <cstdio>

#include "core/number_format.h"
#include "footctl/recording_report.h"
#include "platform/folders.h"

namespace footctl {

const char* const kSpanOptionsUsage = "  --from S, --to S     measure the samples from S up to (not including) S seconds\n";

// An option that isn't given leaves its optional untouched, so the caller passes both in empty to
// mean the whole recording.
int SpanFromOptions(const Command& command, Options& options, std::optional<double>& from, std::optional<double>& to) {
    for (const char* name : {kFromOption, kToOption}) {
        if (!options.Has(name)) continue;
        const double seconds = options.Number(name, 0.0);
        if (!options.ok()) return UsageError(command, options.error());
        // std::stod accepts "inf" and "nan", so Number() lets them through and they are refused
        // here.
        if (!std::isfinite(seconds)) return UsageError(command, std::string("--") + name + " takes a number of seconds");
        (std::string(name) == kFromOption ? from : to) = seconds;
    }
    // Equal times are refused too, because the end is exclusive and the span would hold no
    // samples.
    if (from && to && !(*to > *from)) return UsageError(command, "--to must come after --from");
    return 0;
}

// The file count and the geometry are checked before any file is opened, so a usage error costs no
// reading. On failure `inputs` may hold the files read so far and a last, unfinished entry; use it
// only after a 0.
int ReadRecordingInputs(const Command& command, const Options& options, std::size_t files, std::vector<RecordingInput>& inputs) {
    if (options.Positional().size() != files)
        return UsageError(command, files == 1 ? "give one data file" : "give " + std::to_string(files) + " data files");
    std::string error;
    const std::optional<footstation::PlateGeometry> geometry = PlateGeometryFrom(options, error);
    if (!geometry) return UsageError(command, error);
    inputs.clear();
    for (const std::string& file : options.Positional())
        if (const int code = ReadRecordingFile(command, file, *geometry, inputs.emplace_back())) return code;
    return 0;
}

// Only a DataFileError becomes exit code 1; any other exception passes through to the caller.
int ReadRecordingFile(const Command& command, const std::string& file, const footstation::PlateGeometry& geometry, RecordingInput& input) {
    input.geometry = geometry;
    input.file = file;
    try {
        input.read = footstation::ReadDataFile(footstation::PathFromUtf8(input.file));
    } catch (const footstation::DataFileError& e) {
        std::fprintf(stderr, "footctl %s: %s: %s\n", command.name.c_str(), input.file.c_str(), e.what());
        return 1;
    }
    return 0;
}

// Stops at the first unreadable file, with the recordings analysed before it still in `out`.
// Details are matched by position: with three files and two entries in `given`, the third file
// gets empty details.
int AnalyseRecordingFiles(const Command& command, const Options& options, const std::vector<std::string>& files,
                          std::optional<double> from, std::optional<double> to, footstation::Catalogue* catalogue,
                          const std::vector<footstation::GivenDetails>& given, std::vector<footstation::AnalysedRecording>& out) {
    std::string error;
    const std::optional<footstation::PlateGeometry> geometry = PlateGeometryFrom(options, error);
    if (!geometry) return UsageError(command, error);
    out.clear();
    for (std::size_t k = 0; k < files.size(); ++k) {
        try {
            out.push_back(footstation::ReadAnalysedRecording(footstation::PathFromUtf8(files[k]), *geometry, from, to, catalogue,
                                                             k < given.size() ? given[k] : footstation::GivenDetails{}));
        } catch (const footstation::DataFileError& e) {
            std::fprintf(stderr, "footctl %s: %s: %s\n", command.name.c_str(), files[k].c_str(), e.what());
            return 1;
        }
    }
    return 0;
}

Measured MeasureRecording(RecordingInput input, std::optional<double> from, std::optional<double> to) {
    // Must be built before `input` is moved into the result below, since it needs the read data,
    // the geometry and the file name from it.
    auto measures = std::make_shared<const footstation::RecordingMeasures>(
        input.read, input.geometry, footstation::kRecordingRateHz, footstation::LoadSilentSpansBeside(footstation::PathFromUtf8(input.file)));
    Measured m{std::move(input), measures, {}};
    m.measures = measures->Measure(footstation::SpanFromSeconds(from, to, measures->RateHz(), measures->Samples()));
    return m;
}

std::string Cell(const std::optional<double>& value, int decimals) {
    return value ? footstation::FormatFixed(*value, decimals) : std::string("-");
}

// A UTF-8 continuation byte has 10 as its top two bits, so it isn't counted: "é" is two bytes but
// one column. "1.234" at width 12 gets 7 spaces. Text already wider than `width` comes back whole,
// never cut, and pushes the rest of its row along.
std::string Padded(std::string text, std::size_t width, bool right) {
    // Width in characters as shown: count UTF-8 lead bytes only.
    std::size_t shown = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++shown;
    const std::string pad(shown < width ? width - shown : 0, ' ');
    return right ? pad + text : text + pad;
}

std::string LabelWithUnit(const footstation::NamedMeasure& n) {
    return std::string(n.label) + (*n.unit ? std::string(" (") + n.unit + ")" : std::string());
}

// Times are sample indexes divided by the rate, with the end exclusive: first 100 and count 200 at
// 50 Hz print as 2.00 s to 6.00 s.
std::string MeasuresText(const std::string& file, const footstation::BalanceMeasures& m, const footstation::PlateGeometry& g) {
    const double from = static_cast<double>(m.span.first) / m.rateHz;
    const double to = static_cast<double>(m.span.first + m.span.count) / m.rateHz;
    std::string t = file + "\n";
    t += "  span     " + footstation::FormatF2(from) + " s to " + footstation::FormatF2(to) + " s: " + std::to_string(m.span.count) +
         " samples from index " + std::to_string(m.span.first) + "\n";
    t += "  plates   " + footstation::FormatF1(g.plateWidthCm) + " cm x " + footstation::FormatF1(g.plateLengthCm) + " cm, centres " +
         footstation::FormatF1(g.plateDistanceCm) + " cm apart\n";
    const std::size_t labelWidth = 36, cellWidth = 12;
    t += Padded("", labelWidth, false) + Padded("left", cellWidth, true) + Padded("right", cellWidth, true) +
         Padded("combined", cellWidth, true) + "\n";
    t += Padded("  samples", labelWidth, false) + Padded(std::to_string(m.left.samples), cellWidth, true) +
         Padded(std::to_string(m.right.samples), cellWidth, true) + Padded(std::to_string(m.combined.samples), cellWidth, true) +
         "\n";
    const auto left = footstation::NamedMeasures(m.left), right = footstation::NamedMeasures(m.right), both = footstation::NamedMeasures(m.combined);
    // The three lists are walked by one index and labelled from the left one, so NamedMeasures()
    // must give the same measures in the same order for each.
    for (std::size_t k = 0; k < left.size(); ++k) {
        t += Padded("  " + LabelWithUnit(left[k]), labelWidth, false);
        for (const auto* row : {&left, &right, &both}) t += Padded(Cell((*row)[k].value, 3), cellWidth, true);
        t += "\n";
    }
    // A recording with nothing left out on either foot gets neither of these lines.
    if (m.left.leftOut + m.right.leftOut > 0) {
        t += Padded("  left out (silent, damaged)", labelWidth, false) + Padded(std::to_string(m.left.leftOut), cellWidth, true) +
             Padded(std::to_string(m.right.leftOut), cellWidth, true) + Padded(std::to_string(m.combined.leftOut), cellWidth, true) +
             "\n";
        t += "  left out " + footstation::LeftOutText(m.leftOutSpans, m.span.first, m.span.first + m.span.count) + "\n";
    }
    t += "  load (" + std::to_string(m.load.loadedSamples) + " of " + std::to_string(m.load.samples) + " samples with load" +
         (m.load.leftOut ? ", " + std::to_string(m.load.leftOut) + " left out" : std::string()) + ")\n";
    for (const footstation::NamedMeasure& n : footstation::NamedMeasures(m.load))
        t += Padded("    " + LabelWithUnit(n), labelWidth, false) + Padded(Cell(n.value, 2), cellWidth, true) + "\n";
    return t;
}

// A length above 1 means something already follows the opening brace, so a comma is due. With no
// samples, a leftOut of 3 gives {"leftOut":3 without a stray comma. Measure names are written
// unescaped, so they must not contain quotes or backslashes.
std::string NamedMeasuresJson(const std::vector<footstation::NamedMeasure>& measures, std::optional<std::size_t> samples,
                              std::optional<std::size_t> leftOut) {
    std::string j = "{";
    if (samples) j += "\"samples\":" + std::to_string(*samples);
    if (leftOut) j += std::string(j.size() > 1 ? "," : "") + "\"leftOut\":" + std::to_string(*leftOut);
    for (const footstation::NamedMeasure& n : measures) {
        if (j.size() > 1) j += ",";
        j += std::string("\"") + n.name + "\":" + (n.value ? JsonNumber(*n.value) : std::string("null"));
    }
    return j + "}";
}

// Builds one object by appending, each part after the first bringing its own leading comma.
// Strings that come from outside, such as the file name, go through JsonString() for escaping.
std::string MeasuresJson(const std::string& file, const footstation::BalanceMeasures& m, const footstation::PlateGeometry& g) {
    std::string j = "{\"file\":" + JsonString(file);
    j += ",\"span\":{\"first\":" + std::to_string(m.span.first) + ",\"samples\":" + std::to_string(m.span.count) +
         ",\"fromS\":" + JsonNumber(static_cast<double>(m.span.first) / m.rateHz) +
         ",\"toS\":" + JsonNumber(static_cast<double>(m.span.first + m.span.count) / m.rateHz) +
         ",\"rateHz\":" + JsonNumber(m.rateHz) + "}";
    j += ",\"plates\":{\"widthCm\":" + JsonNumber(g.plateWidthCm) + ",\"lengthCm\":" + JsonNumber(g.plateLengthCm) +
         ",\"distanceCm\":" + JsonNumber(g.plateDistanceCm) + "}";
    j += ",\"left\":" + NamedMeasuresJson(footstation::NamedMeasures(m.left), m.left.samples, m.left.leftOut);
    j += ",\"right\":" + NamedMeasuresJson(footstation::NamedMeasures(m.right), m.right.samples, m.right.leftOut);
    j += ",\"combined\":" + NamedMeasuresJson(footstation::NamedMeasures(m.combined), m.combined.samples, m.combined.leftOut);
    std::string load = NamedMeasuresJson(footstation::NamedMeasures(m.load), m.load.samples, m.load.leftOut);
    // Inserted just before the closing brace. The leading comma is valid because the load object
    // always has at least its samples: {"samples":500} would become
    // {"samples":500,"loadedSamples":480}.
    load.insert(load.size() - 1, ",\"loadedSamples\":" + std::to_string(m.load.loadedSamples));
    j += ",\"load\":" + load;
    // The spans left out, each with its samples within the span.
    std::string spans;
    const std::size_t begin = m.span.first, end = m.span.first + m.span.count;
    for (const footstation::SilentSpan& s : m.leftOutSpans) {
        // Clips the silent span to the measured one for the count alone; first and end are printed
        // unclipped. For a measured span of 100 to 300 and a silent one of 250 to 350, 50 samples
        // are left out. Without overlap `last` isn't above `first`, and the test below gives 0
        // where the unsigned subtraction would wrap.
        const std::size_t first = std::max<std::size_t>(s.first, begin), last = std::min<std::size_t>(s.end, end);
        spans += std::string(spans.empty() ? "" : ",") + "{\"plate\":" + JsonString(s.right ? "right" : "left") +
                 ",\"kind\":" + JsonString(s.kind == footstation::SilentSpan::Kind::Damaged ? "damaged" : "silent") +
                 ",\"first\":" + std::to_string(s.first) + ",\"end\":" + std::to_string(s.end) +
                 ",\"fromS\":" + JsonNumber(s.first / m.rateHz) + ",\"toS\":" + JsonNumber(s.end / m.rateHz) +
                 ",\"samplesLeftOut\":" + std::to_string(last > first ? last - first : 0) + "}";
    }
    j += ",\"leftOutSpans\":[" + spans + "]";
    return j + "}";
}

}  // namespace footctl
