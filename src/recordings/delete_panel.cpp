#include "recordings/delete_panel.h"

#include <vector>

#include "core/log.h"
#include "storage/capture_journal.h"
#include "recordings/catalogue.h"
#include "recordings/recording_folders.h"
#include "storage/silent_spans.h"
#include "storage/storage_layout.h"
#include "recordings/video_list_panel.h"

namespace footstation {

void FinishDeletion(SceneObject* panel, Text* errorText, std::string& lastError, const std::string& errors,
                    VideoListPanel* listPanel) {
    lastError = errors;
    if (errorText) errorText->SetText(errors);
    if (errors.empty() && panel) panel->SetVisible(false);
    if (listPanel) listPanel->Refresh();
}

void DeletePanel::Open(const std::string& path) {
    if (panel) panel->SetVisible(true);
    DeletePath = path;
    lastError.clear();
    if (errorText) errorText->SetText({});
}

void DeletePanel::OnCancelBtn() {
    if (panel) panel->SetVisible(false);
}

void DeletePanel::OnDeleteBtn() {
    const std::string R = DataRootText();
    const std::string& N = DeletePath;
    const bool windows = platform == PlatformKind::Windows;
    const char sep = PathSeparator(platform);
    DeletionErrors errors;
    // Being recorded here, or by another station program or footctl on this data root (its
    // journal is locked).
    if (!N.empty() && ((listPanel && listPanel->RunningRecording() == N) || JournalInUse(CaptureJournalPath(N)))) {
        Log::Warning("delete: " + N + " is being recorded; its files are left alone");
        errors.Add(N + " is being recorded: its files are left alone until it is saved.");
        FinishDeletion(panel, errorText, lastError, errors.text, listPanel);
        return;
    }
    auto remove = [&](const FolderEntry& e, std::string_view logLine) {
        if (!logLine.empty()) Log::Info(logLine);
        std::string error;
        if (!DeleteEntry(e, error)) errors.Add(error);
    };

    if (!R.empty()) {
        const std::string videoFolder = R + "/" + std::string(StorageLayout::kVideoFolderName);
        const std::string dataFolder = R + "/" + std::string(StorageLayout::kDataFolderName);
        std::vector<FolderEntry> entries;
        std::string error;
        if (!ListFolder(videoFolder, sep, entries, error)) errors.Add(error);
        const std::string video = videoFolder + sep + N;
        for (const FolderEntry& e : entries) {
            if (e.path != video) continue;
            if (e.folder && !IsAnimatedJpgFolder(e.file)) continue;
            remove(e, windows ? "删除video" : "删除");
        }

        entries.clear();
        if (!ListFolder(dataFolder, sep, entries, error)) errors.Add(error);
        const std::string dataFile = dataFolder + sep + N + std::string(StorageLayout::kDataFileExtension);
        const std::string sideFile = dataFile + ".meta";
        for (const FolderEntry& e : entries) {
            if (e.folder) continue;
            if (e.path == dataFile) remove(e, windows ? "删除text" : "");
            if (e.path == sideFile) remove(e, "删除meta");
            if (e.path == dataFolder + sep + N + std::string(kSilentSpansExtension)) remove(e, "");
            if (windows) Log::Info(e.path + "****" + R + "/yalidian\\" + N + ".text");
        }
    }
    if (catalogue && errors.text.empty())
        if (const std::string e = catalogue->DeleteTrial(N); !e.empty()) errors.Add(e);
    FinishDeletion(panel, errorText, lastError, errors.text, listPanel);
}

}  // namespace footstation
