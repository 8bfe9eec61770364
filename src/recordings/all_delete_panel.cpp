#include "recordings/all_delete_panel.h"

#include <algorithm>
#include <vector>

#include "core/log.h"
#include "recordings/catalogue.h"
#include "recordings/delete_panel.h"
#include "recordings/recording_folders.h"
#include "storage/storage_layout.h"
#include "recordings/video_list_panel.h"
#include "storage/capture_journal.h"

namespace footstation {

void AllDeletePanel::OnAllOpenBtn() {
    if (panel) panel->SetVisible(true);
    lastError.clear();
    if (errorText) errorText->SetText({});
}

void AllDeletePanel::OnAllCancelBtn() {
    if (panel) panel->SetVisible(false);
}

void AllDeletePanel::OnAllDeleteBtn() {
    const std::string R = DataRootText();
    DeletionErrors errors;
    // The recordings being made keep their video, journal and data file (all named after them):
    // this station's, and those another station program or footctl on this data root is making
    // (their journals are locked).
    std::vector<std::string> running = RecordingsInProgress(StorageLayout::DataFolder());
    if (listPanel && !listPanel->RunningRecording().empty()) running.push_back(listPanel->RunningRecording());
    std::vector<std::string> kept;
    if (!R.empty()) {
        for (std::string_view folder : {StorageLayout::kVideoFolderName, StorageLayout::kDataFolderName}) {
            std::vector<FolderEntry> entries;
            std::string error;
            if (!ListFolder(R + "/" + std::string(folder), '/', entries, error)) errors.Add(error);
            const bool videoFolder = folder == StorageLayout::kVideoFolderName;
            for (const FolderEntry& e : entries) {
                if (e.folder && !(videoFolder && IsAnimatedJpgFolder(e.file))) continue;
                const auto owner = std::find_if(running.begin(), running.end(), [&](const std::string& r) { return e.name.starts_with(r); });
                if (owner != running.end()) {
                    if (std::find(kept.begin(), kept.end(), *owner) == kept.end()) kept.push_back(*owner);
                    continue;
                }
                if (!DeleteEntry(e, error)) errors.Add(error);
            }
        }
    }
    const std::string own = listPanel ? listPanel->RunningRecording() : std::string();
    for (const std::string& r : kept) {
        Log::Info("delete all: " + r + " is being recorded; its files are left alone");
        if (r != own) errors.Add(r + " is being recorded by another station program on this data root: its files are left alone.");
    }
    if (catalogue && !R.empty())
        if (const std::string e = DeleteTrialsOfGoneRecordings(*catalogue, StorageLayout::DataFolder(), StorageLayout::VideoFolder());
            !e.empty())
            errors.Add(e);
    FinishDeletion(panel, errorText, lastError, errors.text, listPanel);
}

}  // namespace footstation
