/*
 * Names a recording after the current time and puts the video folder in front. The folder text is
 * cached and rebuilt when StorageLayout's generation moves on.
 */
#include "storage/utility.h"

#include <cstdio>

#include "storage/storage_layout.h"

namespace fs {

std::string Utility::BaseName(const LocalDateTime& t, std::string_view extension) {
    // A four-digit year gives 33 characters plus the terminator, so 40 is enough.
    char text[40];
    std::snprintf(text, sizeof text, "recording_%04d_%02d_%02d_%02d_%02d_%02d_%03d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.millisecond);
    std::string name(text);
    name += extension;
    return name;
}

// Just the pointer is kept: the clock must outlive its use here.
void Utility::SetWallClock(const WallClock* wallClock) { clock = wallClock; }

LocalDateTime Utility::Now() {
    if (clock) return clock->Now();
    static const SystemWallClock system;
    return system.Now();
}

std::string Utility::GetPath(std::string_view extension) {
    // Read before the folder: if the layout changes in between, the older number is stored and the
    // next call rebuilds the path.
    const std::uint64_t generation = StorageLayout::Generation();
    if (!directorySet || generation != directoryGeneration) {
        const std::filesystem::path folder = StorageLayout::VideoFolder();
        directory = folder.empty() ? std::string() : PathToUtf8(folder, true) + "/";
        directoryGeneration = generation;
        directorySet = true;
    }
    flieName = BaseName(Now(), extension);
    return directory + flieName;
}

}  // namespace fs
