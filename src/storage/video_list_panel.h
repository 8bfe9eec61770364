#pragma once
// The recordings list: one row per recording in the video folder, numbered from 1.

#include "core/component.h"

namespace fs {

class VideoListPanel : public Component {
public:
    // Rebuilds all rows from the video folder.
    void Refresh();
};

}  // namespace fs
