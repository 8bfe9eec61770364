/*
 * Records a running capture's samples in a journal on a worker thread and turns each finished
 * capture into a data file. Begin, Journal and Finish hand jobs and samples to one queue, and the
 * worker runs them in that order, so a journal is closed before the save that removes it. Each
 * result is posted back to the frame loop, where Apply updates the state, so those fields need no
 * lock. A failed save waits in failed_ and a file that landed in another folder waits in
 * displaced_; Update, called with a rising time, starts new attempts for both.
 */
#include "storage/capture_recorder.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "core/frame_loop.h"
#include "core/log.h"
#include "platform/folders.h"
#include "platform/file_fetch.h"
#include "storage/data_file.h"
#include "storage/new_file.h"
#include "storage/storage_layout.h"

namespace footstation {

std::string_view RecorderStateName(RecorderState state) {
    switch (state) {
        case RecorderState::Idle: return "idle";
        case RecorderState::Capturing: return "capturing";
        case RecorderState::Saving: return "saving";
        case RecorderState::Saved: return "saved";
        case RecorderState::SavedElsewhere: return "saved elsewhere";
        case RecorderState::Failed: return "failed";
    }
    return "unknown";
}

// ---------------------------------------------------------------------------------------------
// The worker: the journal's writes and syncs, and the jobs (open or close a journal, save a data
// file) in the order they were handed over.

class CaptureRecorder::Worker {
public:
    using Job = std::function<void(Worker&)>;

