#pragma once
// The recorder of the live capture: keeps a running capture's samples safe on disk in a journal
// (capture_journal.h) and saves each finished capture as its data file, all of the file work on a
// worker thread of its own. The live view drives it from the frame loop:
//
//   Begin(name)       a capture starts: its journal is created (on the worker)
//   Journal(l, r)     one fixed step's samples: handed over to the worker, nothing else (no
//                     system call, no allocation in the common case)
//   Finish(samples)   the capture ended: the journal is closed and the data file is formatted and
//                     written on the worker; the result comes back through FrameLoop::Post
//   Retry()           saves once more every capture whose data file could not be written
//
// The worker writes the journal's new entries and forces them onto the disk every
// `journalSyncSeconds` (0.5 s by default), so a crash loses at most that much. A capture's journal
// is removed only once its data file exists. A capture whose data file cannot be written (full
// disk, folder gone) keeps its samples in memory (and its journal on disk) until a retry writes
// them under its own name: by the Retry control, or automatically every `retrySeconds`. One that
// had to go to the persistent data folder (the data folder could not be written) is moved back
// beside its video as soon as the data folder takes it, tried every `retrySeconds` too: until
// then the state is SavedElsewhere and lastError says where the file is.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/capture_journal.h"
#include "storage/data_file_store.h"
#include "storage/recording.h"

namespace footstation {

class FrameLoop;

// What the recorder did last.
enum class RecorderState {
    Idle,            // no capture yet
    Capturing,       // samples are being collected
    Saving,          // a data file is being written
    Saved,           // the last capture's data file is at its own path
    SavedElsewhere,  // kept under another name or folder (lastError says where): the review will not find it
    Failed,          // not written (lastError says why); the samples wait for Retry()
};

std::string_view RecorderStateName(RecorderState state);

class CaptureRecorder {
public:
    CaptureRecorder();
    // Finishes the worker's jobs (a save in progress, the journal) before it returns.
    ~CaptureRecorder();
    CaptureRecorder(const CaptureRecorder&) = delete;
    CaptureRecorder& operator=(const CaptureRecorder&) = delete;

    // Settings.
    double journalSyncSeconds = 0.5;  // the journal is written and synced at least this often
    double retrySeconds = 5.0;        // a failed save is tried again after this long (0: only by Retry)

    // Where the results come back; without a loop saving runs on the caller's thread.
    void SetLoop(FrameLoop* loop) { loop_ = loop; }

    void Begin(std::string baseName);
    void Journal(const WeighingScaleCapture& left, const WeighingScaleCapture& right);
    void Finish(Pressure1 recording);
    // An empty recording under `baseName` unless that name is taken (a stop without a capture).
    void SaveEmpty(std::string baseName);
    void Retry();
    // Once a frame: the automatic retry; `now` in seconds of any steady time base.
    void Update(double now);

    RecorderState State() const;
    bool Capturing() const { return capturing_; }
    const std::string& BaseName() const { return baseName_; }  // the running or the last capture
    const std::string& LastDataFilePath() const { return lastPath_; }
    std::string LastError() const;
    std::size_t UnsavedCount() const { return failed_.size(); }
    // Whether `baseName` belongs to a capture of this recorder (running, saving, saved or waiting).
    bool OwnsName(std::string_view baseName) const;

    // Blocks until the worker has done everything handed to it so far (tests, shutdown of tools).
    void WaitIdle();

private:
    struct Unsaved {
        std::string baseName;
        std::shared_ptr<const Pressure1> recording;
        std::filesystem::path journal;
        std::string error;
    };
    struct SaveResult {
        DataFileSave save;
        Unsaved unsaved;  // recording set only when the save failed
    };
    struct Displaced {
        std::string baseName;
        std::filesystem::path at;  // where the data file is instead of its own path
    };
    class Worker;

    void StartSave(Unsaved unsaved);
    void MoveBack();
    void Apply(SaveResult result);
    void PostOrRun(std::function<void()> onLoop);

    FrameLoop* loop_ = nullptr;
    std::unique_ptr<Worker> worker_;
    std::shared_ptr<int> alive_;  // posted results check it before they touch the recorder

    bool capturing_ = false;
    std::string baseName_;
    std::filesystem::path journalPath_;
    int saving_ = 0;
    std::vector<Unsaved> failed_;
    std::vector<Displaced> displaced_;
    bool moving_ = false;
    double lastMove_ = -1.0;
    std::vector<std::string> names_;  // every capture's base name this run
    RecorderState lastOutcome_ = RecorderState::Idle;
    std::string lastPath_;
    std::string lastError_;
    double lastAttempt_ = -1.0;
    double now_ = 0.0;
};

}  // namespace footstation
