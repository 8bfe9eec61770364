#include "storage/video_list_panel.h"

namespace fs {

void VideoListPanel::Refresh() {}

}  // namespace fs
