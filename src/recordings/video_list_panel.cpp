#include "recordings/video_list_panel.h"

#include "core/log.h"
#include "measure/weighing_scale_capture_ui.h"
#include "recordings/recording_folders.h"
#include "storage/storage_layout.h"

namespace fs {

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
    for (FolderEntry& e : entries) {
        if (e.name.ends_with(".meta")) continue;
        if (e.folder && !IsAnimatedJpgFolder(e.file)) continue;
        fullNameList.push_back(std::move(e.name));
    }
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

}  // namespace fs
