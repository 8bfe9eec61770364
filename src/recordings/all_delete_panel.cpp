#include "recordings/all_delete_panel.h"

#include <vector>

#include "core/log.h"
#include "recordings/delete_panel.h"
#include "recordings/recording_folders.h"
#include "storage/storage_layout.h"

namespace fs {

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
    if (!R.empty()) {
        for (std::string_view folder : {StorageLayout::kVideoFolderName, StorageLayout::kDataFolderName}) {
            std::vector<FolderEntry> entries;
            std::string error;
            if (!ListFolder(R + "/" + std::string(folder), '/', entries, error)) errors.Add(error);
            const bool videoFolder = folder == StorageLayout::kVideoFolderName;
            for (const FolderEntry& e : entries) {
                if (e.folder && !(videoFolder && IsAnimatedJpgFolder(e.file))) continue;
                if (!DeleteEntry(e, error)) errors.Add(error);
            }
        }
    }
    FinishDeletion(panel, errorText, lastError, errors.text, listPanel);
}

}  // namespace fs
