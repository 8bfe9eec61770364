#pragma once
// What footctl's measuring commands (metrics, compare, the trial report) share: the span options,
// reading several data files, and the measures as text and as JSON.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "footctl/command.h"
#include "footctl/plate_options.h"
#include "analysis/comparison.h"
#include "recordings/catalogue.h"
#include "review/balance_measures.h"

namespace footctl {

// --from S and --to S in seconds, for the Options reader, and their usage lines.
inline const char* const kFromOption = "from";
inline const char* const kToOption = "to";
extern const char* const kSpanOptionsUsage;

// The span the options ask for: 0 when valid (from, to set when given), else the usage error's code.
int SpanFromOptions(const Command& command, Options& options, std::optional<double>& from, std::optional<double>& to);

// Reads each positional file (there must be `files` of them) with the plate options: 0 when done,
// else the exit code as ReadRecordingInput gives it.
int ReadRecordingInputs(const Command& command, const Options& options, std::size_t files, std::vector<RecordingInput>& inputs);

// Reads one data file: 0 when done, 1 (with the reason on standard error) when it cannot be read.
int ReadRecordingFile(const Command& command, const std::string& file, const footstation::PlateGeometry& geometry, RecordingInput& input);

// A recording's measures over the span the options gave.
struct Measured {
    RecordingInput input;
    std::shared_ptr<const footstation::RecordingMeasures> prepared;  // with the silent spans beside the file
    footstation::BalanceMeasures measures;
};
Measured MeasureRecording(RecordingInput input, std::optional<double> from, std::optional<double> to);

// Reads and analyses each of `files` over the span with the plate options, each with its trial in
// `catalogue` (may be null) and what `given` says in its place (by position; may be shorter):
// 0 when done, else the exit code (2 for a usage error, 1 when a file cannot be read).
int AnalyseRecordingFiles(const Command& command, const Options& options, const std::vector<std::string>& files,
                          std::optional<double> from, std::optional<double> to, footstation::Catalogue* catalogue,
                          const std::vector<footstation::GivenDetails>& given, std::vector<footstation::AnalysedRecording>& out);

// A measure's value as the text tables print it: `decimals` fixed decimals, "-" when absent.
std::string Cell(const std::optional<double>& value, int decimals);
// `text` padded with spaces to `width` characters as shown (UTF-8), on the left when `right`.
std::string Padded(std::string text, std::size_t width, bool right);
// "label (unit)", or the label alone for a measure without a unit.
std::string LabelWithUnit(const footstation::NamedMeasure& n);

// footctl metrics' text: the span, the plates, the measures of both feet and combined, the load.
std::string MeasuresText(const std::string& file, const footstation::BalanceMeasures& m, const footstation::PlateGeometry& g);
// footctl metrics' JSON object: {"file":…,"span":{…},"plates":{…},"left":{…},"right":{…},
// "combined":{…},"load":{…}}.
std::string MeasuresJson(const std::string& file, const footstation::BalanceMeasures& m, const footstation::PlateGeometry& g);
// {"name":value|null,…} for the measures, with "samples" first when given.
std::string NamedMeasuresJson(const std::vector<footstation::NamedMeasure>& measures, std::optional<std::size_t> samples,
                              std::optional<std::size_t> leftOut = std::nullopt);

}  // namespace footctl
