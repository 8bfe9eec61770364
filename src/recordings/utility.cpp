/*
 * Joins the video folder and the name the session gives; the folder's text is shared by all calls
 * and rebuilt when StorageLayout::Generation() differs from the one it was built under.
 */
#include "recordings/utility.h"

#include "storage/storage_layout.h"

namespace footstation {

std::string Utility::GetPath(RecordingSession& session, std::string_view extension) {
    const std::uint64_t generation = StorageLayout::Generation();
    if (!directorySet || generation != directoryGeneration) {
        const std::filesystem::path folder = StorageLayout::VideoFolder();
        directory = folder.empty() ? std::string() : PathToUtf8(folder, true) + "/";
        directoryGeneration = generation;
        directorySet = true;
    }
    return directory + session.Name(extension);
}

}  // namespace footstation