    // The interval is clamped to 1 ms … 1 s: 0.5 gives 500 ms, 0 gives 1 ms and 5 gives 1 s. The
    // thread starts in the body, when the members Run() uses are already constructed.
    explicit Worker(double syncSeconds)
        : sync_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              std::chrono::duration<double>(std::clamp(syncSeconds, 0.001, 1.0)))) {
        pending_.reserve(256);
        taken_.reserve(256);
        thread_ = std::thread([this] { Run(); });
    }
    ~Worker() {
        {
            // stop_ is set under the mutex so that the worker cannot miss it between testing its
            // wait condition and going to sleep. The join then lasts until Run() has emptied the
            // queue and closed the journal.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    // Frame loop: one step's samples. No wake-up: the worker comes round on its own.
    void Push(const WeighingScaleCapture& left, const WeighingScaleCapture& right) {
        std::lock_guard lock(mutex_);
        pending_.push_back({left, right});
    }

    // The samples handed over before `job` are written before it runs (they belong to the journal
    // open at that point, and a job may close it or open the next).
    void Enqueue(Job job) {
        {
            std::lock_guard lock(mutex_);
            if (!pending_.empty()) {
                // The waiting samples become a job of their own ahead of the new one. If they
                // stayed in pending_, they would be written after the job, and so into the wrong
                // journal when it closes or opens one.
                jobs_.push_back([steps = std::move(pending_)](Worker& w) mutable { w.Write(steps, false); });
                pending_ = {};
                pending_.reserve(256);
            }
            jobs_.push_back(std::move(job));
        }
        wake_.notify_all();
    }

    // Queues a marker job and blocks until it has run, which means everything queued earlier has
    // run too. Calling it from a job would deadlock, since the worker would wait for itself.
    void WaitIdle() {
        std::mutex doneMutex;
        std::condition_variable doneCv;
        bool done = false;
        Enqueue([&](Worker&) {
            // The notification is sent with doneMutex held: the waiting thread cannot return, and
            // destroy these locals, before notify_all is finished with them.
            std::lock_guard lock(doneMutex);
            done = true;
            doneCv.notify_all();
        });
        std::unique_lock lock(doneMutex);
        doneCv.wait(lock, [&] { return done; });
    }

    std::string JournalError() const {
        std::lock_guard lock(mutex_);
        return journalError_;
    }

    // Worker thread only.
    void OpenJournal(const std::filesystem::path& path) {
        // Entries still in the backlog belong to the previous journal, so they are written there
        // before file_ is pointed at the new path.
        CloseJournal();
        unsynced_ = false;
        reported_ = false;
        if (!file_.Create(path)) {
            // After a failed Create, Write() returns early while the file is not open, so this
            // message stands until the next OpenJournal.
            SetJournalError(file_.Error() + "; the samples are kept in memory");
            Log::Error("capture journal: " + file_.Error());
        } else {
            SetJournalError("");
        }
    }
    void CloseJournal() {
        std::vector<Step> none;
        // An empty step list with force set makes one last attempt at the backlog and the sync.
        // What the file still does not take is dropped below, so that it cannot end up in the next
        // capture's journal.
        Write(none, true);
        file_.Close();
        backlog_.clear();
    }

private:
    struct Step {
        WeighingScaleCapture left, right;
    };

    void SetJournalError(std::string error) {
        std::lock_guard lock(mutex_);
        journalError_ = std::move(error);
    }

    // Encodes `steps` and writes everything not yet written; syncs when anything new reached the
    // file (or `force`). Empties `steps`.
    void Write(std::vector<Step>& steps, bool force) {
        for (const Step& st : steps) backlog_.push_back(EncodeJournalEntry(st.left, st.right));
        steps.clear();
        if (!file_.IsOpen()) {
            backlog_.clear();  // no journal for this capture: the samples live in memory only
            return;
        }
        const std::size_t written = file_.Write(backlog_);
        // Only the entries the file took are removed; the rest stay in order for the next pass.
        // With 5 waiting and 3 written, the last 2 remain.
        backlog_.erase(backlog_.begin(), backlog_.begin() + static_cast<std::ptrdiff_t>(written));
        if (written > 0) unsynced_ = true;
        // unsynced_ stays set when Sync() fails, so a later pass tries again even without new
        // entries. A pass that wrote nothing while entries still wait skips the sync unless
        // forced.
        if (unsynced_ && (force || written > 0 || backlog_.empty()) && file_.Sync()) unsynced_ = false;
        const std::string& error = file_.Error();
        if (error.empty()) {
            if (reported_) SetJournalError("");
            reported_ = false;
        } else if (!reported_) {
            // A full disk fails every pass: said once, until the journal can be written again.
            Log::Error("capture journal: " + error + "; the samples are kept in memory");
            SetJournalError(error + "; the samples are kept in memory");
            reported_ = true;
        }
    }

    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            // Jobs and stop_ end the wait early. Samples alone do not, so they are picked up when
            // the interval runs out.
            wake_.wait_for(lock, sync_, [&] { return stop_ || !jobs_.empty(); });
            std::deque<Job> jobs;
            jobs.swap(jobs_);
            // Write() always empties taken_, so the swap hands pending_ an empty buffer that keeps
            // its capacity. The two buffers take turns, which spares Push() an allocation.
            taken_.swap(pending_);  // handed over after the last job: for the journal it leaves open
            const bool stopping = stop_;
            lock.unlock();
            // Jobs run with the mutex released: the frame loop can keep pushing during slow file
            // work, and a job such as OpenJournal locks the same mutex in SetJournalError.
            for (Job& job : jobs) job(*this);
            Write(taken_, false);
            lock.lock();
            // stopping was read together with the queue, so a stop set during this pass is acted
            // on in the next one. Jobs queued meanwhile also get another pass before the thread
            // ends.
            if (stopping && jobs_.empty()) break;
        }
        lock.unlock();
        CloseJournal();
    }

    const std::chrono::steady_clock::duration sync_;
    // Guards pending_, jobs_, stop_ and journalError_, the members both threads use.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Step> pending_;
    std::deque<Job> jobs_;
    bool stop_ = false;
    std::string journalError_;

    // Worker thread only.
    std::vector<Step> taken_;
    // Encoded entries the file has not taken yet, oldest first.
    std::vector<JournalEntry> backlog_;
    CaptureJournalFile file_;
    bool unsynced_ = false;
    bool reported_ = false;
    std::thread thread_;
};

// ---------------------------------------------------------------------------------------------

CaptureRecorder::CaptureRecorder() : alive_(std::make_shared<int>(0)) {}

CaptureRecorder::~CaptureRecorder() {
    // Expires the weak pointers first, so that a result posted by the worker's last jobs no longer
    // calls Apply on this object. Those jobs still post, so the loop has to outlive the recorder.
    alive_.reset();
    worker_.reset();  // finishes the saves and closes the journal
}

void CaptureRecorder::Begin(std::string baseName) {
    // The worker is created at first use and takes journalSyncSeconds then; changing the setting
    // later does not affect it.
    if (!worker_) worker_ = std::make_unique<Worker>(journalSyncSeconds);
    capturing_ = true;
    baseName_ = std::move(baseName);
    names_.push_back(baseName_);
    journalPath_ = CaptureJournalPath(baseName_);
    worker_->Enqueue([path = journalPath_](Worker& w) { w.OpenJournal(path); });
}

void CaptureRecorder::Journal(const WeighingScaleCapture& left, const WeighingScaleCapture& right) {
    if (capturing_ && worker_) worker_->Push(left, right);
}

