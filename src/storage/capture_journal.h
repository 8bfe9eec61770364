#pragma once
// The journal of a running capture: its samples on disk as they are taken, so that a crash, a
// kill or a power cut loses at most the last second of a recording. It lives in the data folder
// beside the data file to be, as <base name>.journal, and is removed once the data file is
// written. Recovery (journal_recovery.h) turns a journal left behind into the data file.
//
// File layout (all numbers little-endian):
//
//   offset  length  content
//   0       8       magic "FSJRNL1\n"
//   8       76 × n  entries, one per fixed step of the capture, oldest first
//
//   entry:  offset  length  content
//           0       36      left-foot sample: nine 32-bit IEEE floats in the data file's member
//                           order (posX, posY, sum, TopLeft, TopRight, BottomLeft, BottomRight,
//                           textureX, textureY), bit for bit
//           36      36      right-foot sample, the same
//           72      4       CRC-32 (IEEE 802.3, as zlib's crc32) of bytes 0 … 71 of the entry
//
// Entries are written at their own offset (never appended blindly), so a write cut short by a
// full disk is simply written again later. A reader takes the entries in order, as a stream (its
// memory does not grow with the file beyond the samples it keeps). An entry whose checksum does
// not match is damaged when a good entry follows it (a flipped bit, a bad block): it is counted,
// and its slot keeps the last good entry's values (as a step without a datagram does), so the
// samples after it stay at their own times; the spans of damaged entries are kept. The entries
// after the last good one, and an incomplete last entry, are dropped (a cut, or blocks a power
// cut left unwritten).

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/data_file.h"
#include "storage/recording.h"
#include "storage/silent_spans.h"

namespace footstation {

struct CaptureJournalFormat {
    static constexpr std::string_view kMagic{"FSJRNL1\n", 8};
    static constexpr std::size_t kHeaderBytes = 8;
    static constexpr std::size_t kSampleBytes = 36;
    static constexpr std::size_t kEntryBytes = 76;
    static constexpr std::string_view kExtension = ".journal";
};

// One fixed step's pair of samples, encoded.
using JournalEntry = std::array<std::uint8_t, CaptureJournalFormat::kEntryBytes>;

JournalEntry EncodeJournalEntry(const WeighingScaleCapture& left, const WeighingScaleCapture& right);

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// data folder/<base name>.journal; empty without a data root.
std::filesystem::path CaptureJournalPath(std::string_view baseName);

struct JournalContents {
    bool valid = false;           // the file starts with the journal's magic (or is cut inside it)
    Pressure1 recording;          // the good entries' samples
    std::uint64_t droppedBytes = 0;    // bytes after the last good entry (a cut or a torn entry)
    std::uint64_t damagedEntries = 0;  // entries damaged before a good one (their slots kept)
    std::vector<SilentSpan> damagedSpans;  // their samples, once per foot (Kind::Damaged)
    std::uint64_t fileBytes = 0;       // the journal's size
    bool tooLarge = false;        // longer than the longest capture: not read at all
    std::string error;            // why it could not be read at all
};

// Decodes a journal handed over in pieces of any size.
class JournalDecoder {
public:
    void Feed(std::span<const std::uint8_t> bytes);
    // Room for `entries` samples per foot.
    void Reserve(std::size_t entries);
    std::uint64_t BytesFed() const { return out_.fileBytes; }
    JournalContents Finish();

private:
    void TakeEntry(const std::uint8_t* entry);

    JournalContents out_;
    std::size_t headerSeen_ = 0;
    bool notJournal_ = false;
    std::uint64_t pendingBad_ = 0;  // entries skipped since the last good one
    JournalEntry partial_{};
    std::size_t partialBytes_ = 0;
};

JournalContents DecodeCaptureJournal(std::span<const std::uint8_t> bytes);

// The longest journal a capture of at most `maxSamples` steps leaves: its header, the entries and
// a torn last one.
std::uint64_t MaxJournalBytes(std::size_t maxSamples);

// Reads the journal at `path` in pieces. A journal longer than MaxJournalBytes(maxSamples) is not
// read: `tooLarge` and `error` (with its size) say so.
JournalContents ReadCaptureJournal(const std::filesystem::path& path,
                                   std::size_t maxSamples = DataFileLimits{}.maxSamplesPerList);

// The open journal of one capture. Not thread-safe: the recorder's worker thread alone uses it.
// While it is open it holds an exclusive lock on the file, so recovery in another process leaves
// a journal that is still being written alone.
class CaptureJournalFile {
public:
    CaptureJournalFile() = default;
    ~CaptureJournalFile();
    CaptureJournalFile(const CaptureJournalFile&) = delete;
    CaptureJournalFile& operator=(const CaptureJournalFile&) = delete;

    // Creates the journal (it must not exist) and writes its header. False with `error` set when
    // it cannot.
    bool Create(const std::filesystem::path& path);
    bool IsOpen() const { return fd_ >= 0; }
    const std::filesystem::path& Path() const { return path_; }

    // Writes `entries` after those written so far. Returns how many were written completely (the
    // rest, after a failure such as a full disk, must be offered again); `error` says why.
    std::size_t Write(std::span<const JournalEntry> entries);
    // Forces what was written onto the disk.
    bool Sync();
    void Close();

    std::uint64_t EntriesWritten() const { return entries_; }
    const std::string& Error() const { return error_; }

private:
    int fd_ = -1;
    bool headerWritten_ = false;
    std::uint64_t entries_ = 0;
    std::filesystem::path path_;
    std::string error_;
};

// Tries to lock a journal exclusively (no other process writing it). On success returns a handle
// to pass to UnlockJournal; -1 when it is locked elsewhere or cannot be opened.
int TryLockJournal(const std::filesystem::path& path);
void UnlockJournal(int handle);

// Whether a capture in any process (this one included) is writing the journal at `path`: it is
// there and its lock is held (or it cannot even be opened: left alone all the same).
bool JournalInUse(const std::filesystem::path& path);
// The base names of the recordings being made into `dataFolder` now, by any station program or
// footctl on this data root: those whose journal is in use.
std::vector<std::string> RecordingsInProgress(const std::filesystem::path& dataFolder);

}  // namespace footstation
