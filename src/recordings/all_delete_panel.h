#pragma once
// The dialog that deletes all recordings: every file directly in the video folder and in the data
// folder (also files that belong to no recording) and every animated-JPG folder of the video
// folder; other folders and what they hold stay. No log lines. Errors are handled as in one
// recording's deletion (DeletePanel): the rest is still deleted, the dialog stays open with the
// error, and the list is refreshed.

#include <string>

#include "core/component.h"
#include "platform/scene_object.h"
#include "platform/widgets.h"

namespace footstation {

class Catalogue;
class VideoListPanel;

class AllDeletePanel : public Component {
public:
    AllDeletePanel() { name = "AllDeletePanel"; }

    VideoListPanel* listPanel = nullptr;
    Catalogue* catalogue = nullptr;  // the trials of the deleted recordings go too; may be absent
    SceneObject* panel = nullptr;  // the dialog itself
    Text* errorText = nullptr;     // what went wrong in the last deletion ("" when nothing)

    std::string lastError;

    void OnAllOpenBtn();
    void OnAllDeleteBtn();
    void OnAllCancelBtn();
};

}  // namespace footstation