void CaptureRecorder::Finish(Pressure1 recording) {
    if (!capturing_) return;
    capturing_ = false;
    // Queued before the save, because the save removes the journal file once the data file exists.
    worker_->Enqueue([](Worker& w) { w.CloseJournal(); });
    StartSave({baseName_, std::make_shared<const Pressure1>(std::move(recording)), journalPath_, {}});
}

// Counts the save in saving_ until Apply() takes it off again, and restarts the retry interval.
// The save itself works only on its own `unsaved`, so it can run on either thread.
void CaptureRecorder::StartSave(Unsaved unsaved) {
    ++saving_;
    lastAttempt_ = now_;
    FrameLoop* loop = loop_;
    std::weak_ptr<int> alive = alive_;
    auto save = [unsaved = std::move(unsaved)]() mutable {
        SaveResult result;
        result.save = SaveDataFile(unsaved.baseName, WriteDataFileText(*unsaved.recording));
        if (result.save.outcome != DataFileSaveOutcome::NotSaved) {
            // The samples are in a data file now: the journal has served.
            std::error_code ignored;
            if (!unsaved.journal.empty()) std::filesystem::remove(unsaved.journal, ignored);
            unsaved.recording.reset();  // a long recording is freed here, not on the frame loop
        }
        result.unsaved = std::move(unsaved);
        return result;
    };
    if (!loop) {
        // Here the save runs on the caller's thread, outside the queue's order, so the queued
        // close has to be waited for.
        worker_->WaitIdle();  // the journal is closed
        Apply(save());
        return;
    }
    worker_->Enqueue([save = std::move(save), loop, alive, this](Worker&) mutable {
        auto result = std::make_shared<SaveResult>(save());
        loop->Post([alive, result, this] {
            // alive is tested on the loop thread, just before Apply. This relies on the recorder
            // being destroyed on that same thread.
            if (alive.lock()) Apply(std::move(*result));
        });
    });
}

void CaptureRecorder::Apply(SaveResult result) {
    --saving_;
    const DataFileSave& save = result.save;
    switch (save.outcome) {
        case DataFileSaveOutcome::Saved:
            lastOutcome_ = RecorderState::Saved;
            lastPath_ = PathToUtf8(save.path);
            lastError_ = save.error;
            if (!save.error.empty()) Log::Warning("data file: " + save.error);
            Log::Info("data file written: " + lastPath_);
            break;
        case DataFileSaveOutcome::SavedElsewhere: {
            lastOutcome_ = RecorderState::SavedElsewhere;
            lastPath_ = PathToUtf8(save.path);
            lastError_ = save.error;
            // Not in the data folder at all (its disk was full): moved back when it takes it.
            const std::filesystem::path own = StorageLayout::DataFilePath(result.unsaved.baseName);
            // A file in the data folder under another name has the same parent path and stays
            // where it is. Only one in a different folder is listed for MoveBack().
            if (!own.empty() && save.path.parent_path() != own.parent_path()) {
                displaced_.push_back({result.unsaved.baseName, save.path});
                lastError_ = "in " + lastPath_ + ", moved beside its video once the data folder can be written (" +
                             save.error + ")";
                lastMove_ = now_;
            }
            Log::Error("data file: " + lastError_);
            break;
        }
        case DataFileSaveOutcome::NotSaved:
            lastPath_.clear();
            lastError_ = save.error;
            result.unsaved.error = save.error;
            Log::Error("data file: " + save.error + "; the samples of " + result.unsaved.baseName +
                       " are kept for a retry");
            // lastOutcome_ is left alone: State() reports Failed for as long as failed_ holds an
            // entry.
            failed_.push_back(std::move(result.unsaved));
            break;
    }
}

void CaptureRecorder::SaveEmpty(std::string baseName) {
    if (!worker_) worker_ = std::make_unique<Worker>(journalSyncSeconds);
    FrameLoop* loop = loop_;
    std::weak_ptr<int> alive = alive_;
    auto save = [baseName = std::move(baseName)] { return SaveDataFile(baseName, WriteDataFileText(Pressure1{}), false); };
    ++saving_;
    // Only a Saved result changes anything besides the counter; otherwise the last capture's path,
    // outcome and error stay as they were.
    auto apply = [this](const DataFileSave& s) {
        --saving_;
        if (s.outcome == DataFileSaveOutcome::Saved) lastPath_ = PathToUtf8(s.path);
    };
    if (!loop) {
        apply(save());
        return;
    }
    worker_->Enqueue([save = std::move(save), apply, loop, alive](Worker&) {
        const DataFileSave s = save();
        loop->Post([alive, apply, s] {
            if (alive.lock()) apply(s);
        });
    });
}

