#include "storage/journal_recovery.h"

#include <algorithm>
#include <system_error>

#include "core/log.h"
#include "platform/folders.h"
#include "storage/capture_journal.h"
#include "storage/data_file.h"
#include "storage/storage_layout.h"

namespace fs {

namespace {

namespace stdfs = std::filesystem;

bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether the data file at `path` already holds at least `samples` samples per foot.
bool AlreadyHolds(const stdfs::path& path, std::size_t samples) {
    try {
        const RecordingRead read = ReadDataFile(path);
        return read.zuoList && read.youList && read.zuoList->size() >= samples && read.youList->size() >= samples;
    } catch (const DataFileError&) {
        return false;
    }
}

JournalRecovery RecoverOne(const stdfs::path& journal) {
    JournalRecovery r;
    r.journal = journal;
    const std::string name = PathToUtf8(journal.filename());
    r.baseName = name.substr(0, name.size() - CaptureJournalFormat::kExtension.size());
    const std::string shown = PathToUtf8(journal);

    const int lock = TryLockJournal(journal);
    if (lock < 0) {
        r.outcome = JournalRecovery::Outcome::InUse;
        r.message = "recovery: " + shown + " is being written by a running capture; left alone";
        return r;
    }
    const JournalContents contents = ReadCaptureJournal(journal);
    if (!contents.valid) {
        UnlockJournal(lock);
        r.message = "recovery: " + shown + ": " + (contents.error.empty() ? "not a capture journal" : contents.error) +
                    "; left alone";
        return r;
    }
    r.samples = contents.recording.zuoList.size();
    r.droppedBytes = contents.droppedBytes;
    std::error_code error;
    const stdfs::path video = StorageLayout::VideoFilePath(r.baseName);
    if (!video.empty() && stdfs::is_regular_file(video, error)) r.video = video;
    const std::string withVideo = r.video.empty() ? "" : ", paired with its video " + PathToUtf8(r.video);
    const std::string torn = r.droppedBytes > 0 ? " (a torn last entry of " + std::to_string(r.droppedBytes) +
                                                      " bytes was dropped)"
                                                : "";

    const stdfs::path own = StorageLayout::DataFilePath(r.baseName);
    if (!own.empty() && stdfs::exists(own, error) && AlreadyHolds(own, r.samples)) {
        UnlockJournal(lock);
        stdfs::remove(journal, error);
        r.outcome = JournalRecovery::Outcome::AlreadySaved;
        r.dataFile = own;
        r.message = "recovery: " + r.baseName + " already has its data file " + PathToUtf8(own) +
                    "; the journal was removed";
        return r;
    }
    const DataFileSave save = SaveDataFile(r.baseName, WriteDataFileText(contents.recording));
    UnlockJournal(lock);
    if (save.outcome == DataFileSaveOutcome::NotSaved) {
        r.message = "recovery: the " + std::to_string(r.samples) + " samples of " + r.baseName +
                    " could not be written: " + save.error + "; the journal " + shown + " is kept";
        return r;
    }
    stdfs::remove(journal, error);
    r.outcome = JournalRecovery::Outcome::Recovered;
    r.dataFile = save.path;
    r.message = "recovery: recovered " + std::to_string(r.samples) + " samples per foot of " + r.baseName + " into " +
                PathToUtf8(save.path) + withVideo + torn;
    if (save.outcome == DataFileSaveOutcome::SavedElsewhere) r.message += "; " + save.error;
    return r;
}

}  // namespace

std::vector<JournalRecovery> RecoverCaptureJournals() {
    std::vector<JournalRecovery> out;
    const stdfs::path folder = StorageLayout::DataFolder();
    std::error_code error;
    if (folder.empty() || !stdfs::is_directory(folder, error)) return out;
    std::vector<stdfs::path> journals;
    for (stdfs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = PathToUtf8(it->path().filename());
        std::error_code typeError;
        if (EndsWith(name, CaptureJournalFormat::kExtension) && it->is_regular_file(typeError))
            journals.push_back(it->path());
    }
    std::sort(journals.begin(), journals.end());
    for (const stdfs::path& j : journals) {
        JournalRecovery r = RecoverOne(j);
        switch (r.outcome) {
            case JournalRecovery::Outcome::Recovered:
                if (r.dataFile == StorageLayout::DataFilePath(r.baseName))
                    Log::Warning(r.message);
                else
                    Log::Error(r.message);
                break;
            case JournalRecovery::Outcome::AlreadySaved:
            case JournalRecovery::Outcome::InUse: Log::Info(r.message); break;
            case JournalRecovery::Outcome::Failed: Log::Error(r.message); break;
        }
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace fs
