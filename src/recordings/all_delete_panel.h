#pragma once
// The dialog that deletes all recordings: every file directly in the video folder and in the data
// folder (also files that belong to no recording) and every animated-JPG folder of the video
// folder; other folders and what they hold stay. No log lines. Errors are handled as in one
// recording's deletion (DeletePanel): the rest is still deleted, the dialog stays open with the
// error, and the list is refreshed.

#include <string>

#include "recordings/delete_panel.h"

namespace footstation {

class AllDeletePanel : public DeletionDialog {
public:
    AllDeletePanel() { name = "AllDeletePanel"; }

    void OnAllOpenBtn();
    void OnAllDeleteBtn();
    void OnAllCancelBtn();
};

}  // namespace footstation
