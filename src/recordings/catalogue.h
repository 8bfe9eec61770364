#pragma once
// The catalogue of subjects and trials: who stood on the plates, under which condition, and which
// recording holds it. A trial is keyed by its recording's base name (the video's file name, e.g.
// recording_2024_03_07_10_11_12_123.mp4); its data file and video keep their time-stamp names, so
// no subject detail ever reaches a file name.
//
// A trial is written when its recording starts (BeginTrial, with its subject, condition, start and
// the calibration in effect) and completed at the stop (CompleteTrial, with its duration): a crash
// in between leaves the trial listed, incomplete, beside the data file that recovery makes of the
// journal under the same base name.
//
// The interface is what the station needs and no more; the embedded SQLite form
// (sqlite_catalogue.h) is one implementation, a server's database could be another.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "measure/plate_calibration.h"

namespace footstation {

struct Subject {
    std::string id;                     // unique, required; the operator's own code
    std::string name;                   // optional
    std::optional<int> birthYear;
    std::string sex;                    // free text ("f", "m", …), optional
    std::optional<double> heightCm;
    std::optional<double> massKg;       // body mass: loads as % of body weight need it
    friend bool operator==(const Subject&, const Subject&) = default;
};

// The condition of a trial. Stances offered: "feet together", "feet apart", "tandem",
// "single leg left", "single leg right", or any other text.
struct TrialCondition {
    std::string stance;
    std::string vision;   // "open" or "closed" ("" when not given)
    std::string surface;  // "firm" or "foam" ("" when not given)
    std::string note;
    friend bool operator==(const TrialCondition&, const TrialCondition&) = default;
};

// "feet together, eyes closed, foam": the condition as a row shows it.
std::string ConditionText(const TrialCondition& condition);

struct Trial {
    std::string recording;              // the recording's base name
    std::string subjectId;              // "" when the trial has no subject
    TrialCondition condition;
    std::string start;                  // "yyyy-MM-ddTHH:mm:ss", local time
    std::optional<double> durationS;    // absent until the trial is completed
    StationCalibration calibration;     // the calibration in effect when it was recorded
    std::string silentSpans;            // "left 12.40-13.10,right 20.00-20.50": seconds a plate sent nothing
    std::string subjectName;            // filled by Trials() from the subject
    bool Complete() const { return durationS.has_value(); }
};

struct TrialFilter {
    std::string subjectId;  // only this subject's trials ("" all)
    std::string search;     // part of the subject's ID or name, any letter case ("" all)
};

// Each operation returns "" on success, else what went wrong.
class Catalogue {
public:
    virtual ~Catalogue() = default;

    // Inserts the subject or replaces the one with the same ID.
    virtual std::string SaveSubject(const Subject& subject) = 0;
    virtual std::optional<Subject> FindSubject(const std::string& id) = 0;
    // Subjects whose ID or name contains `search`, by ID.
    virtual std::vector<Subject> Subjects(const std::string& search = "") = 0;
    // Refused while the subject has trials.
    virtual std::string DeleteSubject(const std::string& id) = 0;

    // Writes the trial, and its subject with the ID alone when the ID is not known yet, in one
    // transaction. A recording that has a trial already is refused.
    virtual std::string BeginTrial(const Trial& trial) = 0;
    virtual std::string CompleteTrial(const std::string& recording, double durationS,
                                      const std::string& silentSpans = "") = 0;
    virtual std::optional<Trial> FindTrial(const std::string& recording) = 0;
    // Deleting a trial that is not there is no error.
    virtual std::string DeleteTrial(const std::string& recording) = 0;
    // The trials the filter lets through, newest recording first.
    virtual std::vector<Trial> Trials(const TrialFilter& filter = {}) = 0;
};

// Deletes the trials whose recording is gone: no video in `videoFolder`, no data file and no
// journal in `dataFolder` (after "Delete all", say). Their subjects stay. Returns "" or the errors.
std::string DeleteTrialsOfGoneRecordings(Catalogue& catalogue, const std::filesystem::path& dataFolder,
                                         const std::filesystem::path& videoFolder);

}  // namespace footstation
