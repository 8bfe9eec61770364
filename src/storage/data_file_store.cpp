#include "storage/data_file_store.h"

#include <system_error>

#include "platform/folders.h"
#include "storage/new_file.h"
#include "storage/storage_layout.h"

namespace footstation {

namespace {

// More files of one base name than this are not a clash but a fault elsewhere.
constexpr int kMaxFreeNameTries = 999;

struct FolderAttempt {
    NewFileResult result;
    std::filesystem::path path;  // the file created, or the last one tried
    bool tookOtherName = false;
};

// Creates <base>.txt in `folder`, or the first free <base>-N.txt when `freeNames`.
FolderAttempt SaveInFolder(const std::filesystem::path& folder, std::string_view baseName, std::string_view text,
                           bool freeNames) {
    FolderAttempt attempt;
    for (int n = 1; n <= kMaxFreeNameTries; ++n) {
        std::string name(baseName);
        if (n > 1) name += "-" + std::to_string(n);
        name += StorageLayout::kDataFileExtension;
        attempt.path = folder / PathFromUtf8(name);
        attempt.result = CreateNewFile(attempt.path, text);
        attempt.tookOtherName = n > 1;
        if (attempt.result.status != NewFileStatus::Exists || !freeNames) return attempt;
    }
    attempt.result.status = NewFileStatus::Failed;
    attempt.result.error = "no free name for " + std::string(baseName) + " in " + PathToUtf8(folder);
    return attempt;
}

}  // namespace

DataFileSave SaveDataFile(std::string_view baseName, std::string_view text, bool otherPlaces) {
    DataFileSave save;
    const std::filesystem::path own = StorageLayout::DataFilePath(baseName);
    std::string problem;
    if (own.empty()) {
        problem = "there is no data root, so no data folder";
    } else {
        const FolderAttempt attempt = SaveInFolder(own.parent_path(), baseName, text, otherPlaces);
        if (attempt.result.ok()) {
            save.path = attempt.path;
            if (!attempt.tookOtherName) {
                save.outcome = DataFileSaveOutcome::Saved;
                return save;
            }
            save.outcome = DataFileSaveOutcome::SavedElsewhere;
            save.error = PathToUtf8(own) + " exists already: it was kept, and the samples were written to " +
                         PathToUtf8(attempt.path);
            return save;
        }
        if (!otherPlaces) {
            save.error = attempt.result.error;
            return save;
        }
        problem = attempt.result.error;
    }
    if (!otherPlaces) {
        save.error = problem;
        return save;
    }

    const std::filesystem::path persistent = StorageLayout::PersistentDataFolder();
    if (persistent.empty()) {
        save.error = problem + "; there is no persistent data folder either: the samples were not saved";
        return save;
    }
    const std::filesystem::path folder = persistent / PathFromUtf8(StorageLayout::kDataFolderName);
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);  // a failure shows in the attempt below
    const FolderAttempt attempt = SaveInFolder(folder, baseName, text, true);
    if (attempt.result.ok()) {
        save.path = attempt.path;
        // The persistent data folder may be the data root itself (it is on Android and Linux):
        // then a missing data folder has just been made again and the file is where it belongs.
        std::error_code error;
        if (!own.empty() && !attempt.tookOtherName && std::filesystem::equivalent(attempt.path, own, error)) {
            save.outcome = DataFileSaveOutcome::Saved;
            save.error = problem + "; the data folder was created again";
            return save;
        }
        save.outcome = DataFileSaveOutcome::SavedElsewhere;
        save.error = problem + "; the samples were written to " + PathToUtf8(attempt.path);
        return save;
    }
    save.error = problem + "; and " + attempt.result.error + ": the samples were not saved";
    return save;
}

}  // namespace footstation
