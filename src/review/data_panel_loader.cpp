// The review's recording loader: fetches a recording's data file, charts it, and computes the
// opening angles and the tooltip scales.

#include <cmath>
#include <stdexcept>

#include "core/log.h"
#include "core/number_format.h"
#include "recordings/trial_keeper.h"
#include "review/data_panel.h"
#include "review/trial_csv.h"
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

// JSON white space and an optional byte-order mark, then nothing or the value null: a text that
// holds no recording at all.
bool HoldsNoObject(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return true;
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1) == "null";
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
    AsyncResult<FetchedText> fetch;
    if (fetcher)
        fetch = fetcher->FetchText(StorageLayout::DataFilePath(path));
    else
        fetch.Complete({{}, "no file fetcher to read the data file of " + path});
    const FetchedText fetched = co_await Await(fetch);
    if (load != loadsStarted_) co_return;
    if (!fetched.error.empty()) {
        Log::Error(fetched.error);
        EndLoad(load, fetched.error);
        co_return;
    }
    {
        // The side file, checked against the trial's copy in the catalogue.
        const CsvTrial trial = CsvTrialOf(StorageLayout::DataFilePath(path));
        recordingCalibration = trial.calibration;
        recordingCalibrationNote = trial.calibrationNote;
    }
    try {
        TakeRecordingText(fetched.text);
    } catch (const std::exception& e) {
        // The routine still fails as before (its error in the log); the outcome says why.
        EndLoad(load, e.what());
        throw;
    }
    EndLoad(load, pressure1 ? std::string() : std::string(kHoldsNoRecording));
    if (!pressure1) co_return;
    const std::uint64_t taken = recordingGeneration_;
    co_await WaitSeconds(1.0);
    if (taken == recordingGeneration_) TakeChartScaleY();
}

void DataPanel::EndLoad(std::uint64_t load, std::string error) { lastLoad_ = {load, std::move(error)}; }

void DataPanel::TakeRecordingText(std::string_view text) {
    if (HoldsNoObject(text)) {
        pressure1.reset();
        ++recordingGeneration_;
        if (_mediaPlayer) _mediaPlayer->Pause();
        Log::Error(std::string(kHoldsNoRecording));
        return;
    }
    TakeRecording(ReadDataFileText(text));
}

void DataPanel::TakeRecording(RecordingRead recording) {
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
    if (xax) xax->ClearLabels();

    glm::vec2 zuoMin{}, zuoMax{}, youMin{}, youMax{};
    for (std::size_t i = 0; i < N; ++i) {
        if (zuojiaoSerie) zuojiaoSerie->AddData(static_cast<double>(i), L[i].sum * kL);
        if (xax) xax->AddLabel(std::to_string(i + 1));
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
