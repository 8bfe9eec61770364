#pragma once
// What the review screen shows of a recording, worked out by the review itself (a headless review
// scene in the application's layout): the two opening angles, and the metrics at one sample.

#include <optional>
#include <string>

#include "storage/data_file.h"

namespace footctl {

struct ReviewOpening {
    // As the review shows them ("F1" + "°"); empty when the review cannot compute them (no
    // left-foot samples, or fewer right-foot samples than left).
    std::string left, right;
    std::string error;  // why not, when empty
};

struct ReviewSample {
    int index = 0;
    std::string lastIndex;                    // as the review's timer shows it
    std::string loads[3];                     // left, right, both: whole numbers
    std::string percents[3];                  // of the first sample's combined load
    float shares[2] = {0, 0};                 // left, right share of the combined load
    std::string shareTexts[2];                // whole percent, truncated, with "%"
    std::string tooltips[3];                  // two decimals
    float centreShare = 0;                    // where the combined centre lies, 0 left … 1 right
    std::string pressureLine;                 // angle of the left-to-right line, "F1" + "°"
    std::string stanceWidth;                  // "F1" + "cm"
    ReviewOpening opening;
};

ReviewOpening ReviewOpeningAngles(const footstation::RecordingRead& recording);

// The review's metrics at sample `index`; none (with `error` set) when the recording has no such
// sample on both feet.
std::optional<ReviewSample> ReviewSampleAt(const footstation::RecordingRead& recording, long long index, std::string& error);

std::string ReviewSampleText(const std::string& file, const ReviewSample& sample);
// One JSON object on one line (no line terminator):
//   {"file":…,"index":n,"lastIndex":"…","loads":{"left":"…","right":"…","both":"…"},
//    "percents":{…},"shares":{"left":x,"right":x},"shareTexts":{"left":"…","right":"…"},
//    "tooltips":{…},"centreShare":x,"pressureLine":"…","stanceWidth":"…",
//    "opening":{"left":"…","right":"…"}}
std::string ReviewSampleJson(const std::string& file, const ReviewSample& sample);

}  // namespace footctl
