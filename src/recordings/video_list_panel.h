#pragma once
// The recordings list: one row per recording in the video folder (data root/video), numbered
// from 1 in name order (which is the order they were made in). A recording is a video file there
// (side files ending in ".meta" are not listed) or an animated-JPG folder there (one row, by the
// folder's name; other folders are not recordings and are passed over).
//
// Opening a row shows the review panel, announces the recording to be opened (onOpenRecording:
// the scene links it to the review) and hides the live line; an animated-JPG folder is handed to the platform's URL opener instead. The list is
// filled by Refresh only (after start-up, after each recording, after a deletion); disabling the
// component empties it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/component.h"
#include "platform/scene_object.h"
#include "platform/screen_rows.h"
#include "platform/url_opener.h"
#include "recordings/video_list_item.h"

namespace footstation {

class DeletePanel;
class MyCapture;
class WeighingScaleCaptureUI;

class VideoListPanel : public Component {
public:
    // Names of the row template's two texts (VideoListItem.flieName and .Name).
    static constexpr std::string_view kFileNameText = "flieName";
    static constexpr std::string_view kNumberText = "Name";

    VideoListPanel() { name = "VideoListPanel"; }

    std::vector<std::string> fullNameList;    // bare names listed, in row order
    // Scene links.
    ScreenRowTemplate* item = nullptr;        // row template (outside grid), cloned once per row
    DeletePanel* itemDeletePanel = nullptr;   // the template row's delete dialog, linked to every row
    ScreenRowContainer* grid = nullptr;       // parent of the rows, in list order
    // Called with the bare name of the recording to open (the review opens it); may be empty.
    std::function<void(const std::string& name)> onOpenRecording;
    SceneObject* jiaoPanel = nullptr;         // the review panel, shown when a recording is opened
    ::footstation::WeighingScaleCaptureUI* WeighingScaleCaptureUI = nullptr;  // whose line is hidden then
    UrlOpener* urlOpener = nullptr;           // opens animated-JPG folders
    const MyCapture* videoCapture = nullptr;  // the video capture: its recording is in use from its start

    void OnDisable() override;

    // Rebuilds all rows from the video folder.
    void Refresh();
    // Appends the recordings directly in the folder `path` (UTF-8) to fullNameList; nothing when
    // the folder does not exist.
    void GetDirectoryFile(const std::string& path);
    // Opens the recording `path` (a bare name in the video folder).
    void OnOpenFile(const std::string& path);
    // The base name of the recording being made now: from the video capture's start to its data
    // file written (its video, journal and data file are in use and no deletion touches them);
    // empty when none.
    std::string RunningRecording() const;

    // The rows' components, in row order (a host reaches a row's controls through them).
    const std::vector<std::unique_ptr<VideoListItem>>& Items() const { return items_; }

private:
    void RemoveRows();

    std::vector<std::unique_ptr<VideoListItem>> items_;
};

}  // namespace footstation
