#pragma once
// The pressure mats' frames of a recording, kept beside its data file as data folder/<base
// name>.mat (the data file itself holds no mat frame). While the recording runs the frames go into
// <base name>.mat-journal, in the same layout, written and synced on a worker thread as the plates'
// journal is; at the end that file is renamed into place. A kill or a power cut leaves the journal,
// which recovery renames (its torn last frame cut off), so all but the last half second is kept.
//
// File layout (all numbers little-endian):
//
//   offset  length    content
//   0       8         magic "FSMATS1\n"
//   8       4         cells per frame: 1024 (32 rows × 32 columns, index = row × 32 + column)
//   12      4         0 (reserved)
//   16      1040 × n  frames, in the order they arrived (frames of one moment: the left mat's first)
//
//   frame:  offset  length  content
//           0       1       mat: 0 the first (left) mat, 1 the second (right)
//           1       3       0 (reserved)
//           4       8       time: microseconds from the recording's first sample (signed), on the
//                           station's clock, when the frame's datagram was taken from the socket;
//                           sample i stands at i × 20 000
//           12      1024    the cells, one byte each (the mat's values 0 … 255)
//           1036    4       CRC-32 (IEEE 802.3, as zlib's crc32) of bytes 0 … 1035 of the frame
//
// A reader skips a frame whose checksum does not match and counts it as damaged; the frames after
// it keep their own times, so nothing shifts. A cut last frame is dropped and counted.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace footstation {

struct MatFramesFormat {
    static constexpr std::string_view kMagic{"FSMATS1\n", 8};
    static constexpr std::size_t kHeaderBytes = 16;
    static constexpr std::size_t kCells = 1024;
    static constexpr std::size_t kFrameBytes = 1040;
    static constexpr std::string_view kExtension = ".mat";
    static constexpr std::string_view kJournalExtension = ".mat-journal";
    // The most a mat file may hold: two mats at 60 frames a second for 24 hours (10.8 GB).
    static constexpr std::uint64_t kMaxFrames = 2ull * 60 * 86400;
};

using MatCells = std::array<std::uint8_t, MatFramesFormat::kCells>;

struct MatFrame {
    int mat = 0;                // 0 left, 1 right
    std::int64_t timeUs = 0;    // from the recording's first sample
    MatCells cells{};
};

// data folder/<base name>.mat and data folder/<base name>.mat-journal; empty without a data root.
std::filesystem::path MatFramesPath(std::string_view baseName);
std::filesystem::path MatFramesJournalPath(std::string_view baseName);

std::array<std::uint8_t, MatFramesFormat::kHeaderBytes> EncodeMatHeader();
std::array<std::uint8_t, MatFramesFormat::kFrameBytes> EncodeMatFrame(const MatFrame& frame);

struct MatFramesContents {
    bool valid = false;              // the file is a mat file (its header is there and right)
    std::vector<MatFrame> frames;    // the good frames, in file order
    std::uint64_t damagedFrames = 0; // frames skipped for a wrong checksum
    std::uint64_t droppedBytes = 0;  // a cut last frame
    std::string error;               // why it could not be read at all
};

// Reads a mat file or journal. Only a regular file is read (never a pipe or a device); one larger
// than the most frames a recording may hold is refused.
MatFramesContents ReadMatFrames(const std::filesystem::path& path);

// Writes one recording's mat frames: Begin starts a recording, Append hands a frame to the worker
// (frame loop: no system call), which makes the journal with the first frame (a recording without
// mat frames has no file), Finish closes the journal and renames it into place (on the worker;
// Wait blocks until that is done).
class MatFramesWriter {
public:
    MatFramesWriter();
    ~MatFramesWriter();  // finishes what was begun
    MatFramesWriter(const MatFramesWriter&) = delete;
    MatFramesWriter& operator=(const MatFramesWriter&) = delete;

    double syncSeconds = 0.5;  // the journal is written out and synced at least this often

    void Begin(std::string_view baseName);
    void Append(const MatFrame& frame);
    void Finish();
    // Blocks until everything handed over is written (and a Finish renamed); false with
    // LastError() set when something could not be.
    bool Wait();
    bool Active() const { return active_; }
    std::uint64_t FramesWritten() const;
    std::string LastError() const;

private:
    struct Job {
        enum class Kind { Begin, Frame, Finish } kind;
        std::string baseName;
        MatFrame frame;
    };
    void Run(std::stop_token stop);

    bool active_ = false;  // frame loop: between Begin and Finish
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable_any idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    std::uint64_t written_ = 0;
    std::string error_;
    std::jthread thread_;
};

// Renames every mat journal that a crash left in the data folder into its .mat file (a frame cut
// off at its end removed; one whose .mat file exists already is left alone). Returns what it did,
// a line per journal.
std::vector<std::string> RecoverMatJournals();

}  // namespace footstation
