/*
 * Keeps one process-wide record of the platform's folders, the data-root setting and a change
 * counter, and builds each recording path from it on request. The root is settled under the lock;
 * the folder and file functions then append names to their own copy, unlocked. An empty root
 * travels through as an empty path, which a caller must test for before using the result.
 */
#include "storage/storage_layout.h"

#include <mutex>
#include <optional>

namespace footstation {

namespace {

struct State {
    std::mutex mutex;
    std::optional<PlatformFolders> folders;  // found on first use unless the host set them
    std::filesystem::path setting;
    std::uint64_t generation = 0;
};

State& Shared() {
    static State state;
    return state;
}

// The caller already holds the mutex. DataRoot comes here instead of calling Folders, which would
// lock the same non-recursive mutex again.
PlatformFolders FoldersLocked(State& s) {
    if (!s.folders) s.folders = DefaultPlatformFolders();
    return *s.folders;
}

std::filesystem::path Join(const std::filesystem::path& root, std::string_view name) {
    // An empty root joined with "video" would give the relative path "video", which resolves
    // against the working directory.
    if (root.empty()) return {};
    return root / PathFromUtf8(name);
}

}  // namespace

void StorageLayout::SetPlatformFolders(PlatformFolders folders) {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    s.folders = std::move(folders);
    // Counts every call, even one that sets the same folders; the default lookup on first use is
    // not counted.
    ++s.generation;
}

PlatformFolders StorageLayout::Folders() {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    return FoldersLocked(s);
}

void StorageLayout::SetDataRootSetting(std::filesystem::path root) {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    s.setting = std::move(root);
    ++s.generation;
}

std::filesystem::path StorageLayout::DataRootSetting() {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    return s.setting;
}

std::filesystem::path StorageLayout::DataRoot() {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    // A setting wins without the platform's folders being looked up.
    if (!s.setting.empty()) return s.setting;
    const PlatformFolders folders = FoldersLocked(s);
    return CurrentPlatform() == PlatformKind::Windows ? folders.assetsFolder : folders.persistentDataFolder;
}

std::filesystem::path StorageLayout::PlatformDataRoot() {
    const PlatformFolders folders = Folders();
    return CurrentPlatform() == PlatformKind::Windows ? folders.assetsFolder : folders.persistentDataFolder;
}

std::filesystem::path StorageLayout::PersistentDataFolder() { return Folders().persistentDataFolder; }

std::filesystem::path StorageLayout::VideoFolder() { return Join(DataRoot(), kVideoFolderName); }

std::filesystem::path StorageLayout::DataFolder() { return Join(DataRoot(), kDataFolderName); }

std::filesystem::path StorageLayout::DataFilePath(std::string_view baseName) {
    const std::filesystem::path folder = DataFolder();
    if (folder.empty()) return {};
    std::string name(baseName);
    name += kDataFileExtension;
    return folder / PathFromUtf8(name);
}

std::filesystem::path StorageLayout::VideoFilePath(std::string_view baseName) {
    const std::filesystem::path folder = VideoFolder();
    if (folder.empty()) return {};
    return folder / PathFromUtf8(baseName);
}

std::uint64_t StorageLayout::Generation() {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    return s.generation;
}

}  // namespace footstation
