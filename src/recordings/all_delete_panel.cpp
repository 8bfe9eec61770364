/*
 * Deletes either the listed recordings that match a subject search or everything in the station's
 * two recording folders. Opening the dialog settles the scope in `filtered` and `targets` and
 * words the question from them; confirming acts on that stored scope without working it out again,
 * so the open has to come first. Both ways of deleting pass over recordings still in progress,
 * collect failures in one `DeletionErrors` and end in `Finish`, which closes the dialog only when
 * that text is empty.
 */
#include "recordings/all_delete_panel.h"

#include <algorithm>
#include <vector>

#include "core/log.h"
#include "recordings/catalogue.h"
#include "recordings/recording_folders.h"
#include "storage/storage_layout.h"
#include "recordings/video_list_panel.h"
#include "storage/capture_journal.h"

namespace footstation {

namespace {

// With "\tP-001 " the first kept index is 1 and the last 5, so 5 - 1 + 1 = 5 characters remain.
// Text of blanks alone has no first index and returns early, as `substr` would throw on npos.
std::string Trimmed(const std::string& t) {
    const std::size_t a = t.find_first_not_of(" \t");
    return a == std::string::npos ? std::string() : t.substr(a, t.find_last_not_of(" \t") - a + 1);
}

std::string Recordings(std::size_t n) { return std::to_string(n) + (n == 1 ? " recording" : " recordings"); }

}  // namespace

void AllDeletePanel::OnAllOpenBtn() {
    Show();
    const std::vector<std::string> listed = listPanel ? listPanel->fullNameList : std::vector<std::string>{};
    const std::string search = Trimmed(subjectSearch);
    filtered = !search.empty() && catalogue;
    targets.clear();
    if (!filtered) {
        // The count is of listed recordings, while the deletion goes through the folders
        // themselves; an empty list therefore still asks, since files the list doesn't show may
        // remain there.
        question = listed.empty() ? "Delete all files of the recordings' folders?" : "Delete all " + Recordings(listed.size()) + "?";
        detail = "Every video and data file of the station is removed from the disk.";
        return;
    }
    // The list's own rule: the recordings of the trials of the subjects the search finds.
    std::vector<std::string> subjects;
    std::vector<std::string> found;
    for (const Trial& t : catalogue->Trials({"", search})) {
        found.push_back(t.recording);
        // Each subject is kept once however many trials it has: three trials of P-001 give three
        // entries in `found` but one in `subjects`, which lets the question name that subject.
        if (std::find(subjects.begin(), subjects.end(), t.subjectId) == subjects.end()) subjects.push_back(t.subjectId);
    }
    // Only recordings both listed and found are deleted, in list order: listed A, B, C and found
    // C, A, D give A, C. D isn't on the screen, so it is neither counted nor touched.
    for (const std::string& recording : listed)
        if (std::find(found.begin(), found.end(), recording) != found.end()) targets.push_back(recording);
    // A subject's ID as typed, or the one subject found, names them; else the search does.
    const std::string whose = catalogue->FindSubject(search) ? search
                              : subjects.size() == 1     ? subjects.front()
                                                         : "the subjects matching \"" + search + "\"";
    // With no target the dialog can still be confirmed: the deletion loop then has nothing to do
    // and the dialog closes.
    question = targets.empty() ? "No recording of " + whose + " is listed: nothing to delete."
               : targets.size() == 1 ? "Delete the recording of " + whose + "?"
                                     : "Delete the " + Recordings(targets.size()) + " of " + whose + "?";
    detail = targets.empty() ? std::string() : "Their videos and data files are removed from the disk; other subjects' recordings stay.";
}

void AllDeletePanel::OnAllCancelBtn() { Hide(); }

void AllDeletePanel::OnAllDeleteBtn() {
    const std::string R = DataRootText();
    DeletionErrors errors;
    // The recordings being made keep their video, journal and data file (all named after them):
    // this station's, and those another station program or footctl on this data root is making
    // (their journals are locked).
    const std::string own = listPanel ? listPanel->RunningRecording() : std::string();
    // Read at the confirmation and not at the opening, so a recording that started while the
    // dialog stood open is spared too.
    std::vector<std::string> running = RecordingsInProgress(StorageLayout::DataFolder());
    // An empty name must stay out: the prefix test below would match it with every entry and keep
    // them all. A name that is in the vector twice does no harm, as it is only looked up.
    if (!own.empty()) running.push_back(own);
    std::vector<std::string> kept;
    // One running recording can own several entries of the folders, so its name is noted once to
    // be reported once.
    auto keep = [&](const std::string& recording) {
        if (std::find(kept.begin(), kept.end(), recording) == kept.end()) kept.push_back(recording);
    };
    auto sayKept = [&] {
        for (const std::string& r : kept) {
            Log::Info("delete all: " + r + " is being recorded; its files are left alone");
            // This station's own recording is only logged, so sparing it doesn't hold the dialog
            // open; another program's goes into the errors and does.
            if (r != own) errors.Add(r + " is being recorded by another station program on this data root: its files are left alone.");
        }
    };
    if (filtered) {
        for (const std::string& recording : targets) {
            if (std::find(running.begin(), running.end(), recording) != running.end()) {
                keep(recording);
                continue;
            }
            // The error text grows over all targets, so its length before and after tells whether
            // this one failed. If an earlier failure left 40 characters, this recording's row goes
            // only while the length is still 40.
            const std::size_t before = errors.text.size();
            if (!R.empty()) DeleteRecordingFiles(R, recording, CurrentPlatform(), errors);
            if (catalogue && errors.text.size() == before)
                if (const std::string e = catalogue->DeleteTrial(recording); !e.empty()) errors.Add(e);
        }
        sayKept();
        Finish(errors.text);
        return;
    }
    if (!R.empty()) {
        for (std::string_view folder : {StorageLayout::kVideoFolderName, StorageLayout::kDataFolderName}) {
            std::vector<FolderEntry> entries;
            std::string error;
            if (!ListFolder(R + "/" + std::string(folder), '/', entries, error)) errors.Add(error);
            const bool videoFolder = folder == StorageLayout::kVideoFolderName;
            for (const FolderEntry& e : entries) {
                if (e.folder && !(videoFolder && IsAnimatedJpgFolder(e.file))) continue;
                // Side files carry the whole recording name plus an extension, so a prefix test
                // covers them: a running a.mp4 also protects a.mp4.txt and a.mp4.journal.
                const auto owner = std::find_if(running.begin(), running.end(), [&](const std::string& r) { return e.name.starts_with(r); });
                if (owner != running.end()) {
                    keep(*owner);
                    continue;
                }
                if (!DeleteEntry(e, error)) errors.Add(error);
            }
        }
    }
    sayKept();
    // Has to follow the folder loop, because it looks at the disk to decide which rows go. A
    // recording with a video, data file or journal left, spared or undeletable, keeps its row.
    if (catalogue && !R.empty())
        if (const std::string e = DeleteTrialsOfGoneRecordings(*catalogue, StorageLayout::DataFolder(), StorageLayout::VideoFolder());
            !e.empty())
            errors.Add(e);
    Finish(errors.text);
}

}  // namespace footstation
