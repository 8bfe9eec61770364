/*
 * Builds the record that describes one recording: its measures over a span, its subject and
 * condition, and its calibration. A data file is read, prepared once into shared measures, its
 * seconds turned into a sample span, and all of it handed to the analysis step. There a detail
 * given by the operator wins over the catalogue's trial for subject and condition, and over the
 * side file for the calibration text. The text helpers at the end serve both this record and the
 * one-line summary, so both word a subject and a calibration alike.
 */
#include "analysis/analysed_recording.h"

#include <cmath>

#include "core/number_format.h"
#include "platform/folders.h"
#include "recordings/recording_row.h"
#include "recordings/trial_keeper.h"
#include "review/trial_condition.h"
#include "storage/data_file.h"

namespace footstation {

// The qualified name is needed: a plain EyesClosed would find this member, which takes no
// arguments, and not the free function.
std::optional<bool> AnalysedRecording::EyesClosed() const { return footstation::EyesClosed(vision, condition); }

AnalysedRecording AnalyseRecording(const std::string& name, std::shared_ptr<const RecordingMeasures> prepared,
                                   std::optional<SampleSpan> span, Catalogue* catalogue,
                                   const std::filesystem::path& dataFile, const GivenDetails& given) {
    AnalysedRecording r;
    r.name = name;
    r.date = DateFromRecordingName(name);
    r.prepared = std::move(prepared);
    // Without a span the whole recording is measured, from sample 0 to Samples(). A null prepared
    // gives default measures and leaves the duration absent. The duration ignores the span: 3000
    // samples at 100 Hz are 30 s even when only 5 s are measured.
    r.measures = r.prepared ? r.prepared->Measure(span.value_or(SampleSpan{0, r.prepared->Samples()})) : BalanceMeasures{};
    if (r.prepared) r.durationS = static_cast<double>(r.prepared->Samples()) / r.prepared->RateHz();
    r.subject = given.subject;
    r.condition = given.condition;
    r.calibration = given.calibration;
    const std::optional<Trial> trial = catalogue ? catalogue->FindTrial(name) : std::nullopt;
    if (trial) {
        r.subjectId = trial->subjectId;
        // The ID above is taken from the trial even when the subject's text was given. An ID the
        // catalogue cannot find is shown bare.
        if (!r.subject && !trial->subjectId.empty()) {
            const std::optional<Subject> subject = catalogue->FindSubject(trial->subjectId);
            r.subject = subject ? SubjectText(*subject) : trial->subjectId;
        }
        // The trial's vision is taken only along with its condition. With a given condition it
        // stays empty, so EyesClosed() goes by the given words and not by a trial they may
        // contradict.
        if (!r.condition) {
            const std::string text = ConditionText(trial->condition);
            if (!text.empty()) r.condition = text;
            r.vision = trial->condition.vision;
        }
    }
    // The side file, checked against the trial's copy in the catalogue: one that is refused or
    // differs is named with the calibration, never passed over.
    const CalibrationFileRead side = dataFile.empty() ? CalibrationFileRead{} : ReadRecordingCalibration(dataFile);
    // These factors also make the kilograms below, even when the operator's text replaces the
    // calibration's wording.
    const StationCalibration& calibration = side.calibration;
    if (!r.calibration) {
        r.calibration = CalibrationText(calibration);
        // A note follows the factors after "; ", or stands alone when neither plate has a factor.
        if (const std::string note = RecordingCalibrationNote(side, trial); !note.empty())
            r.calibration = r.calibration ? *r.calibration + "; " + note : note;
    }
    r.kg = MeasureLoadsKg(r.measures.load, calibration);
    r.plates = calibration;
    return r;
}

AnalysedRecording ReadAnalysedRecording(const std::filesystem::path& dataFile, const PlateGeometry& geometry,
                                        std::optional<double> fromS, std::optional<double> toS, Catalogue* catalogue,
                                        const GivenDetails& given) {
    const RecordingRead read = ReadDataFile(dataFile);
    auto prepared = std::make_shared<const RecordingMeasures>(RecordingSamples(read), geometry, kRecordingRateHz,
                                                              LoadSilentSpansBeside(dataFile));
    std::string name = PathToUtf8(dataFile.filename());
    // A file called just ".txt" keeps its name, as cutting it would leave nothing.
    if (name.size() > 4 && name.ends_with(".txt")) name.resize(name.size() - 4);
    // Must come before the call below, which moves prepared away and leaves it null.
    const SampleSpan span = SpanFromSeconds(fromS, toS, prepared->RateHz(), prepared->Samples());
    AnalysedRecording r = AnalyseRecording(name, std::move(prepared), span, catalogue, dataFile, given);
    r.geometry = geometry;
    return r;
}

std::string DateFromRecordingName(const std::string& name) {
    // The name may come with the folders before it.
    const std::size_t at = name.rfind("recording_");
    // The search runs from the end, so a folder whose name also holds "recording_" does not hide
    // the file's own date.
    return at == std::string::npos ? std::string() : RecordingTimeText(std::string_view(name).substr(at));
}

std::string RecordingDetailsLine(const std::string& subjectId, const std::string& subjectName, const std::string& condition,
                                 const StationCalibration& calibration) {
    std::string subject = "no subject";
    if (!subjectId.empty()) {
        Subject s;
        s.id = subjectId;
        s.name = subjectName;
        subject = SubjectText(s);
    }
    const std::optional<std::string> calibrated = CalibrationText(calibration);
    return subject + " · " + (condition.empty() ? std::string("no condition") : condition) + " · " + (calibrated ? "calibrated " + *calibrated : std::string("not calibrated"));
}

std::string SubjectText(const Subject& subject) { return subject.name.empty() ? subject.id : subject.id + " " + subject.name; }

std::optional<std::string> CalibrationText(const StationCalibration& calibration) {
    if (!calibration.left && !calibration.right) return std::nullopt;
    auto factor = [](const std::optional<PlateCalibration>& c) { return c ? FormatFixed(c->kgPerUnit, 4) : std::string("-"); };
    // One date, as footctl metrics gives it: the older plate's day, which decides the calibration's age.
    std::string date;
    // Dates are compared as text, which orders them by time when the year comes first:
    // "2026-11-30" sorts before "2026-12-01".
    for (const std::optional<PlateCalibration>& c : {calibration.left, calibration.right})
        if (c && (date.empty() || c->date < date)) date = c->date;
    return "left " + factor(calibration.left) + ", right " + factor(calibration.right) + " kg/unit, " + date.substr(0, 10);
}

}  // namespace footstation
