/*
 * Lists a folder's entries, tells an animated-JPG folder from any other, and deletes entries.
 * ListFolder keeps two forms of each entry: a text path for comparing and for messages, and the
 * path that DeleteEntry hands to the file system. DeletionErrors gathers the messages of failed
 * deletions.
 */
#include "recordings/recording_folders.h"

#include <system_error>

#include "core/log.h"
#include "storage/storage_layout.h"

namespace footstation {

char PathSeparator(PlatformKind platform) { return platform == PlatformKind::Windows ? '\\' : '/'; }

bool ListFolder(const std::string& directory, char separator, std::vector<FolderEntry>& entries, std::string& error) {
    std::error_code ec;
    std::filesystem::directory_iterator it(PathFromUtf8(directory), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        // A separate code, so an entry whose type cannot be read is listed as a file instead of
        // ending the loop.
        std::error_code typeError;
        const bool folder = it->is_directory(typeError);
        std::string name = PathToUtf8(it->path().filename());
        std::string path = directory;
        path += separator;
        path += name;
        entries.push_back({std::move(path), std::move(name), it->path(), folder});
    }
    if (!ec) return true;
    error = "cannot list the folder " + directory + ": " + ec.message();
    return false;
}

bool IsAnimatedJpgFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) return false;
        const std::string name = PathToUtf8(it->path().filename());
        if (name.ends_with(".meta")) continue;
        // "12.jpg" leaves "12" and passes; ".jpg" and names under four characters leave an empty
        // stem and fail.
        const std::string_view stem = std::string_view(name).substr(0, name.size() >= 4 ? name.size() - 4 : 0);
        if (!name.ends_with(".jpg") || stem.empty() || stem.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
    }
    // An empty folder passes; one that could not be read to its end does not.
    return !ec;
}

std::string DataRootText() {
    const std::filesystem::path root = StorageLayout::DataRoot();
    return root.empty() ? std::string() : PathToUtf8(root);
}

// An entry that is already gone sets no error, so it counts as deleted.
bool DeleteEntry(const FolderEntry& entry, std::string& error) {
    std::error_code ec;
    if (entry.folder)
        std::filesystem::remove_all(entry.file, ec);
    else
        std::filesystem::remove(entry.file, ec);
    if (!ec) return true;
    error = "cannot delete " + entry.path + ": " + ec.message();
    return false;
}

void DeletionErrors::Add(const std::string& error) {
    Log::Error(error);
    if (!text.empty()) text += "\n";
    text += error;
}

}  // namespace footstation
