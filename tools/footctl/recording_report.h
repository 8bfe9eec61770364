#pragma once
// What footctl inspect says about one recording. MakeRecordingReport() gathers the figures from a
// data file as read; the two printers show them as text or as one JSON object. A new figure is a
// field here, a line in each printer and a member in the JSON.

#include <cstddef>
#include <optional>
#include <string>

#include "storage/data_file.h"

namespace footctl {

struct FootReport {
    bool hasList = false;              // false: the data file's list was null
    std::size_t samples = 0;
    std::optional<double> meanLoad;    // mean of the samples' sum, total units; none without samples
};

struct RecordingReport {
    std::string file;                  // as given (UTF-8)
    FootReport left, right;
    std::optional<std::size_t> lastIndex;  // index of the last left-foot sample (the review's last index)
    // The left/right split of the mean loads as the live screen shows a split: whole percent,
    // halves to even; none when a foot's mean load is below 5 total units.
    std::optional<int> splitLeft, splitRight;
    // Each foot's opening angle as the review shows it ("F1" + "°"); none when the review cannot
    // compute it (then openingError says why).
    std::optional<std::string> openingLeft, openingRight;
    std::string openingError;
};

RecordingReport MakeRecordingReport(const std::string& file, const footstation::RecordingRead& read);

std::string ReportText(const RecordingReport& report);
// One JSON object on one line (no line terminator):
//   {"file":…,"samples":{"left":n|null,"right":n|null},"lastIndex":n|null,
//    "meanLoad":{"left":x|null,"right":x|null},"split":{"left":n,"right":n}|null,
//    "opening":{"left":"2.9°","right":"-11.3°"}|null}
std::string ReportJson(const RecordingReport& report);

// JSON text helpers for reports.
std::string JsonString(const std::string& text);
std::string JsonNumber(double value);  // shortest round-trip digits; null when not finite

}  // namespace footctl
