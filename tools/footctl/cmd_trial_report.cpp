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

// Analyses one or more recordings and writes them as a PDF report, with the first page as a
// picture on request. Run gathers the file names and the details given for them in two lists of
// the same order, has AnalyseRecordingFiles work through them, and hands the first recording, with
// a comparison if there are several, to WriteTrialReport. The helpers that can fail return an exit
// status or an error text, and Run stops at the first one that does. Paths are printed only after
// the writing succeeded.
const std::string kUsage =
    std::string(
        "usage: footctl report FILE [FILE2 …] [--compare FILE2] --out REPORT.pdf [--png] [--from S] [--to S]\n"
        "                      [--plate-size WxL] [--plate-distance CM] [--subject TEXT] [--condition TEXT]\n"
        "                      [--compare-subject TEXT] [--compare-condition TEXT] [--calibration TEXT]\n"
        "                      [--data-root DIR]\n"
        "\n"
        "Writes the trial report of a recording's data file as a one-page A4 PDF: the recording's\n"
        "date, duration and span, the subject (ID and name) and condition, the plate calibration the\n"
        "recording was made with or \"not calibrated\", the measures of both feet and combined as\n"
        "footctl metrics prints them (with the loads in kg when calibrated),\n"
        "the stabilograms with their 95 % ellipses, the loads over time and the power spectrum.\n"
        "With more files (or --compare FILE2) a second page compares them all, FILE included, as\n"
        "footctl compare does: the recordings, their stabilograms overlaid, each condition's mean ± SD\n"
        "and, for one condition of eyes open and one of eyes closed, the Romberg quotient of the\n"
        "means, always closed over open (else each condition's ratio to the first).\n"
        "The subject, condition and vision come from the recording's trial in the data root's\n"
        "catalogue, the calibration from the data file's side file, where the options below are not given.\n"
        "Needs no display.\n"
        "\n"
        "  --out REPORT.pdf     the new PDF file (an existing file is never replaced)\n"
        "  --png                also the first page as REPORT.png (150 dots per inch)\n"
        "  --compare FILE2      a recording to compare with (as a second FILE)\n") +
    kSpanOptionsUsage + PlateOptionsUsage() +
    "  --subject, --condition, --compare-subject, --compare-condition TEXT\n"
    "                       who stood and how (eyes open, eyes closed, …), for FILE and FILE2\n"
    "  --calibration TEXT   the plate calibration to print in place of the recording's own\n"
    "  --data-root DIR      the data root whose catalogue holds the trials (default: the station's)\n"
    + CatalogueOptionsUsage() +
    "\n"
    "Prints the written files' paths. Exit status: 0 when the report was written, 1 when a file\n"
    "cannot be read or the report cannot be written (it exists already, say), 2 for a usage error.";

Command MakeCommand();
// Placed below kUsage on purpose: MakeCommand runs during start-up and needs the finished text.
const CommandRegistration registration(MakeCommand());

int Run(const std::vector<std::string>& args) {
    const Command& self = Commands().at("report");
    Options o(args,
              {"out", "compare", kFromOption, kToOption, kPlateSizeOption, kPlateDistanceOption, "subject", "condition",
               "compare-subject", "compare-condition", "calibration", "data-root", "catalogue", "catalogue-password-file",
               "station-id"},
              {"png"});
    if (!o.ok()) return UsageError(self, o.error());
    if (const auto error = ReadCatalogueOptions(o)) return UsageError(self, *error);
    std::optional<double> from, to;
    // A code other than 0 is the exit status to end with; 0 means the span options were accepted.
    // AnalyseRecordingFiles below follows the same rule.
    if (const int code = SpanFromOptions(self, o, from, to)) return code;
    const std::optional<std::string> out = o.Value("out");
    // An empty name is refused like a missing one. The check comes before any recording is read,
    // so a forgotten --out does not cost a whole analysis.
    if (!out || out->empty()) return UsageError(self, "give the report's file with --out REPORT.pdf");
    std::vector<std::string> names = o.Positional();
    if (names.empty()) return UsageError(self, "give one data file");
    // The --compare file goes behind the files given by position: "A --compare C" makes C the
    // second recording, but "A B --compare C" makes it the third.
    if (const std::optional<std::string> second = o.Value("compare")) names.push_back(*second);

    footstation::Installation installation;
    if (const auto error = ReadInstallation(o, {"data-root"}, installation)) return UsageError(self, *error);
    // Run does not stop when it gets no catalogue, since a report can be made from the data file
    // and the given options; the null pointer is passed on as it is. The catalogue must stay open
    // until the analysis has returned, as that only borrows it.
    const std::unique_ptr<footstation::Catalogue> catalogue = OpenExistingCatalogue("report");
    // Entry k belongs to names[k], so both lists must keep the same length and order.
    std::vector<footstation::GivenDetails> given(names.size());
    for (std::size_t k = 0; k < given.size(); ++k) {
        // The calibration text applies to each file, while subject and condition can be given for
        // the first two alone. The --compare-… texts go to index 1, which in "A B --compare C" is
        // B and not C. A field whose option was not given stays empty, which leaves room for the
        // recording's own details.
        given[k].calibration = o.Value("calibration");
        if (k < 2) {
            given[k].subject = o.Value(k == 0 ? "subject" : "compare-subject");
            given[k].condition = o.Value(k == 0 ? "condition" : "compare-condition");
        }
    }
    std::vector<footstation::AnalysedRecording> recordings;
    if (const int code = AnalyseRecordingFiles(self, o, names, from, to, catalogue.get(), given, recordings)) return code;
    // Has to be a copy: the next statement moves the list away, and a reference into it would be
    // left pointing at a recording that is no longer there.
    const footstation::AnalysedRecording first = recordings.front();
    // The comparison takes over the whole list, the first recording included. With a single
    // recording it stays empty, and the report gets a null pointer in its place.
    const std::optional<footstation::Comparison> comparison =
        recordings.size() > 1 ? std::optional(footstation::CompareRecordings(std::move(recordings))) : std::nullopt;
    footstation::TrialReportFiles files;
    files.pdf = footstation::PathFromUtf8(*out);
    // The extension is changed on a copy of the path, so files.pdf keeps its own: out/trial.pdf
    // gives out/trial.png in the same folder.
    if (o.Has("png")) files.png = std::filesystem::path(files.pdf).replace_extension(".png");
    const std::string error = footstation::WriteTrialReport(first, comparison ? &*comparison : nullptr, files);
    // An empty text means success. On an error nothing has gone to standard output yet, so a
    // script does not pick up the path of a report that was not written.
    if (!error.empty()) {
        std::fprintf(stderr, "footctl report: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", out->c_str());
    if (files.png) std::printf("%s\n", files.png->string().c_str());
    return 0;
}

Command MakeCommand() { return {"report", kReportSummary, kUsage, Run}; }

}  // namespace
}  // namespace footctl
