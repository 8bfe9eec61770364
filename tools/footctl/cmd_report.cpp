// footctl inspect: reads a data file with the station's own reader and reports on it.

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "footctl/command.h"
#include "footctl/recording_report.h"
#include "footctl/review_report.h"
#include "footctl/video_report.h"
#include "platform/folders.h"
#include "core/json_text.h"
#include "core/number_format.h"
#include "measure/mat_measures.h"
#include "storage/data_file.h"
#include "storage/mat_frames.h"

namespace footctl {
namespace {

// Reads one data file and prints either a report on the whole recording or, with --at, what the
// review shows at a single sample. The whole report is put together from up to three parts: the
// recording itself, its video and its mat frames, the last two only when they are found.
// FindMatReport prepares the mat part as JSON and as text at once, with MatFootJson and
// MatFootText each called per foot, and Run prints the form that was asked for. Errors go to
// standard error, so standard output holds nothing but the report.
const char* kUsage =
    "usage: footctl inspect FILE [--at INDEX] [--json] [--mat-cell-size MM]\n"
    "\n"
    "Reads a recording's data file (recording_<time>.mp4.txt in the data folder) as the station\n"
    "reads it for review and prints the number of samples of each foot, the last sample index, each\n"
    "foot's mean load (total units: a tenth of the reading sum, kilograms with 0.1 kg readings),\n"
    "the left/right split of the mean loads in whole percent, as the live screen shows a split, and\n"
    "each foot's opening angle as the review shows it (degrees between the foot's axis, from its\n"
    "rearmost to its foremost centre of pressure, and straight ahead; positive when the front leans\n"
    "towards +posX, which counts outwards on both feet). When the video folder beside the data\n"
    "folder holds the recording's video, also its duration, frames, size and codec. When the\n"
    "recording kept pressure-mat frames (<name>.mat beside the data file), also each foot's mat\n"
    "measures: frames, peak pressure and its cell, mean and largest contact area, the mean centre\n"
    "of pressure on the mat and the fore-, mid- and rearfoot shares of the load (README, \"Mat\n"
    "frames\").\n"
    "\n"
    "  --at INDEX  print instead what the review shows at sample INDEX (0 … last index), in the\n"
    "              application's review layout: the loads, their percentages of the first sample's\n"
    "              combined load, the left and right shares with their texts, the tooltip texts,\n"
    "              the centre share, the pressure-line angle and the stance width\n"
    "              (exit status 1 when the recording has no such sample)\n"
    "  --json      print the same as one JSON object, for scripts\n"
    "  --mat-cell-size MM  the side of a mat cell in millimetres (default 10)\n"
    "\n"
    "Exit status: 0 when the file was read, 1 when it cannot be read or is not a data file (the\n"
    "reason and where in the file go to standard error), 2 for a usage error.";

Command MakeCommand();
const CommandRegistration registration(MakeCommand());

// An absent value becomes JSON null and keeps its key, so a script finds the same keys for each
// measured foot.
std::string Optional(const std::optional<double>& v) { return v ? footstation::JsonNumber(*v) : "null"; }

// Builds one foot's JSON object piece by piece. A foot without frames becomes null as a whole, not
// an object of zeros that would read like a measurement.
std::string MatFootJson(const footstation::MatTrialMeasures& m) {
    if (m.frames == 0) return "null";
    std::string j = "{\"frames\":" + std::to_string(m.frames) + ",\"peakPressure\":" + std::to_string(m.peakPressure);
    // A negative row means that there is no peak cell. The column is not tested, so the row has to
    // be the one that carries this mark; row 4 and column 7 give {"row":4,"column":7}.
    j += ",\"peakCell\":" + (m.peakRow < 0 ? std::string("null")
                                           : "{\"row\":" + std::to_string(m.peakRow) + ",\"column\":" + std::to_string(m.peakColumn) + "}");
    j += ",\"contactAreaCm2\":" + footstation::JsonNumber(m.meanContactAreaCm2);
    j += ",\"maxContactAreaCm2\":" + footstation::JsonNumber(m.maxContactAreaCm2);
    // Only x is tested before both are read, so x and y must be set or left out together; a y
    // missing beside a set x would be read from an empty optional.
    j += ",\"centreOfPressureMm\":" + (m.meanCopXMm ? "{\"x\":" + footstation::JsonNumber(*m.meanCopXMm) + ",\"y\":" +
                                                           footstation::JsonNumber(*m.meanCopYMm) + "}"
                                                     : std::string("null"));
    j += ",\"forefootPercent\":" + Optional(m.forefootPercent) + ",\"midfootPercent\":" + Optional(m.midfootPercent) +
         ",\"rearfootPercent\":" + Optional(m.rearfootPercent) + "}";
    return j;
}

// The text twin of MatFootJson. Where the JSON writes null, the text leaves the phrase out, so a
// foot without a peak cell or load shares gets a shorter line.
std::string MatFootText(const char* foot, const footstation::MatTrialMeasures& m) {
    if (m.frames == 0) return std::string("mat ") + foot + ": no frames\n";
    std::string t = std::string("mat ") + foot + ": " + std::to_string(m.frames) + " frames, peak " + std::to_string(m.peakPressure);
    if (m.peakRow >= 0) t += " at row " + std::to_string(m.peakRow) + " column " + std::to_string(m.peakColumn);
    t += ", contact " + footstation::FormatF1(static_cast<float>(m.meanContactAreaCm2)) + " cm² (at most " +
         footstation::FormatF1(static_cast<float>(m.maxContactAreaCm2)) + ")";
    // The forefoot share stands for all three, which must be present or absent together here; the
    // JSON tests each of them for itself.
    if (m.forefootPercent)
        t += ", forefoot " + footstation::FormatF0(static_cast<float>(*m.forefootPercent)) + " %, midfoot " +
             footstation::FormatF0(static_cast<float>(*m.midfootPercent)) + " %, rearfoot " +
             footstation::FormatF0(static_cast<float>(*m.rearfootPercent)) + " %";
    return t + "\n";
}

// The mat frames kept beside data file `file`, if any, as JSON (an empty string when there are
// none) and as text.
struct MatReport {
    // Both forms are filled from the same measures, so the text and the JSON cannot disagree.
    std::string json, text;
};
// Finds the mat file by name alone, by exchanging the data file's last extension. For
// recording_x.mp4.txt only ".txt" is replaced and ".mp4" stays. No result means there is no mat
// part to print, which the caller does not treat as an error.
std::optional<MatReport> FindMatReport(const std::string& file, double cellSizeMm) {
    std::filesystem::path path = footstation::PathFromUtf8(file);
    // Without this test a file with another extension would be paired with a mat file too, and a
    // mat file given by mistake would be paired with itself.
    if (path.extension() != ".txt") return std::nullopt;
    path.replace_extension(footstation::MatFramesFormat::kExtension);
    const footstation::MatFramesContents contents = footstation::ReadMatFrames(path);
    // Contents that are not valid end here without a message, and the rest of the report is
    // printed as usual.
    if (!contents.valid) return std::nullopt;
    footstation::MatGeometry geometry;
    geometry.cellSizeMm = cellSizeMm;
    // Foot 0 is the left and foot 1 the right. Both are measured with the same geometry, so one
    // cell size scales the areas and the centres of pressure of both feet alike.
    const auto left = footstation::MeasureMatTrial(contents.frames, 0, geometry);
    const auto right = footstation::MeasureMatTrial(contents.frames, 1, geometry);
    MatReport r;
    r.json = "{\"frames\":" + std::to_string(contents.frames.size()) + ",\"damagedFrames\":" +
             std::to_string(contents.damagedFrames) + ",\"left\":" + MatFootJson(left) + ",\"right\":" + MatFootJson(right) + "}";
    // The damaged count appears in the text only when it is not zero, whereas the JSON always
    // carries it: 90 frames with 2 damaged read "mat frames: 90 (2 damaged, skipped)".
    r.text = "mat frames: " + std::to_string(contents.frames.size()) +
             (contents.damagedFrames ? " (" + std::to_string(contents.damagedFrames) + " damaged, skipped)" : "") + "\n" +
             MatFootText("left", left) + MatFootText("right", right);
    return r;
}

int Run(const std::vector<std::string>& args) {
    const Command& self = Commands().at("inspect");
    Options o(args, {"at", "mat-cell-size"}, {"json"});
    if (!o.ok()) return UsageError(self, o.error());
    if (o.Positional().size() != 1) return UsageError(self, "give one data file");
    std::optional<long long> at;
    if (const auto text = o.Value("at")) {
        long long value = 0;
        // from_chars stops at the first character it cannot use, so the end pointer is compared as
        // well: "12x" yields 12 but stops at the x and is refused. A number too large for long
        // long is refused through the error code. "-1" does parse, and whether such a sample
        // exists is left to ReviewSampleAt.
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
    // With --at the single sample takes the place of the report, so the video and the mat frames
    // are not looked up. An index without a sample ends with 1, as the command line itself was
    // well formed.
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
    const double cellSizeMm = o.Number("mat-cell-size", 10.0);
    // ok() is asked again because Number reports text it cannot read through it. Writing the lower
    // limit as !(x > 0) refuses NaN too, which x <= 0 would let through.
    if (!o.ok() || !(cellSizeMm > 0.0) || cellSizeMm > 1000.0)
        return UsageError(self, "--mat-cell-size takes millimetres above 0 (at most 1000)");
    const std::optional<MatReport> mat = FindMatReport(file, cellSizeMm);
    if (o.Has("json")) {
        std::string json = ReportJson(report);
        // Puts the part in just before the closing brace, turning {"a":1} into {"a":1,"video":…}.
        // The leading comma relies on the report object having at least one member. The text still
        // ends in a brace afterwards, so the mat part goes in the same way and lands behind the
        // video.
        if (video && !json.empty() && json.back() == '}') json.insert(json.size() - 1, ",\"video\":" + VideoReportJson(*video));
        if (mat && !json.empty() && json.back() == '}') json.insert(json.size() - 1, ",\"mat\":" + mat->json);
        std::printf("%s\n", json.c_str());
    } else {
        std::fputs(ReportText(report).c_str(), stdout);
        if (video) std::fputs(VideoReportText(*video).c_str(), stdout);
        if (mat) std::fputs(mat->text.c_str(), stdout);
    }
    return 0;
}

Command MakeCommand() { return {"inspect", "report on a recording's data file", kUsage, Run}; }

}  // namespace
}  // namespace footctl
