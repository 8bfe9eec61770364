#pragma once
// Saving a recording's data file so that no samples are lost and no file is replaced:
//
//   1. data folder/<base name>.txt, created new (see new_file.h);
//   2. that name is taken: the first free <base name>-2.txt, -3.txt, … beside it (the existing
//      file stays untouched);
//   3. the data folder cannot be written (missing, no permission, disk full, no data root): the
//      same in the persistent data folder's "yalidian" folder, created when missing.
//
// Anything but step 1 is reported in `error`, with the paths, for the log and the screen.

#include <filesystem>
#include <string>
#include <string_view>

namespace footstation {

enum class DataFileSaveOutcome {
    Saved,           // at the recording's own path
    SavedElsewhere,  // under a free name or in the persistent data folder: kept, but not where the
                     // review looks for it
    NotSaved,
};

struct DataFileSave {
    DataFileSaveOutcome outcome = DataFileSaveOutcome::NotSaved;
    std::filesystem::path path;  // where the text went; empty when not saved
    std::string error;           // what went wrong; empty when saved at its own path
};

// `otherPlaces` false: step 1 only (an empty recording need not be kept anywhere else).
DataFileSave SaveDataFile(std::string_view baseName, std::string_view text, bool otherPlaces = true);

}  // namespace footstation
