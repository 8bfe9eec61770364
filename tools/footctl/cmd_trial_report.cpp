// footctl report: a recording's trial report as a PDF (and its first page as a PNG).

#include <cstdio>
#include <filesystem>
#include <string>

#include "footctl/command.h"
#include "footctl/measures_output.h"
#include "footctl/trial_options.h"
#include "platform/folders.h"
#include "recordings/trial_keeper.h"
#include "report/trial_report.h"
#include "storage/storage_layout.h"

namespace footctl {
namespace {

const std::string kUsage =
    std::string(
        "usage: footctl report FILE [--compare FILE2] --out REPORT.pdf [--png] [--from S] [--to S]\n"
        "                      [--plate-size WxL] [--plate-distance CM] [--subject TEXT] [--condition TEXT]\n"
        "                      [--compare-subject TEXT] [--compare-condition TEXT] [--calibration TEXT]\n"
        "                      [--data-root DIR]\n"
        "\n"
        "Writes the trial report of a recording's data file as a one-page A4 PDF: the recording's\n"
        "date, duration and span, the subject (ID and name) and condition, the plate calibration the\n"
        "recording was made with or \"not calibrated\", the measures of both feet and combined as\n"
        "footctl metrics prints them (with the loads in kg when calibrated),\n"
        "the stabilograms with their 95 % ellipses, the loads over time and the power spectrum.\n"
        "With --compare a second page shows FILE2's measures, both stabilograms overlaid and the\n"
        "ratios FILE2 / FILE; when one trial is eyes open and the other eyes closed the ratios are\n"
        "headed \"Romberg quotient (closed / open)\" and put closed over open.\n"
        "The subject, condition and vision come from the recording's trial in the data root's\n"
        "catalogue, the calibration from the data file's side file, where the options below are not given.\n"
        "Needs no display.\n"
        "\n"
        "  --out REPORT.pdf     the new PDF file (an existing file is never replaced)\n"
        "  --png                also the first page as REPORT.png (150 dots per inch)\n"
        "  --compare FILE2      a second recording to compare with\n") +
    kSpanOptionsUsage + kPlateOptionsUsage +
    "  --subject, --condition, --compare-subject, --compare-condition TEXT\n"
    "                       who stood and how (eyes open, eyes closed, …), for FILE and FILE2\n"
    "  --calibration TEXT   the plate calibration to print in place of the recording's own\n"
    "  --data-root DIR      the data root whose catalogue holds the trials (default: the station's)\n"
    "\n"
    "Prints the written files' paths. Exit status: 0 when the report was written, 1 when a file\n"
    "cannot be read or the report cannot be written (it exists already, say), 2 for a usage error.";

Command MakeCommand();
const CommandRegistration registration(MakeCommand());

int Run(const std::vector<std::string>& args) {
    const Command& self = Commands().at("report");
    Options o(args,
              {"out", "compare", kFromOption, kToOption, kPlateSizeOption, kPlateDistanceOption, "subject", "condition",
               "compare-subject", "compare-condition", "calibration", "data-root"},
              {"png"});
    if (!o.ok()) return UsageError(self, o.error());
    std::optional<double> from, to;
    if (const int code = SpanFromOptions(self, o, from, to)) return code;
    const std::optional<std::string> out = o.Value("out");
    if (!out || out->empty()) return UsageError(self, "give the report's file with --out REPORT.pdf");
    std::vector<RecordingInput> in;
    if (const int code = ReadRecordingInputs(self, o, 1, in)) return code;
    if (const std::optional<std::string> second = o.Value("compare")) {
        if (const int code = ReadRecordingFile(self, *second, in.front().geometry, in.emplace_back())) return code;
    }

    if (auto root = o.Value("data-root")) footstation::StorageLayout::SetDataRootSetting(footstation::PathFromUtf8(*root));
    const std::unique_ptr<footstation::Catalogue> catalogue = OpenExistingCatalogue("report");

    std::vector<footstation::RecordingMeasures> prepared;
    prepared.reserve(in.size());
    std::vector<footstation::ReportRecording> recordings;
    for (std::size_t k = 0; k < in.size(); ++k) {
        const footstation::RecordingMeasures& measures = prepared.emplace_back(in[k].read, in[k].geometry);
        footstation::ReportRecording& r = recordings.emplace_back();
        r.name = footstation::PathFromUtf8(in[k].file).filename().string();
        r.date = footstation::DateFromRecordingName(r.name);
        r.subject = o.Value(k == 0 ? "subject" : "compare-subject");
        r.condition = o.Value(k == 0 ? "condition" : "compare-condition");
        r.calibration = o.Value("calibration");
        r.geometry = in[k].geometry;
        r.prepared = &measures;
        // The span as footctl metrics takes it (MeasureRecording), on the recording prepared once.
        r.measures = measures.Measure(footstation::SpanFromSeconds(from, to, measures.RateHz(), measures.Samples()));
        // The trial is keyed by the recording's base name: the data file's name without ".txt".
        std::optional<footstation::Trial> trial;
        std::optional<footstation::Subject> subject;
        if (catalogue && r.name.size() > 4 && r.name.ends_with(".txt")) {
            trial = catalogue->FindTrial(r.name.substr(0, r.name.size() - 4));
            if (trial && !trial->subjectId.empty()) subject = catalogue->FindSubject(trial->subjectId);
        }
        const footstation::CalibrationFileRead side = footstation::ReadRecordingCalibration(footstation::PathFromUtf8(in[k].file));
        const footstation::StationCalibration& calibration = side.calibration;
        footstation::FillFromTrial(r, trial, subject, calibration, footstation::RecordingCalibrationNote(side, trial));
        r.kg = footstation::MeasureLoadsKg(in[k].read, r.measures.span, calibration);
    }
    footstation::TrialReportFiles files;
    files.pdf = footstation::PathFromUtf8(*out);
    if (o.Has("png")) files.png = std::filesystem::path(files.pdf).replace_extension(".png");
    const std::string error = footstation::WriteTrialReport(recordings.front(), recordings.size() > 1 ? &recordings[1] : nullptr, files);
    if (!error.empty()) {
        std::fprintf(stderr, "footctl report: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", out->c_str());
    if (files.png) std::printf("%s\n", files.png->string().c_str());
    return 0;
}

Command MakeCommand() { return {"report", "write a recording's trial report as a PDF", kUsage, Run}; }

}  // namespace
}  // namespace footctl
