#pragma once
// One test's own storage: a data root, an assets folder and a persistent data folder in a
// temporary folder, and a wall clock that names recordings deterministically. The previous
// folders, setting, clock and current base name come back afterwards.

#include <filesystem>
#include <string>

#include "core/wall_clock.h"
#include "storage/storage_layout.h"
#include "recordings/utility.h"
#include "support/test_support.h"

namespace fs::test {

class StorageScope {
public:
    // 7 March 2024, 10:11:12.123 local time.
    static constexpr LocalDateTime kStart{2024, 3, 7, 10, 11, 12, 123};

    StorageScope()
        : clock(kStart),
          previousFolders_(StorageLayout::Folders()),
          previousSetting_(StorageLayout::DataRootSetting()),
          previousName_(Utility::flieName) {
        StorageLayout::SetPlatformFolders({dir.path() / "assets", dir.path() / "persistent"});
        StorageLayout::SetDataRootSetting(dir.path() / "root");
        std::filesystem::create_directories(StorageLayout::DataFolder());
        std::filesystem::create_directories(StorageLayout::VideoFolder());
        Utility::SetWallClock(&clock);
        Utility::flieName.clear();
    }
    ~StorageScope() {
        Utility::flieName = previousName_;
        Utility::SetWallClock(nullptr);
        StorageLayout::SetDataRootSetting(previousSetting_);
        StorageLayout::SetPlatformFolders(previousFolders_);
    }
    StorageScope(const StorageScope&) = delete;
    StorageScope& operator=(const StorageScope&) = delete;

    std::filesystem::path Root() const { return dir.path() / "root"; }
    std::filesystem::path Persistent() const { return dir.path() / "persistent"; }

    TempDir dir;
    ManualWallClock clock;

private:
    PlatformFolders previousFolders_;
    std::filesystem::path previousSetting_;
    std::string previousName_;
};

}  // namespace fs::test
