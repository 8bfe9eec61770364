#pragma once
// The recording path helper: names a recording when a media writer is made for it.
//
//   base name = "recording_" + local time as yyyy_MM_dd_HH_mm_ss_fff + the writer's extension
//   e.g. recording_2024_03_07_10_11_12_123.mp4 (video), recording_2024_03_07_10_11_12_123
//   (animated JPG, no extension)
//
// The name is kept in the recording's session (core/recording_session.h), which the data file
// of the same recording takes it from. Used on the frame loop only.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/recording_session.h"

namespace footstation {

class Utility {
public:
    // Makes a new base name in `session` from its local time and `extension` (may be empty) and
    // returns the full path of the new output file: the video folder, "/", the name. Without a
    // data root it returns the bare name. The folder is not created here.
    static std::string GetPath(RecordingSession& session, std::string_view extension);

private:
    // The folder writers write into, with a trailing "/": worked out at the first GetPath and
    // kept, unless the storage layout changes.
    static inline std::string directory;
    static inline std::uint64_t directoryGeneration = 0;
    static inline bool directorySet = false;
};

}  // namespace footstation
