#pragma once
// The URL opener on Qt: a local path (or a "file://" address) goes to the desktop's handler of that
// kind of file through QDesktopServices, a folder to the file manager.

#include "platform/url_opener.h"

namespace fsqt {

class QtUrlOpener final : public footstation::UrlOpener {
public:
    bool OpenURL(const std::string& pathOrUrl) override;
};

}  // namespace fsqt
