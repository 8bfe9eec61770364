// The review's recording loader: fetches a recording's data file, charts it, and computes the
// opening angles and the tooltip scales.

#include <cmath>
#include <stdexcept>

#include "core/frame_loop.h"
#include "core/log.h"
#include "core/number_format.h"
#include "recordings/trial_keeper.h"
#include "review/data_panel.h"
#include "storage/storage_layout.h"

namespace footstation {
namespace {

constexpr std::string_view kHoldsNoRecording = "the data file holds no recording";

// The ordering of the extreme points: by vertical value alone, a value that is not a number before
// all others.
bool LowerThan(glm::vec2 a, glm::vec2 b) {
    if (std::isnan(a.y)) return !std::isnan(b.y);
    if (std::isnan(b.y)) return false;
    return a.y < b.y;
}

}  // namespace

float VectorAngle(glm::vec2 from, glm::vec2 to) {
    const float d = std::sqrt((from.x * from.x + from.y * from.y) * (to.x * to.x + to.y * to.y));
    float magnitude = 0.0f;
    if (!(d < 1e-15f)) {
        const float c = std::clamp((from.x * to.x + from.y * to.y) / d, -1.0f, 1.0f);
        magnitude = std::acos(c) * 57.29578f;
    }
    return from.x * to.y - from.y * to.x > 0.0f ? -magnitude : magnitude;
}

// A load that a newer Init supersedes before its data arrive drops them, so the newest opening
// decides what is shown whenever its read ends. Once a load has taken its recording it still
// fixes that recording's vertical scale after its wait, unless another recording replaced it in
// between: a newer load that then fails leaves this recording shown with its own scales.
Routine DataPanel::LoadConfig(std::string path) {
    const std::uint64_t load = loadsStarted_;
    if (readingNow_) reading_.Cancel();  // superseded: its worker stops after its piece
    readingNow_ = false;
    if (!reader) {
        const std::string error = "no reader for the data file of " + path;
        Log::Error(error);
        EndLoad(load, error);
        co_return;
    }
    reading_ = reader->Read(StorageLayout::DataFilePath(path));
    readingNow_ = true;
    readingSince_ = Loop() ? Loop()->Time() : 0.0;
    // The read's end is copied out of the hand-off (its recording is shared, not copied).
    const AsyncResult<RecordingFileRead> result = reading_.result;
    const RecordingFileRead read = co_await Await(result);
    if (load != loadsStarted_) co_return;
    readingNow_ = false;
    if (read.stopped || (!read.recording && !read.holdsNone && read.error.empty())) co_return;
    if (!read.error.empty()) {
        Log::Error(read.error);
        EndLoad(load, read.error);
        co_return;
    }
    recordingCalibration = read.calibration;
    recordingCalibrationNote = read.calibrationNote;
    if (read.holdsNone) {
        TakeNoRecording();
        EndLoad(load, std::string(kHoldsNoRecording));
        co_return;
    }
    try {
        TakeRecording(read.recording);
    } catch (const std::exception& e) {
        // The routine still fails as before (its error in the log); the outcome says why.
        EndLoad(load, e.what());
        throw;
    }
    EndLoad(load, {});
    const std::uint64_t taken = recordingGeneration_;
    co_await WaitSeconds(1.0);
    if (taken == recordingGeneration_) TakeChartScaleY();
}

std::string DataPanel::LoadProgressText() const {
    if (!readingNow_ || !Loop() || Loop()->Time() - readingSince_ < progressDelaySeconds) return {};
    const int percent = std::clamp(static_cast<int>(reading_.Progress() * 100.0f), 0, 100);
    return "Reading the recording's data: " + std::to_string(percent) + " %";
}

void DataPanel::TakeNoRecording() {
    pressure1.reset();
    ++recordingGeneration_;
    if (_mediaPlayer) _mediaPlayer->Pause();
    Log::Error(std::string(kHoldsNoRecording));
}

void DataPanel::EndLoad(std::uint64_t load, std::string error) { lastLoad_ = {load, std::move(error)}; }

void DataPanel::TakeRecordingText(std::string_view text) {
    if (HoldsNoRecording(text)) {
        TakeNoRecording();
        return;
    }
    TakeRecording(ReadDataFileText(text));
}

void DataPanel::TakeRecording(RecordingRead recording) {
    TakeRecording(std::make_shared<const RecordingRead>(std::move(recording)));
}

void DataPanel::TakeRecording(std::shared_ptr<const RecordingRead> recording) {
    pressure1 = std::move(recording);
    ++recordingGeneration_;
    if (_mediaPlayer) _mediaPlayer->Pause();

    if (!pressure1->zuoList) throw std::runtime_error("the recording has no left-foot list (it is null)");
    const std::vector<WeighingScaleCapture>& L = *pressure1->zuoList;
    const std::vector<WeighingScaleCapture>* R = pressure1->youList ? &*pressure1->youList : nullptr;
    const std::size_t N = L.size();
    auto right = [&](std::size_t i) -> const WeighingScaleCapture& {
        if (!R) throw std::runtime_error("the recording has no right-foot list (it is null)");
        if (i >= R->size())
            throw std::runtime_error("the recording has " + std::to_string(R->size()) +
                                     " right-foot samples, fewer than its " + std::to_string(N) + " left-foot samples");
        return (*R)[i];
    };

    currentConfigScalMax = static_cast<float>(N) - 1.0f;
    const double kL = LeftKgPerUnit(), kR = RightKgPerUnit();  // 1 in total units
    if (m_Chart) m_Chart->ClearData();
    // The labels are cleared too: else each opening of a review appends another set.
    for (ChartSerie* s : {zuojiaoSerie, youjiaoSerie, shuangjiaoSerie})
        if (s) s->Reserve(N);
    if (xax) {
        xax->ClearLabels();
        xax->AddNumberLabels(N);
    }

    glm::vec2 zuoMin{}, zuoMax{}, youMin{}, youMax{};
    for (std::size_t i = 0; i < N; ++i) {
        if (zuojiaoSerie) zuojiaoSerie->AddData(static_cast<double>(i), L[i].sum * kL);
        const glm::vec2 zuo{L[i].posX, L[i].posY};
        const glm::vec2 you{right(i).posX, right(i).posY};
        if (i == 0) {
            zuoMin = zuoMax = zuo;
            youMin = youMax = you;
            continue;
        }
        if (LowerThan(zuo, zuoMin)) zuoMin = zuo;
        if (LowerThan(zuoMax, zuo)) zuoMax = zuo;
        if (LowerThan(you, youMin)) youMin = you;
        if (LowerThan(youMax, you)) youMax = you;
    }
    if (N == 0) throw std::runtime_error("the recording has no left-foot samples");

    auto place = [](ScreenElement* e, glm::vec2 p) {
        if (e) e->SetAnchoredPosition(p);
    };
    place(tempZuoMinPoint, zuoMin);
    place(tempZuoMaxPoint, zuoMax);
    place(tempYouMinPoint, youMin);
    place(tempYouMaxPoint, youMax);

    // Opening angles: the foot's axis from its lowest to its highest point against the marker's up
    // direction (the markers as placed, so a layout that moves them is taken into account).
    auto opening = [](ScreenElement* minPoint, ScreenElement* maxPoint, glm::vec2 lo, glm::vec2 hi,
                      const ScreenElement* marker) {
        const glm::vec2 a = (maxPoint ? maxPoint->AnchoredPosition() : hi) - (minPoint ? minPoint->AnchoredPosition() : lo);
        const glm::vec3 up = marker ? marker->Up() : glm::vec3(0.0f, 1.0f, 0.0f);
        return -VectorAngle(a, glm::vec2(up.x, up.y) * 10.0f);
    };
    if (zuokaifangText) zuokaifangText->SetText(FormatDegrees(opening(tempZuoMinPoint, tempZuoMaxPoint, zuoMin, zuoMax, zuoPoint)));
    if (youkaifangText) youkaifangText->SetText(FormatDegrees(opening(tempYouMinPoint, tempYouMaxPoint, youMin, youMax, youPoint)));

    if (R && youjiaoSerie)
        for (std::size_t i = 0; i < R->size(); ++i) youjiaoSerie->AddData(static_cast<double>(i), (*R)[i].sum * kR);
    if (shuangjiaoSerie)
        for (std::size_t i = 0; i < N; ++i) shuangjiaoSerie->AddData(static_cast<double>(i), LoadsInKg() ? L[i].sum * kL + (*R)[i].sum * kR
                                                                                : static_cast<double>(L[i].sum + (*R)[i].sum));
    pingjunjiangeToolTipX = ToolTipScaleX(chartPlotWidth, N);
}

void DataPanel::TakeChartScaleY() {
    if (yaxis) pingjunjiangeToolTipY = ToolTipScaleY(chartPlotHeight, yaxis->MaxValue());
}

}  // namespace footstation
