/*
 * Follows a live capture and keeps its trial in the catalogue. The session's start event only
 * marks a trial as pending; the next FixedUpdate or Update that finds the capture running writes
 * the side file and begins the trial. FixedUpdate then counts steps, notes silent scales and asks
 * for the stop when the time is up, and the stop event completes the trial and advances the
 * protocol. Time is derived from the step count, not from a clock. Apart from this, trials left
 * incomplete by an earlier run can be completed from their data files.
 */
#include "recordings/trial_keeper.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/frame_loop.h"
#include "core/log.h"
#include "core/number_format.h"
#include "links/weighing_scale.h"
#include "measure/weighing_scale_capture_ui.h"
#include "platform/folders.h"
#include "recordings/my_capture.h"
#include "storage/data_file.h"
#include "storage/new_file.h"
#include "storage/storage_layout.h"

namespace footstation {

// Appended, not put in place of the extension: "a.txt" gives "a.txt.meta".
std::filesystem::path CalibrationSideFile(const std::filesystem::path& dataFile) {
    std::filesystem::path side = dataFile;
    side += ".meta";
    return side;
}

CalibrationFileRead ReadRecordingCalibration(const std::filesystem::path& dataFile) {
    return ReadCalibrationFileAt(CalibrationSideFile(dataFile));
}

StationCalibration RecordingCalibration(const std::filesystem::path& dataFile) {
    const CalibrationFileRead read = ReadRecordingCalibration(dataFile);
    if (!read.error.empty()) Log::Error("calibration side file: " + read.error);
    return read.calibration;
}

// A refused side file is reported before anything else, since there is then no calibration to
// compare with the trial's.
std::string RecordingCalibrationNote(const CalibrationFileRead& side, const std::optional<Trial>& trial) {
    if (!side.error.empty()) return "the calibration side file is refused, loads in units: " + side.error;
    if (!trial) return {};
    const std::string difference = CalibrationDifference(side.calibration, trial->calibration);
    if (difference.empty()) return {};
    return "the calibration beside the data file differs from its trial's in the catalogue (" + difference +
           "): the side file's is used";
}

std::size_t CompleteCutOffTrials(Catalogue& catalogue, const std::filesystem::path& dataFolder,
                                 const std::filesystem::path& videoFolder) {
    std::size_t completed = 0;
    // With an empty folder the paths below would be relative, trials would seem to have no files,
    // and their entries could be deleted.
    if (dataFolder.empty()) return completed;
    for (const Trial& t : catalogue.Trials()) {
        if (t.Complete()) continue;
        const std::filesystem::path base = dataFolder / PathFromUtf8(t.recording);
        std::filesystem::path file = base, journal = base;
        file += ".txt";
        journal += ".journal";
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            // The entry is deleted only when data file, video and journal are all absent; with a
            // video or a journal left it stays incomplete. A successful deletion counts as
            // completed too.
            const bool video = !videoFolder.empty() && std::filesystem::exists(videoFolder / PathFromUtf8(t.recording), ec);
            if (!video && !std::filesystem::exists(journal, ec) && catalogue.DeleteTrial(t.recording).empty()) ++completed;
            continue;
        }
        try {
            const RecordingRead read = ReadDataFile(file);
            // The shorter side decides: 1500 and 1498 samples make 1498 pairs, so 29.96 s. A
            // missing list counts as 0.
            const std::size_t pairs = std::min(read.zuoList ? read.zuoList->size() : 0, read.youList ? read.youList->size() : 0);
            // One sample per fixed step of 0.02 s, as every recording is taken.
            if (catalogue.CompleteTrial(t.recording, static_cast<double>(pairs) * 0.02).empty()) ++completed;
        } catch (const DataFileError& e) {
            Log::Error("trial: the data file of " + t.recording + " cannot be read: " + e.what());
        }
    }
    return completed;
}

TrialKeeper::~TrialKeeper() { OnDisable(); }

void TrialKeeper::SetProtocol(std::optional<Protocol> protocol) {
    run_ = protocol ? ProtocolRun(std::move(*protocol)) : ProtocolRun();
    // Moving from the optional's value leaves the optional engaged, so `protocol` still says
    // whether one was given. Without a protocol the operator's trial length is kept.
    if (protocol || run_.Active()) trialSeconds = run_.protocol().trialSeconds;
    Refresh();
}

