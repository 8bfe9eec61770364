#pragma once
// What every front does as it starts on a data root, before it records: footstation (the window)
// and footctl record alike.
//
//   step                        what
//   RemoveInterruptedWrites()   the temporary files a write killed before its rename left in the
//                               data folder (another program's files, and this process's, are kept)
//   RecoverCutOffRecordings()   the journals of recordings a crash or a kill cut off, turned into
//                               their data files, and the mats' frames of those recordings kept
//                               (a long journal takes a while: the window runs it on a worker)
//
// Both log what they did.

#include <cstddef>
#include <vector>

#include "storage/journal_recovery.h"

namespace footstation {

std::size_t RemoveInterruptedWrites();
std::vector<JournalRecovery> RecoverCutOffRecordings();
// Whether a recovery changed what the recordings list shows.
bool RecordingsChanged(const std::vector<JournalRecovery>& done);

}  // namespace footstation
