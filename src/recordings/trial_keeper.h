#pragma once
// The trial of each recording: who stands, how, and with which calibration. When a capture starts
// it writes the trial into the catalogue (subject, condition, start, the calibration in effect)
// and the calibration into the data file's side file, yalidian/<base name>.txt.meta:
//
//   {"calibration":{"left":{"kgPerUnit":0.1,"date":"2026-12-25T14:50:00"}|null,"right":…}}
//
// so the review, footctl metrics and the CSV export convert with the calibration the recording was
// made with, from the data file alone (a recording made without a calibration has no side file). At the stop it completes the trial with its duration and
// the spans in which a plate sent nothing (as long as the live measurement's plateSilence, its
// one rule of a silent plate). Neither the side file nor a log line carries anything
// about the subject.
//
// Timed trials: with `trialSeconds` above 0 the keeper stops the recording itself (through
// `stopRecording`) after that many seconds of samples; `remainingSeconds` counts down. Arm() asks
// for the next trial to start: at once, or with `steadyStartSeconds` above 0 only once the person
// has stood on the plates that long (the live measurement's standing detection).
//
// Protocols: with a protocol set, each trial takes the protocol's next condition, and each
// completed trial moves it on; `nextTrialText` says which one is next.

#include <functional>
#include <optional>
#include <string>

#include "core/component.h"
#include "core/recording_session.h"
#include "core/wall_clock.h"
#include "measure/plate_calibration.h"
#include "recordings/catalogue.h"
#include "recordings/protocol.h"

namespace footstation {

class WeighingScaleCaptureUI;

// The side file of a data file: <data file>.meta.
std::filesystem::path CalibrationSideFile(const std::filesystem::path& dataFile);
// The calibration a recording was made with, from its data file's side file, read strictly (see
// ReadCalibrationFileAt); `error` says why a side file is refused (then the loads stay in units).
CalibrationFileRead ReadRecordingCalibration(const std::filesystem::path& dataFile);
// The same, empty when there is none or it is refused (which is logged).
StationCalibration RecordingCalibration(const std::filesystem::path& dataFile);
// What a recording's calibration must say besides its factors ("" when nothing): that its side
// file is refused and why, or how it differs from the copy in the recording's trial.
std::string RecordingCalibrationNote(const CalibrationFileRead& sideFile, const std::optional<Trial>& trial);

// Completes the trials that a crash cut off: each trial without a length whose data file is in
// `dataFolder` (written by recovery from the recording's journal) takes the length of the samples
// it holds. One whose recording left nothing (no data file, journal or video: recovery removes a
// recording cut off before its first sample) is deleted; one with a journal and no data file yet
// (a recording still running) is left as it is. Returns how many were completed or deleted.
std::size_t CompleteCutOffTrials(Catalogue& catalogue, const std::filesystem::path& dataFolder,
                                 const std::filesystem::path& videoFolder);

class TrialKeeper : public Component {
public:
    TrialKeeper() { name = "TrialKeeper"; }
    ~TrialKeeper() override;

    // Scene links.
    WeighingScaleCaptureUI* capture = nullptr;  // the live measurement whose captures are trials
    Catalogue* catalogue = nullptr;             // none: no trial rows (the side file is still written)
    const WallClock* wallClock = nullptr;       // the trial's start; none: the system's clock
    std::function<void()> startRecording;       // starts a recording (the Record control's operation)
    std::function<void()> stopRecording;        // stops it (the Stop control's operation)
    RecordingSession* session = nullptr;        // whose captures are trials; null: the live measurement's

    // Settings.
    double trialSeconds = 0.0;        // a trial's length; 0: until the operator stops
    double steadyStartSeconds = 0.0;  // Arm() waits for this long of standing; 0: starts at once
    std::string stationId;            // kept with every trial (an installation setting)

    // The next trial: chosen on the picker (kept for the trial after), or the protocol's.
    std::string subjectId;
    TrialCondition condition;
    StationCalibration calibration;  // the calibration in effect

    // State.
    bool inTrial = false;
    bool armed = false;              // waiting for the person to stand steadily
    double standingSeconds = 0.0;    // while armed: how long the person has stood
    double elapsedSeconds = 0.0;     // of the running trial's samples
    double remainingSeconds = 0.0;   // of a timed trial; 0 otherwise
    std::string recording;           // the running or last trial's recording
    std::string lastError;           // the catalogue's last complaint ("" none)
    // Where the last trial's row stands when it is not simply written: "Trial waits for the
    // catalogue (2 changes waiting): …", "Trial not written to the catalogue: …" ("" written).
    std::string catalogueText;
    std::string nextTrialText;       // the protocol's next trial ("" without a protocol)

    // The protocol walked through (none: each trial takes `condition`).
    void SetProtocol(std::optional<Protocol> protocol);
    const ProtocolRun& Run() const { return run_; }

    // Starts the next trial now, or once the person stands steadily (steadyStartSeconds > 0).
    void Arm();
    void Disarm();

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void Update() override;

    void On_Start_Capture();
    void On_Stop_Capture();

private:
    void BeginTrial();
    void NoteSilence(bool atStop);
    void Refresh();
    void DescribeCatalogue();

    bool pendingBegin_ = false;
    std::size_t steps_ = 0;
    std::uint64_t lastCounts_[2] = {0, 0};
    std::size_t silentSteps_[2] = {0, 0};  // steps each plate has been silent for, up to now
    std::string spans_;
    bool stopAsked_ = false;
    ProtocolRun run_;
    RecordingSession* attached_ = nullptr;  // whose capture channels it listens to while enabled
};

}  // namespace footstation
