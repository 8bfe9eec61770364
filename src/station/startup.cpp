/*
 * Runs the storage clean-up of a starting front and hands back what it did: the number of files
 * removed, and the outcomes of journal recovery, which RecordingsChanged then judges.
 */
#include "station/startup.h"

#include <algorithm>
#include <string>

#include "core/log.h"
#include "platform/folders.h"
#include "storage/mat_frames.h"
#include "storage/new_file.h"
#include "storage/storage_layout.h"

namespace footstation {

std::size_t RemoveInterruptedWrites() {
    const std::size_t n = RemoveOrphanedTemporaryFiles(StorageLayout::DataFolder(), ProcessStartFileTime());
    if (n) Log::Info("removed " + std::to_string(n) + " temporary files left by an interrupted write");
    return n;
}

std::vector<JournalRecovery> RecoverCutOffRecordings() {
    // Only these outcomes reach the caller; the mats' recovery returns nothing here.
    std::vector<JournalRecovery> done = RecoverCaptureJournals();
    RecoverMatJournals();  // the mats' frames of the same recordings
    return done;
}

// False for an empty list; outcomes other than these two count as no change.
bool RecordingsChanged(const std::vector<JournalRecovery>& done) {
    return std::any_of(done.begin(), done.end(), [](const JournalRecovery& r) {
        return r.outcome == JournalRecovery::Outcome::Recovered || r.outcome == JournalRecovery::Outcome::RemovedEmpty;
    });
}

}  // namespace footstation
