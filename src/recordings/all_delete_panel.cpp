#include "recordings/all_delete_panel.h"

#include <vector>

#include "core/log.h"
#include "recordings/catalogue.h"
#include "recordings/recording_folders.h"
#include "storage/storage_layout.h"
#include "recordings/video_list_panel.h"

namespace footstation {

void AllDeletePanel::OnAllOpenBtn() { Show(); }

void AllDeletePanel::OnAllCancelBtn() { Hide(); }

void AllDeletePanel::OnAllDeleteBtn() {
    const std::string R = DataRootText();
    DeletionErrors errors;
    // The recording being made keeps its video, journal and data file (all named after it).
    const std::string running = listPanel ? listPanel->RunningRecording() : std::string();
    bool keptRunning = false;
    if (!R.empty()) {
        for (std::string_view folder : {StorageLayout::kVideoFolderName, StorageLayout::kDataFolderName}) {
            std::vector<FolderEntry> entries;
            std::string error;
            if (!ListFolder(R + "/" + std::string(folder), '/', entries, error)) errors.Add(error);
            const bool videoFolder = folder == StorageLayout::kVideoFolderName;
            for (const FolderEntry& e : entries) {
                if (e.folder && !(videoFolder && IsAnimatedJpgFolder(e.file))) continue;
                if (!running.empty() && e.name.starts_with(running)) {
                    keptRunning = true;
                    continue;
                }
                if (!DeleteEntry(e, error)) errors.Add(error);
            }
        }
    }
    if (keptRunning) Log::Info("delete all: " + running + " is being recorded; its files are left alone");
    if (catalogue && !R.empty())
        if (const std::string e = DeleteTrialsOfGoneRecordings(*catalogue, StorageLayout::DataFolder(), StorageLayout::VideoFolder());
            !e.empty())
            errors.Add(e);
    Finish(errors.text);
}

}  // namespace footstation
