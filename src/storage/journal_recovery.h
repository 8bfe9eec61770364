#pragma once
// Recovery: every capture journal (capture_journal.h) that a crash, a kill or a power cut left in
// the data folder becomes the data file of its recording, in the data file's exact form, with the
// samples the journal holds (a half-written last entry is dropped, a damaged entry is skipped).
// Run at start-up by the application (on a worker thread) and by every footctl command that
// records, and by `footctl recover`.
//
//   journal <base>.journal, no data file <base>.txt     -> <base>.txt written, journal removed
//   entries in it were damaged                          -> <base>.txt written, each damaged
//                                                          entry's sample keeping the last good
//                                                          values, the spans marked in
//                                                          <base>.silent, the journal kept as
//                                                          <base>.journal.damaged
//   neither samples nor a video with frames             -> journal and empty video removed (a
//                                                          capture killed before it held anything)
//   longer than the longest capture (24 h)              -> left alone, reported with its size
//   a data file <base>.txt holds at least as many       -> journal removed (the crash came after
//   samples already                                        the data file was written)
//   a different data file <base>.txt exists             -> kept untouched; the journal's samples
//                                                          go beside it (<base>-2.txt, see
//                                                          data_file_store.h), journal removed
//   the journal is still being written (locked)         -> left alone
//   not a journal, or the data file cannot be written   -> left alone, reported
//
// The recording's video (video folder/<base>) is left as it is: a fragmented MP4 cut off by the
// crash plays up to its last complete fragment, and the recovered data file pairs with it by name.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/data_file.h"
#include "storage/data_file_store.h"

namespace footstation {

struct JournalRecovery {
    enum class Outcome { Recovered, AlreadySaved, RemovedEmpty, InUse, Failed };
    Outcome outcome = Outcome::Failed;
    std::filesystem::path journal;
    std::string baseName;
    std::size_t samples = 0;         // samples per foot the journal held (damaged slots included)
    std::uint64_t droppedBytes = 0;  // of a torn last entry
    std::uint64_t damagedEntries = 0;  // skipped
    std::filesystem::path keptJournal;  // the damaged journal, kept beside the data file
    std::filesystem::path dataFile;  // where the samples are now (empty when nowhere)
    std::filesystem::path video;     // the recording's video, when there is one
    std::string message;             // the log line
};

// Recovers every journal in the present data folder, logging one line for each. A journal beyond
// `limits.maxSamplesPerList` samples is refused (the data file would be one the reader refuses).
std::vector<JournalRecovery> RecoverCaptureJournals(const DataFileLimits& limits = {});

// Whether a recording's video (a file or an animated-JPG folder) may hold a frame: false only when
// it surely holds none (absent, empty, an MP4 whose boxes hold no media data, as one cut off before
// its first fragment's data; a folder without an image). Reads the top-level boxes' headers.
bool VideoMayHoldFrames(const std::filesystem::path& video);

}  // namespace footstation
