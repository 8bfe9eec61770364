/*
 * Turns the capture journals left in the data folder into data files and reports what became of
 * each. RecoverCaptureJournals lists and sorts the journals, hands them one by one to RecoverOne
 * and logs the message that comes back. RecoverOne locks a journal, reads it and checks for an
 * existing data file before it writes a new one. A journal is removed or renamed only once its
 * samples are in a data file or it proved to hold none. VideoMayHoldFrames decides whether a
 * recording without samples may be thrown away.
 */
#include "storage/journal_recovery.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>

#include "core/log.h"
#include "platform/folders.h"
#include "storage/capture_journal.h"
#include "storage/data_file.h"
#include "storage/storage_layout.h"

namespace footstation {

namespace {

namespace stdfs = std::filesystem;

bool EndsWith(const std::string& s, std::string_view tail) {
    // The size test comes first because the subtraction is unsigned: for a shorter name it would
    // wrap, and compare would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether the data file at `path` already holds at least `samples` samples per foot.
bool AlreadyHolds(const stdfs::path& path, std::size_t samples) {
    try {
        // Only the counts are compared, not the values. A null list fails the test, and with
        // `samples` 0 a readable file with both lists passes.
        const RecordingRead read = ReadDataFile(path);
        return read.zuoList && read.youList && read.zuoList->size() >= samples && read.youList->size() >= samples;
    } catch (const DataFileError&) {
        // A file that cannot be read as a recording does not hold the samples, so the caller goes
        // on to write them beside it.
        return false;
    }
}

std::uint64_t BigEndian(const unsigned char* p, int n) {
    std::uint64_t v = 0;
    // Most significant byte first, as MP4 boxes store their sizes: 00 00 00 18 gives 24. `n` may
    // be at most 8.
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

// Where a damaged journal is kept: <journal>.damaged, or -2, -3, … after it when that is taken.
stdfs::path KeepDamaged(const stdfs::path& journal, std::string& error) {
    std::error_code e;
    for (int n = 1; n < 1000; ++n) {
        const stdfs::path kept = journal.string() + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n));
        // Checked before renaming, since a rename can replace an existing file and an earlier
        // damaged journal would be lost.
        if (stdfs::exists(kept, e)) continue;
        stdfs::rename(journal, kept, e);
        if (e) {
            error = e.message();
            return {};
        }
        return kept;
    }
    error = "every name for it is taken";
    return {};
}

// The outcome starts as Failed, so the returns that set only a message report a failure. The lock
// is held from before the reading until the samples are dealt with, and each path releases it
// before the journal is removed or renamed.
JournalRecovery RecoverOne(const stdfs::path& journal, const DataFileLimits& limits) {
    JournalRecovery r;
    r.journal = journal;
    const std::string name = PathToUtf8(journal.filename());
    // The caller passes only names that end in the extension, so this subtraction cannot wrap.
    r.baseName = name.substr(0, name.size() - CaptureJournalFormat::kExtension.size());
    const std::string shown = PathToUtf8(journal);

    const int lock = TryLockJournal(journal);
    if (lock < 0) {
        r.outcome = JournalRecovery::Outcome::InUse;
        r.message = "recovery: " + shown + " is being written by a running capture; left alone";
        return r;
    }
    const JournalContents contents = ReadCaptureJournal(journal, limits.maxSamplesPerList);
    if (!contents.valid) {
        UnlockJournal(lock);
        r.message = "recovery: " + shown + ": " + (contents.error.empty() ? "not a capture journal" : contents.error) +
                    "; left alone";
        return r;
    }
    // The length of zuoList stands for both feet in the checks and messages below.
    r.samples = contents.recording.zuoList.size();
    r.droppedBytes = contents.droppedBytes;
    std::error_code error;
    const stdfs::path video = StorageLayout::VideoFilePath(r.baseName);
    // Only a regular file becomes r.video. A folder of images leaves it empty, which is why the
    // check for an empty recording below asks for the path again.
    if (!video.empty() && stdfs::is_regular_file(video, error)) r.video = video;
    const std::string withVideo = r.video.empty() ? "" : ", paired with its video " + PathToUtf8(r.video);
    r.damagedEntries = contents.damagedEntries;
    const std::string torn = r.droppedBytes > 0 ? " (a torn last entry of " + std::to_string(r.droppedBytes) +
                                                      " bytes was dropped)"
                                                : "";

    const stdfs::path own = StorageLayout::DataFilePath(r.baseName);
    // Without this check, a crash between writing the data file and removing the journal would
    // give the recording a second copy under a free name.
    if (!own.empty() && stdfs::exists(own, error) && AlreadyHolds(own, r.samples)) {
        UnlockJournal(lock);
        stdfs::remove(journal, error);
        r.outcome = JournalRecovery::Outcome::AlreadySaved;
        r.dataFile = own;
        r.message = "recovery: " + r.baseName + " already has its data file " + PathToUtf8(own) +
                    "; the journal was removed";
        return r;
    }
    // A damaged entry is a sign that samples were taken, so it keeps the recording even when none
    // could be read.
    if (r.samples == 0 && r.damagedEntries == 0 && !VideoMayHoldFrames(StorageLayout::VideoFilePath(r.baseName))) {
        // Killed before its first samples reached the journal and before its video held a frame:
        // nothing to review, and nothing that could be lost by removing it.
        UnlockJournal(lock);
        if (!r.video.empty()) stdfs::remove(r.video, error);
        stdfs::remove(journal, error);
        r.outcome = JournalRecovery::Outcome::RemovedEmpty;
        r.message = "recovery: " + r.baseName + " holds neither samples nor video frames (it was cut off at its start); " +
                    "its journal" + (r.video.empty() ? "" : " and its empty video " + PathToUtf8(r.video)) +
                    " were removed";
        return r;
    }
    const DataFileSave save = SaveDataFile(r.baseName, WriteDataFileText(contents.recording));
    UnlockJournal(lock);
    // The journal is then the only copy of the samples; it keeps its name, so the next run tries
    // again.
    if (save.outcome == DataFileSaveOutcome::NotSaved) {
        r.message = "recovery: the " + std::to_string(r.samples) + " samples of " + r.baseName +
                    " could not be written: " + save.error + "; the journal " + shown + " is kept";
        return r;
    }
    std::string damaged;
    if (r.damagedEntries > 0) {
        std::string keepError;
        // The new name no longer ends in the journal extension, so later runs do not pick the file
        // up again.
        r.keptJournal = KeepDamaged(journal, keepError);
        std::string spansError;
        const bool spansSaved = SaveSilentSpans(r.baseName, contents.damagedSpans, &spansError);
        damaged = "; " + std::to_string(r.damagedEntries) + " damaged entr" + (r.damagedEntries == 1 ? "y was" : "ies were") +
                  " skipped (their samples keep the last good values" +
                  (spansSaved ? ", marked as damaged" : ", not marked: " + spansError) + ") and the journal is kept as " +
                  (r.keptJournal.empty() ? shown + " (it could not be renamed: " + keepError + ")"
                                         : PathToUtf8(r.keptJournal));
    } else {
        stdfs::remove(journal, error);
    }
    r.outcome = JournalRecovery::Outcome::Recovered;
    r.dataFile = save.path;
    r.message = "recovery: recovered " + std::to_string(r.samples) + " samples per foot of " + r.baseName + " into " +
                PathToUtf8(save.path) + withVideo + torn + damaged;
    if (save.outcome == DataFileSaveOutcome::SavedElsewhere) r.message += "; " + save.error;
    return r;
}

}  // namespace

// A false answer lets RecoverOne delete the recording, so once the path is known to exist, a
// failure to read it answers true.
bool VideoMayHoldFrames(const stdfs::path& video) {
    std::error_code error;
    if (video.empty() || !stdfs::exists(video, error)) return false;
    if (stdfs::is_directory(video, error)) {
        for (stdfs::directory_iterator it(video, error), end; !error && it != end; it.increment(error))
            if (EndsWith(PathToUtf8(it->path().filename()), ".jpg")) return true;
        // A listing cut short by an error may have missed an image, so it counts as true; a
        // complete one without images gives false.
        return bool(error);
    }
    const std::uint64_t size = stdfs::file_size(video, error);
    if (error) return true;
    if (size == 0) return false;
    std::ifstream in(video, std::ios::binary);
    if (!in) return true;
    // The top-level boxes: whatever the layout (fragments or not), a frame's data lives in a
    // media data box ("mdat"). A box cut off by the end of the file ends the walk; a file that does
    // not start with its type box ("ftyp") or whose boxes make no sense is not judged.
    std::uint64_t at = 0;
    bool first = true;
    // The walk moves on only by a box smaller than what is left, so `at` stays below `size` and
    // the subtraction cannot wrap.
    while (size - at >= 8) {
        std::array<unsigned char, 16> head{};
        if (!in.seekg(static_cast<std::streamoff>(at)) || !in.read(reinterpret_cast<char*>(head.data()), 8)) return true;
        std::uint64_t boxSize = BigEndian(head.data(), 4);
        std::uint64_t headerSize = 8;
        // A size field of 1 means that the real size follows the type as 64 bits.
        if (boxSize == 1) {
            if (size - at < 16) return first;  // cut inside the header: judged as the walk so far
            if (!in.read(reinterpret_cast<char*>(head.data() + 8), 8)) return true;
            boxSize = BigEndian(head.data() + 8, 8);
            headerSize = 16;
        } else if (boxSize == 0) {
            boxSize = size - at;  // to the end of the file
        }
        const std::string_view type(reinterpret_cast<const char*>(head.data() + 4), 4);
        // A size smaller than its own header would leave the walk standing still or landing inside
        // that header.
        if (boxSize < headerSize || (first && type != "ftyp")) return true;
        first = false;
        // The header alone is not enough. With a 24-byte "ftyp" and then just the 8 header bytes
        // of an "mdat", size - at is 8, so no frame data is present and the walk ends with false.
        if (type == "mdat" && boxSize > headerSize && size - at > headerSize) return true;
        if (boxSize >= size - at) break;  // the last box, or one cut off
        at += boxSize;
    }
    return first;  // not even a whole type box: not judged
}

std::vector<JournalRecovery> RecoverCaptureJournals(const DataFileLimits& limits) {
    std::vector<JournalRecovery> out;
    const stdfs::path folder = StorageLayout::DataFolder();
    std::error_code error;
    if (folder.empty() || !stdfs::is_directory(folder, error)) return out;
    // Collected before any recovery, because RecoverOne adds, renames and removes files in the
    // folder being listed.
    std::vector<stdfs::path> journals;
    for (stdfs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = PathToUtf8(it->path().filename());
        // Kept apart from `error`, so that one entry whose type cannot be read does not end the
        // listing.
        std::error_code typeError;
        if (EndsWith(name, CaptureJournalFormat::kExtension) && it->is_regular_file(typeError))
            journals.push_back(it->path());
    }
    std::sort(journals.begin(), journals.end());
    for (const stdfs::path& j : journals) {
        JournalRecovery r = RecoverOne(j, limits);
        switch (r.outcome) {
            case JournalRecovery::Outcome::Recovered:
                // Only a complete recovery at the recording's own path is a warning; damaged
                // entries or another place make it an error.
                if (r.dataFile == StorageLayout::DataFilePath(r.baseName) && r.damagedEntries == 0)
                    Log::Warning(r.message);
                else
                    Log::Error(r.message);
                break;
            case JournalRecovery::Outcome::AlreadySaved:
            case JournalRecovery::Outcome::RemovedEmpty:
            case JournalRecovery::Outcome::InUse: Log::Info(r.message); break;
            case JournalRecovery::Outcome::Failed: Log::Error(r.message); break;
        }
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace footstation