// With no standing time asked for, recording starts at once; otherwise FixedUpdate does the
// waiting. Ignored during a trial.
void TrialKeeper::Arm() {
    if (inTrial) return;
    if (steadyStartSeconds <= 0.0) {
        armed = false;
        if (startRecording) startRecording();
        return;
    }
    armed = true;
    standingSeconds = 0.0;
}

void TrialKeeper::Disarm() {
    armed = false;
    standingSeconds = 0.0;
}

void TrialKeeper::OnEnable() {
    // The captures of the live measurement's session (its station's), none of another station's.
    attached_ = session ? session : capture ? &capture->Session() : nullptr;
    if (!attached_) return;
    attached_->On_Start_Capture.Attach(this, &TrialKeeper::On_Start_Capture);
    attached_->On_Stop_Capture.Attach(this, &TrialKeeper::On_Stop_Capture);
}

void TrialKeeper::OnDisable() {
    // Makes a second call harmless: the destructor calls this again after an ordinary disable.
    if (!attached_) return;
    attached_->On_Start_Capture.Detach(this, &TrialKeeper::On_Start_Capture);
    attached_->On_Stop_Capture.Detach(this, &TrialKeeper::On_Stop_Capture);
    attached_ = nullptr;
}

void TrialKeeper::On_Start_Capture() {
    // The live measurement takes the capture's base name in its own handler, which may run after
    // this one: the trial is written once the capture is under way.
    pendingBegin_ = true;
    // A capture started by other means also ends the wait, which would otherwise ask for a second
    // start.
    Disarm();
}

void TrialKeeper::BeginTrial() {
    pendingBegin_ = false;
    inTrial = true;
    stopAsked_ = false;
    steps_ = 0;
    elapsedSeconds = 0.0;
    remainingSeconds = trialSeconds;
    spans_.clear();
    for (int i = 0; i < 2; ++i) {
        // The counts at the start are the baseline, so readings taken before the trial do not pass
        // for new ones in its first step.
        lastCounts_[i] = capture->ReadingsTaken(i == 0);
        silentSteps_[i] = 0;
    }
    recording = capture->captureBaseName;
    // The protocol's next condition replaces the one set by hand; with none left, that one stands.
    if (const auto next = run_.Next()) condition = *next;

    Trial trial;
    trial.recording = recording;
    trial.subjectId = subjectId;
    trial.condition = condition;
    trial.start = IsoDateTime(wallClock ? wallClock->Now() : SystemWallClock().Now());
    trial.calibration = calibration;
    trial.station = stationId;

    // The side file first: it is what the data file carries of the calibration (none without one).
    const std::filesystem::path dataFolder = StorageLayout::DataFolder();
    if (!dataFolder.empty() && (calibration.left || calibration.right)) {
        std::filesystem::path dataFile = dataFolder / PathFromUtf8(recording);
        dataFile += ".txt";
        const NewFileResult side =
            CreateNewFile(CalibrationSideFile(dataFile), CalibrationFileText(calibration));
        // A side file that already exists is no error here. Any other failure is logged, and the
        // trial still begins.
        if (!side.ok() && side.status != NewFileStatus::Exists)
            Log::Error("trial: the calibration of " + recording + " cannot be kept: " + side.error);
    }
    lastError.clear();
    if (catalogue) {
        lastError = catalogue->BeginTrial(trial);
        if (!lastError.empty()) Log::Error("trial: " + lastError);
    }
}

// Counts the steps in a row without a new reading for both scales and, when readings resume or the
// capture stops, adds the stretch to `spans_` if it reached SilenceSteps(). With steps of 0.02 s,
// silence through steps 101 to 200 and a reading at step 201 give end = 200 and 100 silent steps:
// a span from 2 s to 4 s. At the stop no step has been added, so the span ends at `steps_` itself.
void TrialKeeper::NoteSilence(bool atStop) {
    const double dt = Loop() ? Loop()->fixedDeltaTime : 0.02;
    const std::size_t minSteps = capture->SilenceSteps();
    for (int i = 0; i < 2; ++i) {
        if (!(i == 0 ? capture->weighingScale1 : capture->weighingScale2)) continue;
        // What the step took: a datagram that came after its time is the next step's.
        const std::uint64_t count = capture->ReadingsTaken(i == 0);
        const bool moved = count != lastCounts_[i];
        lastCounts_[i] = count;
        if (!moved && !atStop) {
            ++silentSteps_[i];
            continue;
        }
        if (silentSteps_[i] >= minSteps) {
            // The silent steps are the ones just before this one (or before the stop).
            const std::size_t end = atStop ? steps_ : steps_ - 1;
            if (!spans_.empty()) spans_ += ",";
            spans_ += std::string(i == 0 ? "left " : "right ") +
                      FormatF2(static_cast<double>(end - silentSteps_[i]) * dt) + "-" +
                      FormatF2(static_cast<double>(end) * dt);
        }
        // Shorter gaps are forgotten here, so separate short ones do not add up to a span.
        silentSteps_[i] = 0;
    }
}