void CaptureRecorder::Retry() {
    if (failed_.empty()) return;
    std::vector<Unsaved> again;
    // The list is emptied first because, without a loop, StartSave applies its result at once and
    // a renewed failure is appended to failed_ while this loop runs.
    again.swap(failed_);
    Log::Info("data file: trying again to write " + std::to_string(again.size()) + " unsaved recording(s)");
    for (Unsaved& u : again) StartSave(std::move(u));
}

void CaptureRecorder::Update(double now) {
    now_ = now;
    // Waits for running saves, so a recording is not retried while results are outstanding. With 5
    // s and a last attempt at 12.0, the next comes at the first frame from 17.0 on. A retrySeconds
    // of 0 turns off both this and the move back.
    if (!failed_.empty() && saving_ == 0 && retrySeconds > 0 && now - lastAttempt_ >= retrySeconds) Retry();
    if (!displaced_.empty() && !moving_ && retrySeconds > 0 && now - lastMove_ >= retrySeconds) MoveBack();
}

// Works on a copy of displaced_, so the worker does not touch the member. moving_ keeps a second
// round from starting on the same files before this one is applied.
void CaptureRecorder::MoveBack() {
    lastMove_ = now_;
    moving_ = true;
    // Copied to its own path as a new file (never over one), then removed where it was.
    auto move = [displaced = displaced_]() {
        std::vector<std::pair<Displaced, std::filesystem::path>> moved;  // and where to
        for (const Displaced& d : displaced) {
            const std::filesystem::path own = StorageLayout::DataFilePath(d.baseName);
            const FetchedText text = ReadWholeFile(d.at);
            // Any failure leaves the file where it is and its entry in displaced_ for the next
            // round. The old file is removed only after the new one was created.
            if (!text.error.empty() || own.empty() || !CreateNewFile(own, text.text).ok()) continue;
            std::error_code ignored;
            std::filesystem::remove(d.at, ignored);
            moved.push_back({d, own});
        }
        return moved;
    };
    auto apply = [this](const std::vector<std::pair<Displaced, std::filesystem::path>>& moved) {
        moving_ = false;
        for (const auto& entry : moved) {
            const Displaced& d = entry.first;
            const std::filesystem::path& own = entry.second;
            // Matched by path, not by position, since displaced_ may have gained entries while the
            // worker was moving files.
            std::erase_if(displaced_, [&](const Displaced& x) { return x.at == d.at; });
            Log::Info("data file: " + d.baseName + " moved beside its video to " + PathToUtf8(own) + " from " +
                      PathToUtf8(d.at));
            // Only when the moved file is the one last reported does the state become Saved; the
            // result of a newer capture is left untouched.
            if (PathToUtf8(d.at) == lastPath_) {
                lastPath_ = PathToUtf8(own);
                lastError_.clear();
                lastOutcome_ = RecorderState::Saved;
            }
        }
    };
    FrameLoop* loop = loop_;
    if (!loop || !worker_) {
        apply(move());
        return;
    }
    std::weak_ptr<int> alive = alive_;
    worker_->Enqueue([move, apply, loop, alive](Worker&) {
        auto moved = move();
        loop->Post([alive, apply, moved] {
            if (alive.lock()) apply(moved);
        });
    });
}

// The first condition that holds wins: a new capture hides a save in progress, which hides
// recordings waiting for a retry.
RecorderState CaptureRecorder::State() const {
    if (capturing_) return RecorderState::Capturing;
    if (saving_ > 0) return RecorderState::Saving;
    if (!failed_.empty()) return RecorderState::Failed;
    return lastOutcome_;
}

std::string CaptureRecorder::LastError() const {
    if (capturing_) return worker_ ? worker_->JournalError() : std::string();
    // Waiting recordings come before a running save here, so their error stays visible while
    // State() says Saving. With 3 waiting, the newest one's error is followed by "(3 recordings
    // wait to be written)".
    if (!failed_.empty()) {
        std::string error = failed_.back().error;
        if (failed_.size() > 1) error += " (" + std::to_string(failed_.size()) + " recordings wait to be written)";
        return error;
    }
    return saving_ > 0 ? std::string() : lastError_;
}

bool CaptureRecorder::OwnsName(std::string_view baseName) const {
    return std::find(names_.begin(), names_.end(), baseName) != names_.end();
}

// Covers the worker's jobs only. Results posted to a loop are applied when that loop runs them,
// which can be after this returns.
void CaptureRecorder::WaitIdle() {
    if (worker_) worker_->WaitIdle();
}

}  // namespace footstation
