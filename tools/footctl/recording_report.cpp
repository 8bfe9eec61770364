/*
 * Condenses a recording that has been read into a small report: sample counts, mean loads, the
 * left/right load split and the opening angles. MakeRecordingReport() does all the computing, and
 * ReportText() and ReportJson() only format its result, so both show the same figures. What can't
 * be computed stays an empty optional, which the text shows as words or "-" and the JSON as null.
 */
#include "footctl/recording_report.h"

#include "core/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/number_format.h"
#include "footctl/review_report.h"
#include "measure/load_split.h"

namespace footctl {

namespace {

// Keeps a missing list apart from an empty one: missing prints as "no list" or null, empty as 0
// samples. Both have no mean, which also avoids dividing by zero. Sums of 10, 20 and 30 give a
// mean of 20.
FootReport MakeFootReport(const std::optional<std::vector<footstation::WeighingScaleCapture>>& list) {
    FootReport foot;
    if (!list) return foot;
    foot.hasList = true;
    foot.samples = list->size();
    if (!list->empty()) {
        double total = 0.0;
        for (const footstation::WeighingScaleCapture& s : *list) total += s.sum;
        foot.meanLoad = total / static_cast<double>(list->size());
    }
    return foot;
}

std::string SamplesText(const FootReport& foot) { return foot.hasList ? std::to_string(foot.samples) : "no list"; }

std::string MeanText(const FootReport& foot) { return foot.meanLoad ? footstation::FormatF2(*foot.meanLoad) : "-"; }

std::string SizeJson(const FootReport& foot) { return foot.hasList ? std::to_string(foot.samples) : "null"; }

std::string MeanJson(const FootReport& foot) { return foot.meanLoad ? JsonNumber(*foot.meanLoad) : "null"; }

}  // namespace

RecordingReport MakeRecordingReport(const std::string& file, const footstation::RecordingRead& read) {
    RecordingReport report;
    report.file = file;
    report.left = MakeFootReport(read.zuoList);
    report.right = MakeFootReport(read.youList);
    // Taken from the left list alone. The test keeps an empty list from wrapping the unsigned 0 -
    // 1 to a huge index.
    if (report.left.samples > 0) report.lastIndex = report.left.samples - 1;
    if (report.left.meanLoad && report.right.meanLoad) {
        const footstation::LoadSplit split =
            footstation::ComputeLoadSplit(static_cast<float>(*report.left.meanLoad), static_cast<float>(*report.right.meanLoad));
        // Loads too large for a float give an infinite or undefined split: shown as "-", never
        // converted to an integer.
        if (split.shown && std::isfinite(split.left) && std::isfinite(split.right)) {
            // The cast drops any fraction. Both halves are set together, and the formatters rely
            // on it: they test splitLeft and then read splitRight as well.
            report.splitLeft = static_cast<int>(split.left);
            report.splitRight = static_cast<int>(split.right);
        }
    }
    // An empty error means both angles are there, so the report holds either the two angles or the
    // reason they are absent.
    const ReviewOpening opening = ReviewOpeningAngles(read);
    if (opening.error.empty()) {
        report.openingLeft = opening.left;
        report.openingRight = opening.right;
    } else {
        report.openingError = opening.error;
    }
    return report;
}

// Each optional is tested before it is read; the opening line gives the stored reason when there
// are no angles.
std::string ReportText(const RecordingReport& r) {
    std::string text = r.file + "\n";
    text += "  samples     left " + SamplesText(r.left) + ", right " + SamplesText(r.right) + "\n";
    text += "  last index  " + (r.lastIndex ? std::to_string(*r.lastIndex) : std::string("none")) + "\n";
    text += "  mean load   left " + MeanText(r.left) + ", right " + MeanText(r.right) + " (total units)\n";
    text += "  split       " +
            (r.splitLeft ? footstation::FormatPercent(*r.splitLeft) + " / " + footstation::FormatPercent(*r.splitRight)
                         : std::string("- (a foot carries less than 5)")) +
            "\n";
    text += "  opening     " +
            (r.openingLeft ? "left " + *r.openingLeft + ", right " + *r.openingRight : "- (" + r.openingError + ")") + "\n";
    return text;
}

// Every key is written whatever is absent, with null in place of the value, so a reader can count
// on the same set of keys. The reason for absent opening angles appears only in the text form.
std::string ReportJson(const RecordingReport& r) {
    std::string json = "{\"file\":" + JsonString(r.file);
    json += ",\"samples\":{\"left\":" + SizeJson(r.left) + ",\"right\":" + SizeJson(r.right) + "}";
    json += ",\"lastIndex\":" + (r.lastIndex ? std::to_string(*r.lastIndex) : std::string("null"));
    json += ",\"meanLoad\":{\"left\":" + MeanJson(r.left) + ",\"right\":" + MeanJson(r.right) + "}";
    json += ",\"split\":";
    json += r.splitLeft ? "{\"left\":" + std::to_string(*r.splitLeft) + ",\"right\":" + std::to_string(*r.splitRight) + "}"
                        : std::string("null");
    json += ",\"opening\":";
    json += r.openingLeft ? "{\"left\":" + JsonString(*r.openingLeft) + ",\"right\":" + JsonString(*r.openingRight) + "}"
                          : std::string("null");
    json += "}";
    return json;
}

// These two forward to the station's own JSON writers, so the measures' JSON and this report
// format strings and numbers alike.
std::string JsonString(const std::string& text) { return footstation::JsonString(text); }

std::string JsonNumber(double value) { return footstation::JsonNumber(value); }

}  // namespace footctl