void TrialKeeper::FixedUpdate() {
    if (!capture) return;
    // Begun before the counting below, so this step is already the trial's first.
    if (pendingBegin_ && capture->isJilu) BeginTrial();
    if (armed && !inTrial) {
        const double dt = Loop() ? Loop()->fixedDeltaTime : 0.02;
        // The standing must be unbroken: one step off the scales puts the time back to 0. At 0.02
        // s a step, 3 s take about 150 steps in a row.
        standingSeconds = capture->isZhanding ? standingSeconds + dt : 0.0;
        if (standingSeconds >= steadyStartSeconds) {
            armed = false;
            if (startRecording) startRecording();
        }
    }
    if (!inTrial || !capture->isJilu) return;
    ++steps_;
    NoteSilence(false);
    const double dt = Loop() ? Loop()->fixedDeltaTime : 0.02;
    elapsedSeconds = static_cast<double>(steps_) * dt;
    if (trialSeconds > 0.0) {
        remainingSeconds = std::max(0.0, trialSeconds - elapsedSeconds);
        // Whole steps: 30 s is exactly 1500 samples, whatever the float sum says.
        if (!stopAsked_ && steps_ >= static_cast<std::size_t>(std::llround(trialSeconds / dt))) {
            stopAsked_ = true;
            if (stopRecording) stopRecording();
        }
    }
}

void TrialKeeper::Update() {
    // Whichever of Update and FixedUpdate comes first begins the trial; BeginTrial clears the
    // flag, so the other does not repeat it.
    if (capture && pendingBegin_ && capture->isJilu) BeginTrial();
    DescribeCatalogue();
}

// Picks one line by urgency: this trial held up, this trial refused, other changes held up, the
// last error, then the store's notice. Changes waiting with no problem reported do not count as
// held up.
void TrialKeeper::DescribeCatalogue() {
    if (!catalogue) {
        catalogueText = lastError.empty() ? "" : "No catalogue: " + lastError;
        return;
    }
    const std::size_t waiting = catalogue->Waiting();
    const std::string count = std::to_string(waiting) + (waiting == 1 ? " change" : " changes") + " waiting";
    // Before the first trial there is no recording to ask about, so it counts as written.
    const TrialWriteState state = recording.empty() ? TrialWriteState::Written : catalogue->TrialState(recording);
    std::string problem = catalogue->Problem();
    // A change on its way with nothing in its way is no news: only what is held up is shown.
    const bool held = waiting > 0 && !problem.empty();
    if (!problem.empty()) problem = ": " + problem;
    if (state == TrialWriteState::Waiting && held) catalogueText = "Trial waits for the catalogue (" + count + ")" + problem;
    else if (state == TrialWriteState::Refused) catalogueText = "Trial not written to the catalogue: refused: " + catalogue->LastRefusal();
    else if (held) catalogueText = "Catalogue: " + count + problem;
    else if (!lastError.empty()) catalogueText = "Trial not written to the catalogue: " + lastError;
    else if (const std::string notice = catalogue->Notice(); !notice.empty()) catalogueText = "Catalogue: " + notice;
    else catalogueText.clear();
}

void TrialKeeper::On_Stop_Capture() {
    pendingBegin_ = false;
    // A capture that stopped before its trial was begun has no entry to complete, and must not
    // advance the protocol.
    if (!inTrial) return;
    inTrial = false;
    if (capture) NoteSilence(true);  // spans still silent at the stop end there
    remainingSeconds = 0.0;
    if (catalogue) {
        // Comes after NoteSilence, which may still add the last span to `spans_`.
        lastError = catalogue->CompleteTrial(recording, elapsedSeconds, spans_);
        if (!lastError.empty()) Log::Error("trial: " + lastError);
    }
    // Advanced before the refresh, so the text already names what follows this trial.
    run_.Advance();
    Refresh();
}

void TrialKeeper::Refresh() { nextTrialText = run_.NextText(); }

}  // namespace footstation
