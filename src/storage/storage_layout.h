#pragma once
// Where recordings live:
//
//   item                       path
//   data root                  the data-root setting when set; else Windows: the assets folder;
//                              Android and every other platform: the persistent data folder
//   video folder               data root/video
//   data folder                data root/yalidian
//   video file of a recording  data root/video/<base name>
//   data file of a recording   data root/yalidian/<base name>.txt
//
// A recording is identified by the bare file name of its video (its base name, e.g.
// recording_2024_03_07_10_11_12_123.mp4); its data file keeps both extensions
// (recording_2024_03_07_10_11_12_123.mp4.txt). The data root is worked out anew at each use, so
// a changed setting takes effect at once. All of it may be called from any thread.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/folders.h"

namespace footstation {

class StorageLayout {
public:
    static constexpr std::string_view kVideoFolderName = "video";
    static constexpr std::string_view kDataFolderName = "yalidian";
    static constexpr std::string_view kDataFileExtension = ".txt";

    // The platform's folders; by default DefaultPlatformFolders(). The host sets them at start-up.
    static void SetPlatformFolders(PlatformFolders folders);
    static PlatformFolders Folders();

    // The data-root setting: a folder that replaces the platform's data root; empty (the
    // default) for the platform's.
    static void SetDataRootSetting(std::filesystem::path root);
    static std::filesystem::path DataRootSetting();

    // Empty when there is none (an Android host that has not said where its files go).
    static std::filesystem::path DataRoot();
    // The data root the platform's folders give, whatever the setting.
    static std::filesystem::path PlatformDataRoot();
    static std::filesystem::path PersistentDataFolder();
    static std::filesystem::path VideoFolder();
    static std::filesystem::path DataFolder();
    // data folder/<base name>.txt; empty without a data root.
    static std::filesystem::path DataFilePath(std::string_view baseName);
    // data root/video/<base name>; empty without a data root.
    static std::filesystem::path VideoFilePath(std::string_view baseName);

    // Counts changes of the folders or the setting (so that cached paths can notice).
    static std::uint64_t Generation();
};

// Sets the data-root setting for a scope and puts the previous one back (tools and tests).
class ScopedDataRoot {
public:
    explicit ScopedDataRoot(std::filesystem::path root) : previous_(StorageLayout::DataRootSetting()) {
        StorageLayout::SetDataRootSetting(std::move(root));
    }
    ~ScopedDataRoot() { StorageLayout::SetDataRootSetting(previous_); }
    ScopedDataRoot(const ScopedDataRoot&) = delete;
    ScopedDataRoot& operator=(const ScopedDataRoot&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace footstation
