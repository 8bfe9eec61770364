#pragma once
// The platform's URL opener: hands a path or URL to whatever the system opens it with (a file
// manager for a folder, an image viewer for an image). The headless form records what it was
// asked to open and opens nothing.

#include <string>
#include <vector>

namespace footstation {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Asks the system to open `pathOrUrl` (UTF-8). False when the system refused at once.
    virtual bool OpenURL(const std::string& pathOrUrl) = 0;
};

class HeadlessUrlOpener : public UrlOpener {
public:
    bool OpenURL(const std::string& pathOrUrl) override {
        opened.push_back(pathOrUrl);
        return true;
    }
    std::vector<std::string> opened;  // every argument, oldest first
};

}  // namespace footstation
