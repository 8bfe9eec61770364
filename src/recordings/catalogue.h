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
// The interface is what the station needs and no more. Its stores are the embedded SQLite form
// (sqlite_catalogue.h) and a clinic's PostgreSQL server (postgres_catalogue.h); the station writes
// through a durable queue in its data root (queued_catalogue.h), so no write ever waits for a
// store and none is lost while a store is locked or away.

#include <cstdint>
#include <filesystem>
#include <functional>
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
    std::string station;                // the station that recorded it ("" before stations had IDs)
    std::string subjectName;            // filled by Trials() from the subject
    bool Complete() const { return durationS.has_value(); }
};

struct TrialFilter {
    std::string subjectId;  // only this subject's trials ("" all)
    std::string search;     // part of the subject's ID or name, any letter case ("" all)
};

// Where a trial's row stands on its way to the store.
enum class TrialWriteState {
    Written,  // in the store (or no queue in between)
    Waiting,  // in the queue: the store is locked, away or not reached yet
    Refused,  // the store refused it (its recording had a trial already, say): kept aside, not written
};

// Each operation returns "" on success, else what went wrong. A read that fails returns nothing
// and says why in ReadError(): never part of a list as if it were all.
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

    // Why the last read (FindSubject, Subjects, FindTrial, Trials) failed; "" when it answered in full.
    virtual std::string ReadError() const = 0;

    // The queue's word on a recording's trial, and how many changes wait (none without a queue).
    virtual TrialWriteState TrialState(const std::string& recording) const {
        (void)recording;
        return TrialWriteState::Written;
    }
    virtual std::size_t Waiting() const { return 0; }
    // What keeps the changes waiting ("" nothing), and why the store refused the last it refused.
    virtual std::string Problem() const { return ""; }
    virtual std::string LastRefusal() const { return ""; }
    // What opening the store found and did about it (a damaged file kept aside); "" nothing.
    virtual std::string Notice() const { return ""; }
};

// One change of the catalogue as the queue keeps it, numbered in its queue (`origin` is the queue's
// own random ID, `seq` the change's place in it) so that a store applies it once however often it
// is sent: each store keeps the numbers of the changes it applied, in the same transaction.
struct CatalogueChange {
    enum class Kind { SaveSubject = 1, DeleteSubject = 2, BeginTrial = 3, CompleteTrial = 4, DeleteTrial = 5 };
    Kind kind = Kind::SaveSubject;
    std::string origin;   // "" : applied without a number (a direct call)
    std::int64_t seq = 0;
    Subject subject;      // SaveSubject; DeleteSubject: subject.id
    Trial trial;          // BeginTrial; CompleteTrial: recording, durationS, silentSpans; DeleteTrial: recording
};

enum class ApplyOutcome {
    Applied,  // done now, or found done before
    Retry,    // the store is busy, locked, gone or away: send it again later
    Refused,  // the store will never take it (a constraint): keep it aside
};
struct ApplyResult {
    ApplyOutcome outcome = ApplyOutcome::Applied;
    std::string error;
};

// A store of the catalogue: applies a queued change in one transaction of its own.
class CatalogueStore : public Catalogue {
public:
    virtual bool ok() const = 0;
    virtual const std::string& error() const = 0;
    virtual ApplyResult Apply(const CatalogueChange& change) = 0;

    // The writes of the interface, applied at once without a number.
    std::string SaveSubject(const Subject& subject) override;
    std::string DeleteSubject(const std::string& id) override;
    std::string BeginTrial(const Trial& trial) override;
    std::string CompleteTrial(const std::string& recording, double durationS, const std::string& silentSpans = "") override;
    std::string DeleteTrial(const std::string& recording) override;
};

// The changes laid over a store's answer: what a read shows of the changes that wait.
// `nameOf` gives the store's name of a subject that a waiting trial names.
void ApplyPendingToTrials(std::vector<Trial>& trials, const std::vector<CatalogueChange>& pending, const TrialFilter& filter,
                          const std::function<std::string(const std::string&)>& nameOf = {});
void ApplyPendingToSubjects(std::vector<Subject>& subjects, const std::vector<CatalogueChange>& pending, const std::string& search);

// Deletes the trials whose recording is gone: no video in `videoFolder`, no data file and no
// journal in `dataFolder` (after "Delete all", say). Their subjects stay. Returns "" or the errors.
std::string DeleteTrialsOfGoneRecordings(Catalogue& catalogue, const std::filesystem::path& dataFolder,
                                         const std::filesystem::path& videoFolder);

}  // namespace footstation
