// Journals come from disk after a crash, a power cut or a failing disk: the reader must take any
// bytes, read them the same way whatever pieces they arrive in, and account for every byte
// (header, good entries, damaged entries, dropped tail). Recovery then turns the same bytes into
// a data file the station's own reader reads back with the same samples, or leaves the journal
// where it was: it never deletes the only copy.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <system_error>
#include <unistd.h>

#include "core/log.h"
#include "storage/capture_journal.h"
#include "storage/data_file.h"
#include "storage/journal_recovery.h"
#include "storage/storage_layout.h"

namespace {

namespace stdfs = std::filesystem;

bool SameSamples(const std::vector<footstation::WeighingScaleCapture>& a, const std::vector<footstation::WeighingScaleCapture>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

// A data root of the fuzzer's own, made once.
const stdfs::path& Root() {
    static const stdfs::path root = [] {
        std::string pattern = (stdfs::temp_directory_path() / "journal-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        footstation::StorageLayout::SetDataRootSetting(pattern);
        footstation::Log::ClearSinks();  // the log lines are not what is checked
        return stdfs::path(pattern);
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const footstation::JournalContents whole = footstation::DecodeCaptureJournal(bytes);

    // The same bytes in pieces whose sizes the first byte chooses.
    footstation::JournalDecoder pieces;
    const std::size_t piece = size > 0 ? std::size_t{data[0]} % 97 + 1 : 1;
    for (std::size_t at = 0; at < size; at += piece) pieces.Feed(bytes.subspan(at, std::min(piece, size - at)));
    const footstation::JournalContents split = pieces.Finish();
    if (split.valid != whole.valid || split.damagedEntries != whole.damagedEntries ||
        split.droppedBytes != whole.droppedBytes || !SameSamples(split.recording.zuoList, whole.recording.zuoList) ||
        !SameSamples(split.recording.youList, whole.recording.youList))
        std::abort();
    if (whole.valid) {
        // A damaged entry keeps its slot: a sample holding the last good values.
        const std::uint64_t entries = whole.recording.zuoList.size();
        if (whole.damagedEntries > entries) std::abort();
        const std::uint64_t header = std::min<std::uint64_t>(size, footstation::CaptureJournalFormat::kHeaderBytes);
        if (whole.recording.youList.size() != whole.recording.zuoList.size()) std::abort();
        if (size >= footstation::CaptureJournalFormat::kHeaderBytes &&
            header + entries * footstation::CaptureJournalFormat::kEntryBytes + whole.droppedBytes != size)
            std::abort();
    }

    // Recovery of the same bytes, with a limit small enough for the fuzzer's inputs to pass it.
    const stdfs::path& root = Root();
    std::error_code error;
    stdfs::remove_all(root, error);
    stdfs::create_directories(root / "yalidian", error);
    const stdfs::path journal = footstation::CaptureJournalPath("f.mp4");
    {
        std::ofstream out(journal, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    footstation::DataFileLimits limits;
    limits.maxSamplesPerList = 64;
    const std::vector<footstation::JournalRecovery> done = footstation::RecoverCaptureJournals(limits);
    if (done.size() != 1) std::abort();
    const footstation::JournalRecovery& r = done[0];
    switch (r.outcome) {
        case footstation::JournalRecovery::Outcome::Recovered: {
            const footstation::RecordingRead read = footstation::ReadDataFile(r.dataFile);
            if (!read.zuoList || !SameSamples(*read.zuoList, whole.recording.zuoList)) std::abort();
            if ((r.damagedEntries > 0) != stdfs::exists(r.journal.string() + ".damaged")) std::abort();
            break;
        }
        case footstation::JournalRecovery::Outcome::RemovedEmpty:
            if (!whole.valid || !whole.recording.zuoList.empty()) std::abort();
            break;
        case footstation::JournalRecovery::Outcome::Failed:
            if (!stdfs::exists(journal)) std::abort();  // the only copy stays
            if (whole.valid && size <= footstation::MaxJournalBytes(limits.maxSamplesPerList)) std::abort();
            break;
        default: std::abort();
    }
    return 0;
}
