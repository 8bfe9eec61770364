#pragma once
// Reading a recording's data file for the review away from the frame loop.
//
// A read runs on a worker thread of its own and reads the file in pieces (ReadDataFileInPieces),
// so the screen keeps presenting and the memory it takes is bounded by the recording's samples,
// not by its text. Two things cross from the worker to the frame loop, and only these (the
// station's asynchronous-finish hand-off):
//   - the read's progress, one atomic number (0 … 1, the share of the file read), written by the
//     worker and read by the frame loop;
//   - its end: the result, posted whole to the frame loop (FrameLoop::Post), which completes the
//     read's AsyncResult there.
// Cancel() asks the worker to stop after the piece it reads; a stopped read still ends (with
// `stopped` set), so a routine awaiting it never waits for good. The reader's destructor stops
// every read and waits for its worker.

#include <atomic>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/routine.h"
#include "measure/plate_calibration.h"
#include "storage/data_file.h"

namespace footstation {

class FrameLoop;

// How a read of a data file ended.
struct RecordingFileRead {
    std::shared_ptr<RecordingRead> recording;  // when the file holds a recording (moved from, once)
    StationCalibration calibration;          // the data file's side file, read with it
    std::string calibrationNote;             // a refused side file, or one that differs from the catalogue's trial
    bool holdsNone = false;                  // the file holds no recording (blank, or null)
    bool stopped = false;                    // cancelled before it ended
    std::string error;                       // why it could not be read; empty when it was
};

// True when `text` is JSON white space (after an optional byte-order mark), or the value null in
// it: a data file that holds no recording at all.
bool HoldsNoRecording(std::string_view text);

// The same for the file at `path`, read in pieces (false when it cannot be read).
bool FileHoldsNoRecording(const std::filesystem::path& path);

// Reads `dataFile` as the review takes it: the recording, its calibration (the side file, checked
// against the trial's copy in the catalogue), or why not.
// `progress` as for ReadDataFileInPieces.
RecordingFileRead ReadRecordingFile(const std::filesystem::path& dataFile, const DataFilePieces& pieces = {});

class RecordingFileReader {
public:
    // One read: its progress (0 … 1, the worker's atomic) and its end.
    struct Job {
        AsyncResult<RecordingFileRead> result;
        std::shared_ptr<const std::atomic<float>> progress;
        std::shared_ptr<std::atomic<bool>> cancel;  // set: the worker stops after its piece
        float Progress() const { return progress ? progress->load(std::memory_order_relaxed) : 0.0f; }
        void Cancel() const {
            if (cancel) cancel->store(true);
        }
    };
    virtual ~RecordingFileReader() = default;
    // Starts reading `dataFile`; its end completes on the frame loop, never during this call.
    virtual Job Read(const std::filesystem::path& dataFile) = 0;
};

// Each read on a worker thread of its own (see above).
class ThreadRecordingFileReader final : public RecordingFileReader {
public:
    explicit ThreadRecordingFileReader(FrameLoop& loop) : loop_(loop) {}
    ~ThreadRecordingFileReader() override;
    ThreadRecordingFileReader(const ThreadRecordingFileReader&) = delete;
    ThreadRecordingFileReader& operator=(const ThreadRecordingFileReader&) = delete;

    Job Read(const std::filesystem::path& dataFile) override;

    // Settings: the text read at a time.
    std::size_t pieceBytes = DataFilePieces{}.pieceBytes;

private:
    struct Worker {
        std::shared_ptr<std::atomic<bool>> cancel;
        std::shared_ptr<std::atomic<bool>> done;
        std::jthread thread;
    };
    FrameLoop& loop_;
    std::list<Worker> workers_;  // frame loop only
};

}  // namespace footstation
