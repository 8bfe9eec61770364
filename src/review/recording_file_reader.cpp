/*
 * Reads a recording's data file on a worker thread and hands the outcome to the frame loop.
 * ThreadRecordingFileReader::Read starts a thread that runs ReadRecordingFile, posts the result to
 * the loop and then marks itself done. The caller and the worker share only atomics and the result
 * handle. When reading throws, the file is looked at again to tell one without a recording from
 * one that could not be read.
 */
#include "review/recording_file_reader.h"

#include "core/frame_loop.h"
#include "platform/regular_file.h"
#include "recordings/trial_keeper.h"
#include "review/trial_csv.h"

namespace footstation {

bool HoldsNoRecording(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return true;
    const auto last = text.find_last_not_of(" \t\r\n");
    // Only the exact lower-case word matches; "nu ll" or "null null" does not.
    return text.substr(first, last - first + 1) == "null";
}

bool FileHoldsNoRecording(const std::filesystem::path& path) {
    RegularFileStream file;
    if (!file.Open(path, DataFileLimits{}.maxBytes).empty()) return false;
    // White space, at most one "null" and a byte-order mark at the start: what is not white space
    // is gathered (a recording has more than 7 such bytes in its first piece).
    std::string rest;
    char piece[1 << 16];
    std::string error;
    bool first = true;
    // Read gives 0 both at the end and on a failure; the error text, checked after the loop, tells
    // them apart.
    for (std::size_t n; (n = file.Read(piece, sizeof piece, error)) > 0;) {
        std::string_view text(piece, n);
        if (first && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        first = false;
        for (char c : text) {
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                if (!rest.empty() && rest != "null") return false;  // "nu ll"
                continue;
            }
            rest += c;
            // A real recording is given up at its fifth byte that is not white space, so large
            // files are not read through.
            if (rest.size() > 4) return false;
        }
    }
    return error.empty() && (rest.empty() || rest == "null");
}

RecordingFileRead ReadRecordingFile(const std::filesystem::path& dataFile, const DataFilePieces& pieces) {
    RecordingFileRead read;
    try {
        std::optional<RecordingRead> recording = ReadDataFileInPieces(dataFile, pieces);
        // No value without an exception means that the progress callback asked for a stop.
        if (!recording) {
            read.stopped = true;
            return read;
        }
        read.recording = std::make_shared<RecordingRead>(std::move(*recording));
        const CsvTrial trial = CsvTrialOf(dataFile);
        read.calibration = trial.calibration;
        read.calibrationNote = trial.calibrationNote;
    } catch (const std::exception& e) {
        // The second look happens only after a failure, so an ordinary read opens the file for
        // this check not at all.
        if (FileHoldsNoRecording(dataFile))
            read.holdsNone = true;
        else
            read.error = e.what();
    }
    return read;
}

ThreadRecordingFileReader::~ThreadRecordingFileReader() {
    // All flags are raised before the first join, so the workers wind down side by side and not
    // one after the other.
    for (Worker& w : workers_) w.cancel->store(true);
    workers_.clear();  // each jthread joins
}

RecordingFileReader::Job ThreadRecordingFileReader::Read(const std::filesystem::path& dataFile) {
    // Workers that have ended are joined (at once) and forgotten.
    workers_.remove_if([](const Worker& w) { return w.done->load(); });
    Job job;
    auto progress = std::make_shared<std::atomic<float>>(0.0f);
    job.progress = progress;
    job.cancel = std::make_shared<std::atomic<bool>>(false);
    auto done = std::make_shared<std::atomic<bool>>(false);
    DataFilePieces pieces;
    pieces.pieceBytes = pieceBytes;
    // Runs on the worker. The progress store can be relaxed because no other data depends on it.
    // An empty file counts as fully read, which avoids dividing by 0.
    pieces.progress = [progress, cancel = job.cancel](std::uint64_t read, std::uint64_t total) {
        progress->store(total > 0 ? static_cast<float>(static_cast<double>(read) / static_cast<double>(total)) : 1.0f,
                        std::memory_order_relaxed);
        return !cancel->load();
    };
    // The thread captures the loop's address and shared handles, not the reader itself; the loop
    // must outlive every worker.
    FrameLoop* loop = &loop_;
    AsyncResult<RecordingFileRead> result = job.result;
    workers_.push_back({job.cancel, done,
                        std::jthread([loop, dataFile, pieces, result, done] {
                            auto read = std::make_shared<RecordingFileRead>(ReadRecordingFile(dataFile, pieces));
                            loop->Post([result, read] { result.Complete(std::move(*read)); });
                            // Set after the post, so a worker is forgotten only once its result is
                            // on its way.
                            done->store(true);
                        })});
    return job;
}

}  // namespace footstation
