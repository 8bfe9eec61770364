/*
 * Puts one recording into a headless review scene, lets that scene's own panel work out the
 * figures, and copies what it shows into plain structs. Both entry points go through LoadedReview,
 * which runs one frame, loads the recording and keeps a load failure as text instead of letting it
 * escape. The scene lives only as long as the call that built it. The text and JSON writers at the
 * end work from the copied struct alone and need no scene.
 */
#include "footctl/review_report.h"

#include <charconv>
#include <cmath>
#include <exception>

#include "core/frame_loop.h"
#include "footctl/recording_report.h"
#include "view/headless_review_scene.h"

namespace footctl {
namespace {

// The review in the application's layout, with the recording loaded as the loader loads it.
struct LoadedReview {
    // The body runs once driver and scene are both built. When TakeRecording() throws,
    // TakeChartScaleY() is skipped and the message stays in error, so construction still succeeds
    // and the caller decides what the failure means. Exceptions not derived from std::exception
    // pass through.
    explicit LoadedReview(const footstation::RecordingRead& recording) {
        driver.RunFrames(1);  // start-up
        try {
            scene.panel.TakeRecording(recording);
            scene.panel.TakeChartScaleY();
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    // Must stay declared before scene: members are built in declaration order, and scene's
    // initialiser uses driver.loop. Destruction runs the other way, so the loop outlives the
    // scene.
    footstation::TestFrameDriver driver;
    footstation::HeadlessReviewScene scene{driver.loop};
    std::string error;

    // After a load failure both angles are empty and error holds the reason; otherwise error is
    // empty. Callers tell the two cases apart by error, not by the angles.
    ReviewOpening Opening() const {
        if (!error.empty()) return {{}, {}, error};
        return {scene.zuokaifangText.GetText(), scene.youkaifangText.GetText(), {}};
    }
};

// Uses the float overload of to_chars, which gives the shortest digits that read back as the same
// float: 0.1f becomes 0.1, where widening to double first would give 0.10000000149011612. 32
// characters hold any such result, so the error code is not looked at. JSON has no NaN or
// infinity, hence null; the text report prints the same word.
std::string FloatJson(float value) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}

// The order is fixed as left, right, both. Taking a reference to an array of exactly three makes
// an array of another size fail to compile.
std::string Triple(const std::string (&v)[3]) {
    return "{\"left\":" + JsonString(v[0]) + ",\"right\":" + JsonString(v[1]) + ",\"both\":" + JsonString(v[2]) + "}";
}

}  // namespace

ReviewOpening ReviewOpeningAngles(const footstation::RecordingRead& recording) { return LoadedReview(recording).Opening(); }

// The index is checked before the scene is built, so a wrong one costs no loading. A null list
// counts as no samples, and the shorter foot sets the range: with 120 left and 118 right samples,
// 117 is the last index accepted.
std::optional<ReviewSample> ReviewSampleAt(const footstation::RecordingRead& recording, long long index, std::string& error) {
    const std::size_t zuo = recording.zuoList ? recording.zuoList->size() : 0;
    const std::size_t you = recording.youList ? recording.youList->size() : 0;
    const std::size_t samples = zuo < you ? zuo : you;
    if (index < 0 || static_cast<unsigned long long>(index) >= samples) {
        // No samples is a case of its own because samples - 1 would wrap around at zero.
        error = samples == 0 ? "the recording has no sample on both feet"
                             : "sample " + std::to_string(index) + " is outside 0 … " + std::to_string(samples - 1);
        return std::nullopt;
    }
    LoadedReview review(recording);
    footstation::DataPanel& panel = review.scene.panel;
    // The index is set before ShowSample() and the texts are read after it, so that they belong to
    // this sample.
    panel.currentConfigIndex = static_cast<std::int32_t>(index);
    // A load failure is not tested before this point. It becomes the error only when ShowSample()
    // returns false; otherwise the sample is reported and the failure travels in r.opening.error.
    if (!panel.ShowSample()) {
        error = review.error.empty() ? "the review shows nothing at sample " + std::to_string(index) : review.error;
        return std::nullopt;
    }
    const footstation::HeadlessReviewScene& s = review.scene;
    ReviewSample r;
    r.index = static_cast<int>(index);
    // Counts the left foot alone, so it can lie above the last index accepted: 120 left and 118
    // right samples give "119". The subtraction cannot wrap, since the range check has ruled out
    // an empty left list.
    r.lastIndex = std::to_string(zuo - 1);
    r.loads[0] = s.zuoData1Text.GetText();
    r.loads[1] = s.youData1Text.GetText();
    r.loads[2] = s.heData1Text.GetText();
    r.percents[0] = s.zuoData2Text.GetText();
    r.percents[1] = s.youData2Text.GetText();
    r.percents[2] = s.heData2Text.GetText();
    // The sliders limit what they show to 0 … 1; the shares themselves are reported.
    r.shares[0] = panel.metrics.m;
    r.shares[1] = panel.metrics.r;
    r.shareTexts[0] = s.zuojiaoSliderText.GetText();
    r.shareTexts[1] = s.youjiaoSliderText.GetText();
    r.tooltips[0] = s.zuoToolTipText.GetText();
    r.tooltips[1] = s.youToolTipText.GetText();
    r.tooltips[2] = s.heToolTipText.GetText();
    r.centreShare = panel.metrics.t;
    r.pressureLine = s.yalixianText.GetText();
    r.stanceWidth = s.zhanweikuanText.GetText();
    r.opening = review.Opening();
    return r;
}

std::string ReviewSampleText(const std::string& file, const ReviewSample& r) {
    std::string t = file + "\n";
    t += "  sample          " + std::to_string(r.index) + "/" + r.lastIndex + "\n";
    t += "  load            left " + r.loads[0] + ", right " + r.loads[1] + ", both " + r.loads[2] + " (total units)\n";
    t += "  of first load   left " + r.percents[0] + ", right " + r.percents[1] + ", both " + r.percents[2] + " (percent)\n";
    t += "  share           left " + FloatJson(r.shares[0]) + " (" + r.shareTexts[0] + "), right " +
         FloatJson(r.shares[1]) + " (" + r.shareTexts[1] + ")\n";
    t += "  tooltips        left " + r.tooltips[0] + ", right " + r.tooltips[1] + ", both " + r.tooltips[2] + "\n";
    t += "  centre share    " + FloatJson(r.centreShare) + " (0 at the left marker, 1 at the right)\n";
    t += "  pressure line   " + r.pressureLine + "\n";
    t += "  stance width    " + r.stanceWidth + "\n";
    // When the angles could not be computed, a dash and the reason take their place on the line.
    t += "  opening angles  " +
         (r.opening.error.empty() ? "left " + r.opening.left + ", right " + r.opening.right : "- (" + r.opening.error + ")") +
         "\n";
    return t;
}

std::string ReviewSampleJson(const std::string& file, const ReviewSample& r) {
    std::string j = "{\"file\":" + JsonString(file);
    j += ",\"index\":" + std::to_string(r.index) + ",\"lastIndex\":" + JsonString(r.lastIndex);
    j += ",\"loads\":" + Triple(r.loads) + ",\"percents\":" + Triple(r.percents);
    j += ",\"shares\":{\"left\":" + FloatJson(r.shares[0]) + ",\"right\":" + FloatJson(r.shares[1]) + "}";
    j += ",\"shareTexts\":{\"left\":" + JsonString(r.shareTexts[0]) + ",\"right\":" + JsonString(r.shareTexts[1]) + "}";
    j += ",\"tooltips\":" + Triple(r.tooltips);
    j += ",\"centreShare\":" + FloatJson(r.centreShare);
    j += ",\"pressureLine\":" + JsonString(r.pressureLine) + ",\"stanceWidth\":" + JsonString(r.stanceWidth);
    // The JSON says only null when there are no angles; the reason appears in the text report
    // alone.
    j += ",\"opening\":" + (r.opening.error.empty()
                                ? "{\"left\":" + JsonString(r.opening.left) + ",\"right\":" + JsonString(r.opening.right) + "}"
                                : std::string("null"));
    return j + "}";
}

}  // namespace footctl
