/*
 * Deletes one recording's files by matching folder listings against the names it should have, then
 * removes its trial. `Open` stores the name that `OnDeleteBtn` uses, so it must run first. The
 * `DeletionDialog` methods give this dialog and the one for all recordings the same opening and
 * ending, and `DeleteRecordingFiles` does the file work for a single recording in both.
 */
#include "recordings/delete_panel.h"

#include <vector>

#include "core/log.h"
#include "storage/capture_journal.h"
#include "recordings/catalogue.h"
#include "recordings/recording_folders.h"
#include "storage/mat_frames.h"
#include "storage/silent_spans.h"
#include "storage/storage_layout.h"
#include "recordings/video_list_panel.h"

namespace footstation {

void DeleteRecordingFiles(const std::string& R, const std::string& N, PlatformKind platform, DeletionErrors& errors) {
    const bool windows = platform == PlatformKind::Windows;
    const char sep = PathSeparator(platform);
    auto remove = [&](const FolderEntry& e, std::string_view logLine) {
        if (!logLine.empty()) Log::Info(logLine);
        std::string error;
        if (!DeleteEntry(e, error)) errors.Add(error);
    };
    // The folder is joined with "/" on every platform and only the entry's name with `sep`: on
    // Windows, D:/st and a.mp4 give D:/st/video\a.mp4. `ListFolder` gets the same `sep`, as the
    // exact comparison below depends on both sides being built alike.
    const std::string videoFolder = R + "/" + std::string(StorageLayout::kVideoFolderName);
    const std::string dataFolder = R + "/" + std::string(StorageLayout::kDataFolderName);
    std::vector<FolderEntry> entries;
    std::string error;
    if (!ListFolder(videoFolder, sep, entries, error)) errors.Add(error);
    const std::string video = videoFolder + sep + N;
    for (const FolderEntry& e : entries) {
        if (e.path != video) continue;
        // An ordinary folder that happens to bear the recording's name is left alone.
        if (e.folder && !IsAnimatedJpgFolder(e.file)) continue;
        remove(e, windows ? "删除video" : "删除");
    }

    // The vector is used again, so it is emptied first to keep video entries out of the data pass,
    // even if the second listing fails.
    entries.clear();
    if (!ListFolder(dataFolder, sep, entries, error)) errors.Add(error);
    const std::string dataFile = dataFolder + sep + N + std::string(StorageLayout::kDataFileExtension);
    const std::string sideFile = dataFile + ".meta";
    for (const FolderEntry& e : entries) {
        if (e.folder) continue;
        if (e.path == dataFile) remove(e, windows ? "删除text" : "");
        if (e.path == sideFile) remove(e, "删除meta");
        if (e.path == dataFolder + sep + N + std::string(kSilentSpansExtension)) remove(e, "");
        if (e.path == dataFolder + sep + N + std::string(MatFramesFormat::kExtension)) remove(e, "");
        if (windows) Log::Info(e.path + "****" + R + "/yalidian\\" + N + ".text");
    }
}

void DeletionDialog::Show() {
    if (panel) panel->SetVisible(true);
    // Clears the last deletion's error, which would otherwise greet the user on the next opening.
    lastError.clear();
    if (errorText) errorText->SetText({});
}

void DeletionDialog::Hide() {
    if (panel) panel->SetVisible(false);
}

void DeletionDialog::Finish(const std::string& errors) {
    lastError = errors;
    if (errorText) errorText->SetText(errors);
    if (errors.empty()) Hide();
    if (listPanel) listPanel->Refresh();
}

void DeletePanel::Open(const std::string& path) {
    DeletePath = path;
    Show();
}

void DeletePanel::OnCancelBtn() { Hide(); }

void DeletePanel::OnDeleteBtn() {
    const std::string R = DataRootText();
    // A recording in progress ends the method before any file or row is touched.
    const std::string& N = DeletePath;
    DeletionErrors errors;
    // Being recorded here, or by another station program or footctl on this data root (its
    // journal is locked).
    if (!N.empty() && ((listPanel && listPanel->RunningRecording() == N) || JournalInUse(CaptureJournalPath(N)))) {
        Log::Warning("delete: " + N + " is being recorded; its files are left alone");
        errors.Add(N + " is being recorded: its files are left alone until it is saved.");
        Finish(errors.text);
        return;
    }
    if (!R.empty()) DeleteRecordingFiles(R, N, platform, errors);
    // The row goes last, so files that couldn't be deleted still belong to a trial. Confirming
    // again works: files already gone are simply not listed, which is no error, and once the rest
    // goes the row follows.
    if (catalogue && errors.text.empty())
        if (const std::string e = catalogue->DeleteTrial(N); !e.empty()) errors.Add(e);
    Finish(errors.text);
}

}  // namespace footstation
