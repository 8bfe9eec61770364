#pragma once
// One test's own storage: a data root, an assets folder and a persistent data folder in a
// temporary folder, and a wall clock that names recordings deterministically (set it as the
// recording session's clock). The previous folders and setting come back afterwards.

#include <filesystem>

#include "core/wall_clock.h"
#include "storage/storage_layout.h"
#include "support/test_support.h"

namespace footstation::test {

class StorageScope {
public:
    // 7 March 2024, 10:11:12.123 local time.
    static constexpr LocalDateTime kStart{2024, 3, 7, 10, 11, 12, 123};

    StorageScope()
        : clock(kStart),
          previousFolders_(StorageLayout::Folders()),
          previousSetting_(StorageLayout::DataRootSetting()) {
        StorageLayout::SetPlatformFolders({dir.path() / "assets", dir.path() / "persistent"});
        StorageLayout::SetDataRootSetting(dir.path() / "root");
        std::filesystem::create_directories(StorageLayout::DataFolder());
        std::filesystem::create_directories(StorageLayout::VideoFolder());
    }
    ~StorageScope() {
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
};

}  // namespace footstation::test
