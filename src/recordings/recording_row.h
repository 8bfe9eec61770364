#pragma once
// What one line of the recordings list says about a recording, from its name and its files: when
// it was made (from the base name, recording_yyyy_MM_dd_HH_mm_ss_fff…), how long it is (from its
// data file: 50 samples a second) and its kind (a video, or 3D images: an animated-JPG folder).

#include <optional>
#include <string>
#include <string_view>

namespace footstation {

// "2024-03-07 10:11:12" for recording_2024_03_07_10_11_12_123.mp4; empty for a name of another form.
std::string RecordingTimeText(std::string_view baseName);

// "video" for a video file, "3D images" for an animated-JPG folder.
std::string RecordingKindText(bool animatedJpgFolder);

// The samples per foot of the data file data folder/<base name>.txt, counted without parsing it
// (one object per sample); none when there is no such regular file.
std::optional<std::size_t> DataFileSampleCount(std::string_view baseName);

// "0:42" or "1:02:05" for a number of samples at 50 a second.
std::string DurationText(std::size_t samples);

}  // namespace footstation
