#pragma once
// The dialog that deletes one recording. With R the data root and N the recording's bare video
// name, a confirmed deletion compares every path listed directly in the two folders with the
// expected ones (exact, case-sensitive) and deletes the matches:
//
//   folder       path deleted                 Windows log      other platforms' log
//   R/video      R/video<sep>N                "删除video"       "删除"
//                (a file, or an animated-JPG folder with its images)
//   R/yalidian   R/yalidian<sep>N.txt         "删除text"        (none)
//   R/yalidian   R/yalidian<sep>N.txt.meta    "删除meta"        "删除meta"
//
// with <sep> "\" on Windows and "/" elsewhere; on Windows every file of the data folder also
// logs a trace line (F + "****" + R + "/yalidian\" + N + ".text"). The video's own side file
// (N.meta) stays. With a catalogue, the recording's trial row goes too once nothing failed (the
// subject stays). A folder that is missing or cannot be listed, or a file that cannot be deleted,
// does not stop the rest: what could be deleted is, the dialog stays open with the error in its
// text, and the list is refreshed either way so it shows what is on the disk.

#include <string>

#include "core/component.h"
#include "platform/folders.h"
#include "platform/scene_object.h"
#include "platform/widgets.h"

namespace footstation {

class Catalogue;
class VideoListPanel;

// What both deletion dialogs (one recording's, all recordings') share: their scene links, the
// dialog's showing and hiding, and how a deletion ends.
class DeletionDialog : public Component {
public:
    VideoListPanel* listPanel = nullptr;
    Catalogue* catalogue = nullptr;  // the deleted recordings' trial rows go too; may be absent
    SceneObject* panel = nullptr;    // the dialog itself: shown by its open, hidden when done
    Text* errorText = nullptr;       // what went wrong in the last deletion ("" when nothing)

    std::string lastError;           // the same as errorText

protected:
    void Show();
    void Hide();
    // Hides the dialog when `errors` is empty, else keeps it open with them; then refreshes the list.
    void Finish(const std::string& errors);
};

class DeletePanel : public DeletionDialog {
public:
    DeletePanel() { name = "DeletePanel"; }

    PlatformKind platform = CurrentPlatform();  // whose path forms and log lines

    // Shows the dialog for the recording `path` (a bare video name).
    void Open(const std::string& path);
    void OnDeleteBtn();
    void OnCancelBtn();
    const std::string& GetDeletePath() const { return DeletePath; }

private:
    std::string DeletePath;  // kept until the next Open
};

struct DeletionErrors;

// Deletes the files of the recording N (a bare video name) under the data root R, as a confirmed
// deletion does (see above), logging as `platform` does; adds what failed to `errors`.
void DeleteRecordingFiles(const std::string& R, const std::string& N, PlatformKind platform, DeletionErrors& errors);

}  // namespace footstation
