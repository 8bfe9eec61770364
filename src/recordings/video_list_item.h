#pragma once
// One row of the recordings list: the recording's bare video file name and the row number, shown
// in the row's two texts; its controls open the recording or ask to delete it.

#include <string>

#include "core/component.h"
#include "platform/widgets.h"

namespace footstation {

class VideoListPanel;
class DeletePanel;

class VideoListItem : public Component {
public:
    VideoListItem() { name = "VideoListItem"; }

    VideoListPanel* listPanel = nullptr;  // the list that made the row
    std::string fullName;                 // bare file name of the row's video
    Text* flieName = nullptr;             // shows fullName
    Text* Name = nullptr;                 // shows the row number
    DeletePanel* deletePanel = nullptr;   // the dialog that deletes this row's recording

    // Fills a new row: recording `s`, made by `panel`, number `Num` (from 1).
    void Init(const std::string& s, VideoListPanel* panel, int Num);
    // The row's open control: listPanel.OnOpenFile(fullName).
    void OnOpenFile();
    // The row's delete control: deletePanel.Open(fullName).
    void OnDeleteFile();
};

}  // namespace footstation
