#pragma once
// A recording as the comparison and the trial report take it: its measures over a span, who stood
// and how (from its trial in the catalogue, or as the operator typed it), and the calibration it
// was made with. Every front (the review, the compare view, footctl metrics, compare and report)
// builds one the same way, with AnalyseRecording().

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "recordings/catalogue.h"
#include "review/balance_measures.h"
#include "review/calibrated_load.h"

namespace footstation {

struct AnalysedRecording {
    std::string name;                        // the recording's name (its video's; a data file's name without ".txt")
    std::string date;                        // "2024-03-07 10:11:12"; empty: not known
    std::string subjectId;                   // the trial's subject ("" when none)
    std::optional<std::string> subject;      // as printed, "S01 Anna Berg"; absent: "-"
    std::optional<std::string> condition;    // "feet together, eyes open, firm", …
    std::optional<std::string> calibration;  // absent: "not calibrated"
    std::string vision;                      // the trial's "open" / "closed"; "": from the condition's words
    std::optional<double> durationS;         // the whole recording's length
    CalibratedLoads kg;                      // the span's loads in kg (absent without a calibration)
    StationCalibration plates;               // the calibration it was made with (its factors)
    PlateGeometry geometry;
    std::shared_ptr<const RecordingMeasures> prepared;  // the recording, prepared once
    BalanceMeasures measures;                           // over the span shown

    // Whether the trial was eyes closed (true) or open (false): the vision, else the condition's
    // words; absent when neither says.
    std::optional<bool> EyesClosed() const;
};

// What the operator gave in place of the catalogue's and the side file's (absent: theirs).
struct GivenDetails {
    std::optional<std::string> subject, condition, calibration;
};

// The recording `name`, prepared, measured over `span` (the whole recording unless given), with
// its trial from `catalogue` (may be null) and the calibration of its data file `dataFile` (its
// side file; empty: none).
AnalysedRecording AnalyseRecording(const std::string& name, std::shared_ptr<const RecordingMeasures> prepared,
                                   std::optional<SampleSpan> span, Catalogue* catalogue,
                                   const std::filesystem::path& dataFile, const GivenDetails& given = {});

// Reads the data file and analyses it over the seconds [fromS, toS) (DataFileError when it cannot
// be read). The recording's name is the file's without ".txt".
AnalysedRecording ReadAnalysedRecording(const std::filesystem::path& dataFile, const PlateGeometry& geometry,
                                        std::optional<double> fromS, std::optional<double> toS, Catalogue* catalogue,
                                        const GivenDetails& given = {});

// The date in a recording's name (recording_2024_03_07_10_11_12_123…) as "2024-03-07 10:11:12";
// empty when the name does not hold one.
std::string DateFromRecordingName(const std::string& name);
// The subject as the report prints it: "S01 Anna Berg", or the ID alone.
std::string SubjectText(const Subject& subject);
// Who stood how, and the calibration, as the review's header names them: "S01 Anna Berg · feet
// together, eyes open, firm · calibrated left 0.0513, right 0.0510 kg/unit, 2026-12-01"; what is
// not known reads "no subject", "no condition", "not calibrated".
// `condition` as ConditionText() gives it ("" not known).
std::string RecordingDetailsLine(const std::string& subjectId, const std::string& subjectName, const std::string& condition,
                                 const StationCalibration& calibration);
// "left 0.0513, right - kg/unit, 2026-12-01" (the older plate's day); absent when neither plate has one.
std::optional<std::string> CalibrationText(const StationCalibration& calibration);

}  // namespace footstation
