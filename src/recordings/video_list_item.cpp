/*
 * Ties a row's texts and controls to the video name given to Init; links that are null are
 * skipped, so a row without texts still opens and deletes.
 */
#include "recordings/video_list_item.h"

#include "recordings/delete_panel.h"
#include "recordings/video_list_panel.h"

namespace footstation {

void VideoListItem::Init(const std::string& s, VideoListPanel* panel, int Num) {
    fullName = s;
    if (flieName) flieName->SetText(s);
    listPanel = panel;
    if (Name) Name->SetText(std::to_string(Num));
}

void VideoListItem::OnOpenFile() {
    if (listPanel) listPanel->OnOpenFile(fullName);
}

void VideoListItem::OnDeleteFile() {
    if (deletePanel) deletePanel->Open(fullName);
}

}  // namespace footstation
