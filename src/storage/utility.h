#pragma once
// The recording path helper: names a recording when a media writer is created, and keeps the
// current base name for the data file.
//
//   base name = "recording_" + local time as yyyy_MM_dd_HH_mm_ss_fff + the writer's extension
//   e.g. recording_2024_03_07_10_11_12_123.mp4 (video), recording_2024_03_07_10_11_12_123
//   (animated JPG, no extension)
//
// Used on the frame loop only.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/wall_clock.h"

namespace fs {

class Utility {
public:
    // The current base name: what the last GetPath made; empty before the first call.
    static inline std::string flieName;

    // Makes a new base name from the local time and `extension` (may be empty), keeps it in
    // flieName and returns the full path of the new output file: the video folder, "/", the
    // name. Without a data root it returns the bare name. The folder is not created here.
    static std::string GetPath(std::string_view extension);

    // "recording_" + `time` as yyyy_MM_dd_HH_mm_ss_fff + `extension`.
    static std::string BaseName(const LocalDateTime& time, std::string_view extension);

    // The clock that names recordings; null (the default) for the system's local time.
    static void SetWallClock(const WallClock* clock);
    static LocalDateTime Now();

private:
    // The folder writers write into, with a trailing "/": worked out at the first GetPath and
    // kept, unless the storage layout changes.
    static inline std::string directory;
    static inline std::uint64_t directoryGeneration = 0;
    static inline bool directorySet = false;
    static inline const WallClock* clock = nullptr;
};

}  // namespace fs
