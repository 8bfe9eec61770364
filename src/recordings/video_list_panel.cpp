#include "recordings/video_list_panel.h"

#include <algorithm>

#include "core/log.h"
#include "measure/weighing_scale_capture_ui.h"
#include "recordings/my_capture.h"
#include "recordings/recording_folders.h"
#include "storage/storage_layout.h"

namespace footstation {

void VideoListPanel::OnDisable() { RemoveRows(); }

void VideoListPanel::RemoveRows() {
    if (grid) grid->DestroyChildren();
    items_.clear();
    fullNameList.clear();
}

void VideoListPanel::Refresh() {
    RemoveRows();
    const std::string root = DataRootText();
    GetDirectoryFile(root.empty() ? std::string() : root + "/" + std::string(StorageLayout::kVideoFolderName));
    items_.reserve(fullNameList.size());
    for (std::size_t i = 0; i < fullNameList.size(); ++i) {
        auto row = std::make_unique<VideoListItem>();
        if (item && grid) {
            std::unique_ptr<ScreenRow> clone = item->Clone();
            clone->SetVisible(true);
            ScreenRow& shown = grid->AddChild(std::move(clone));
            shown.SetLocalScale({1.0f, 1.0f, 1.0f});
            row->flieName = shown.FindText(kFileNameText);
            row->Name = shown.FindText(kNumberText);
        }
        row->deletePanel = itemDeletePanel;
        row->Init(fullNameList[i], this, static_cast<int>(i + 1));
        items_.push_back(std::move(row));
    }
}

void VideoListPanel::GetDirectoryFile(const std::string& path) {
    if (path.empty()) return;
    std::vector<FolderEntry> entries;
    std::string error;
    // A folder that does not exist lists nothing; one that fails half-way lists what it gave.
    std::error_code ec;
    if (!ListFolder(path, '/', entries, error) && std::filesystem::is_directory(PathFromUtf8(path), ec)) Log::Error(error);
    const std::size_t first = fullNameList.size();
    for (FolderEntry& e : entries) {
        if (e.name.ends_with(".meta")) continue;
        if (e.folder && !IsAnimatedJpgFolder(e.file)) continue;
        fullNameList.push_back(std::move(e.name));
    }
    // In name order: the names carry the time, so this is the order they were made in (and the
    // order Windows lists a folder in), whatever the file system's own order.
    std::sort(fullNameList.begin() + static_cast<std::ptrdiff_t>(first), fullNameList.end());
}

std::string VideoListPanel::RunningRecording() const {
    // The video is named (and its file made) before its first picture starts the data capture.
    if (videoCapture && videoCapture->session &&
        (videoCapture->state == MyCaptureState::Starting || videoCapture->state == MyCaptureState::Recording))
        return videoCapture->session->baseName;
    const ::footstation::WeighingScaleCaptureUI* ui = WeighingScaleCaptureUI;
    if (!ui) return {};
    const bool running = ui->isJilu || ui->recorderState == RecorderState::Capturing || ui->recorderState == RecorderState::Saving;
    return running ? ui->captureBaseName : std::string();
}

void VideoListPanel::OnOpenFile(const std::string& path) {
    const std::filesystem::path video = StorageLayout::VideoFilePath(path);
    std::error_code ec;
    if (!video.empty() && std::filesystem::is_directory(video, ec)) {
        // An animated-JPG recording: its images are shown by the system's viewer.
        if (urlOpener && !urlOpener->OpenURL(PathToUtf8(video))) Log::Error("cannot open " + PathToUtf8(video));
        return;
    }
    if (jiaoPanel) jiaoPanel->SetVisible(true);
    if (onOpenRecording) onOpenRecording(path);
    if (WeighingScaleCaptureUI) WeighingScaleCaptureUI->HideLine();
}

}  // namespace footstation
