#include "measure/weighing_scale_capture_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/capture_channels.h"
#include "core/frame_loop.h"
#include "core/log.h"
#include "core/number_format.h"
#include "measure/load_split.h"
#include "storage/silent_spans.h"
#include "measure/foot_load.h"

namespace footstation {

struct WeighingScaleCaptureUI::FootRefs {
    float& sum;
    float& rectify;
    std::array<float, 4>& offsets;
    float& topLeft;
    float& topRight;
    float& bottomLeft;
    float& bottomRight;
    float& x;
    float& y;
    ScreenElement* point;
    std::size_t& silentSteps;
    std::uint64_t& readingsTaken;
};

WeighingScaleCaptureUI::WeighingScaleCaptureUI() { name = "WeighingScaleCaptureUI"; }

WeighingScaleCaptureUI::~WeighingScaleCaptureUI() {
    // The channels outlive every component: a handler left attached would call a dead object.
    OnDisable();
    HoldCapturePace(false);
    // A capture still running is left to its journal: recovery makes its data file at the next
    // start. (The recorder's destructor writes out what it was handed.)
}

void WeighingScaleCaptureUI::Start() {
    if (lineDrawing) {
        pointLine = lineDrawing->MakeLine("PointLine", {}, lineTexture, 12.0f, LineType::Continuous);
        if (pointLine) {
            pointLine->SetColor({0, 255, 0, 255});
            pointLine->SetTextureScale(1.0f);
        }
    }
    if (RectifyBtn) RectifyBtn->onClick.AddListener([this] { OnZeroBtn(); });
}

void WeighingScaleCaptureUI::OnEnable() {
    CaptureChannels::On_Start_Capture.Attach(this, &WeighingScaleCaptureUI::On_Start_Capture);
    CaptureChannels::On_Last_Frame.Attach(this, &WeighingScaleCaptureUI::On_Last_Frame);
    CaptureChannels::On_Stop_Capture.Attach(this, &WeighingScaleCaptureUI::On_Stop_Capture);
    if (isJilu) HoldCapturePace(true);
}

void WeighingScaleCaptureUI::OnDisable() {
    // A disabled view runs no fixed steps: nothing to catch up on (and a loop that forgets the
    // component is never left with its hold).
    HoldCapturePace(false);
    CaptureChannels::On_Start_Capture.Detach(this, &WeighingScaleCaptureUI::On_Start_Capture);
    CaptureChannels::On_Last_Frame.Detach(this, &WeighingScaleCaptureUI::On_Last_Frame);
    CaptureChannels::On_Stop_Capture.Detach(this, &WeighingScaleCaptureUI::On_Stop_Capture);
}

void WeighingScaleCaptureUI::Update() {
    ShowDisplay();
    if (Loop()) recorder.Update(Loop()->UnscaledTime());
    SyncRecorderState();
}

void WeighingScaleCaptureUI::FixedUpdate() {
    const FootRefs left{zuojiaoSum, zuojiaoRectify, zuoList, zuoTopLeft, zuoTopRight, zuoBottomLeft,
                        zuoBottomRight, zuojiaoX, zuojiaoY, zuoPoint, silentSteps_[0], readingsTaken_[0]};
    const FootRefs right{youjiaoSum, youjiaoRectify, youList, youTopLeft, youTopRight, youBottomLeft,
                         youBottomRight, youjiaoX, youjiaoY, youPoint, silentSteps_[1], readingsTaken_[1]};
    // A reading that is not a number abandons the rest of the engine's step (its datagram is
    // already taken), but the capture still takes this step's sample with the values as they
    // stand: one sample per fixed step keeps the recording's time base in step with the video.
    if (!ProcessFoot(weighingScale1, left, false, "left") || !ProcessFoot(weighingScale2, right, true, "right")) {
        TakeSamples();
        return;
    }
    DetectStanding();
    PlaceCombinedCentre();
    TakeSamples();
    DrawLine();
}

bool WeighingScaleCaptureUI::ProcessFoot(WeighingScale* link, const FootRefs& foot, bool mirrored, const char* side) {
    if (!link) return true;
    // Every datagram that had arrived by the time this step stands for, oldest first, each with
    // the same arithmetic; the step keeps the last one's values. So the values follow the plate,
    // never a backlog, whatever the plate's rate and however late the step runs.
    const std::int64_t byNs = Loop() ? Loop()->FixedStepClockNs() : std::numeric_limits<std::int64_t>::max();
    bool any = false;
    while (auto taken = link->weighingScaleQueue.TryTakeStampedBy(byNs)) {
        any = true;
        foot.silentSteps = 0;
        if (onDatagramTaken) onDatagramTaken(taken->arrivedNs);
        std::string why;
        const std::optional<std::array<std::int32_t, 4>> r = ParseScaleReadings(taken->value, &why);
        if (!r) {
            ++parseFailures_;
            Log::Repeated(LogLevel::Error, std::string("bad reading, ") + side + " plate",
                          std::string("the ") + side + " plate's " + why + "; the rest of this fixed step is skipped");
            return false;
        }
        const FootLoad load = ComputeFootLoad({(*r)[0], (*r)[1], (*r)[2], (*r)[3]}, {foot.offsets, foot.rectify},
                                              {widthMax, heighMax, mirrored});
        foot.sum = load.sum;
        foot.topLeft = load.topLeft;
        foot.topRight = load.topRight;
        foot.bottomLeft = load.bottomLeft;
        foot.bottomRight = load.bottomRight;
        foot.x = load.x;
        foot.y = load.y;
        if (foot.point) foot.point->SetAnchoredPosition({foot.x, foot.y});
        ++foot.readingsTaken;
    }
    if (!any) ++foot.silentSteps;
    return true;
}

void WeighingScaleCaptureUI::DetectStanding() {
    const float A = zuojiaoSum + youjiaoSum;
    const glm::vec2 origin{0.0f, 0.0f};
    if (isZhanding && A < 0.5f) {
        isZhanding = false;
        isSetZhanding = false;
        zhandingjishi = 0.0f;
        for (ScreenElement* e : {zuojiaoTexture, youjiaoTexture, zuoPoint, youPoint})
            if (e) e->SetAnchoredPosition(origin);
    }
    if (!isZhanding && A >= 0.5f) {
        const float step = Loop() ? static_cast<float>(Loop()->fixedDeltaTime) : 0.02f;
        zhandingjishi += step;
        if (zhandingjishi > 1.0f) {
            isZhanding = true;
            zhandingjishi = 0.0f;
        }
    }
    if (isZhanding && !isSetZhanding) {
        zuojiaoZhandingTopLeft = zuoTopLeft;
        zuojiaoZhandingTopRight = zuoTopRight;
        zuojiaoZhandingBottomLeft = zuoBottomLeft;
        zuojiaoZhandingBottomRight = zuoBottomRight;
        youjiaoZhandingTopLeft = youTopLeft;
        youjiaoZhandingTopRight = youTopRight;
        youjiaoZhandingBottomLeft = youBottomLeft;
        youjiaoZhandingBottomRight = youBottomRight;
        for (ScreenElement* e : {zuojiaoTexture, youjiaoTexture})
            if (e) e->SetAnchoredPosition(origin);
        isSetZhanding = true;
    }
}

void WeighingScaleCaptureUI::PlaceCombinedCentre() {
    if (!zhongxinPoint) return;
    const glm::vec3 P = zuoPoint ? zuoPoint->WorldPosition() : glm::vec3(0.0f);
    const glm::vec3 Q = youPoint ? youPoint->WorldPosition() : glm::vec3(0.0f);
    zhongxinPoint->SetWorldPosition(BetweenFeet(P, Q, CombinedCentreShare(zuojiaoSum, youjiaoSum)));
}

void WeighingScaleCaptureUI::TakeSamples() {
    if (!isJilu) return;
    if (zuojiaoWeighingScaleList.size() >= maxSamples) {
        if (zuojiaoWeighingScaleList.size() == maxSamples && !atSampleLimit_)
            Log::Warning("data file: " + captureBaseName + " holds " + std::to_string(maxSamples) +
                         " samples, the most a data file may hold; no more samples are taken");
        atSampleLimit_ = true;
        return;
    }
    TrackSilence(zuojiaoWeighingScaleList.size());
    const glm::vec2 leftImage = zuojiaoTexture ? zuojiaoTexture->AnchoredPosition() : glm::vec2(0.0f);
    const glm::vec2 rightImage = youjiaoTexture ? youjiaoTexture->AnchoredPosition() : glm::vec2(0.0f);
    zuojiaoWeighingScaleList.push_back({zuojiaoX, zuojiaoY, zuojiaoSum, zuoTopLeft, zuoTopRight, zuoBottomLeft,
                                        zuoBottomRight, leftImage.x, leftImage.y});
    youjiaoWeighingScaleList.push_back({youjiaoX, youjiaoY, youjiaoSum, youTopLeft, youTopRight, youBottomLeft,
                                        youBottomRight, rightImage.x, rightImage.y});
    recorder.Journal(zuojiaoWeighingScaleList.back(), youjiaoWeighingScaleList.back());
    Session().samplesTaken.store(static_cast<std::uint32_t>(zuojiaoWeighingScaleList.size()),
                                        std::memory_order_relaxed);
}

void WeighingScaleCaptureUI::TrackSilence(std::size_t sample) {
    for (std::size_t f = 0; f < 2; ++f) {
        const bool silent = silentSteps_[f] > 0 && (f == 0 ? weighingScale1 : weighingScale2);
        if (silent && !silentFrom_[f]) {
            // Silent since the start of this run of steps (or of the capture, if earlier).
            const std::size_t run = std::min(silentSteps_[f] - 1, sample);
            silentFrom_[f] = sample - run;
        } else if (!silent && silentFrom_[f]) {
            CloseSilentSpan(f, sample);
        }
    }
}

void WeighingScaleCaptureUI::CloseSilentSpan(std::size_t foot, std::size_t end) {
    const std::size_t first = *silentFrom_[foot];
    silentFrom_[foot].reset();
    if (end - first < silentSpanSteps) return;  // a datagram late by a step or two is no silence
    silentSpans.push_back({foot == 1, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end)});
    Log::Warning(std::string(foot == 0 ? "the left" : "the right") + " plate sent nothing in samples " +
                 std::to_string(first) + " to " + std::to_string(end - 1) + " of " + captureBaseName);
}

void WeighingScaleCaptureUI::DrawLine() {
    if (!pointLine) return;
    const glm::vec3 P = zuoPoint ? zuoPoint->WorldPosition() : glm::vec3(0.0f);
    const glm::vec3 Q = youPoint ? youPoint->WorldPosition() : glm::vec3(0.0f);
    pointLine->SetPoints({{P.x, P.y}, {Q.x, Q.y}});
    pointLine->Draw();
}

void WeighingScaleCaptureUI::ShowLine() {
    if (pointLine && pointLine->ScreenObject()) pointLine->ScreenObject()->SetVisible(true);
}

void WeighingScaleCaptureUI::HideLine() {
    if (pointLine && pointLine->ScreenObject()) pointLine->ScreenObject()->SetVisible(false);
}

void WeighingScaleCaptureUI::ShowDisplay() {
    auto slider = [this](std::size_t i, float value) {
        if (i < Sliders.size() && Sliders[i]) Sliders[i]->SetValue(value);
    };
    auto text = [this](std::size_t i, std::string value) {
        if (i < Texts.size() && Texts[i]) Texts[i]->SetText(std::move(value));
    };
    if (zuoPoint) {
        const glm::vec2 p = zuoPoint->AnchoredPosition();
        slider(0, -p.x);
        slider(1, p.y);
    }
    if (youPoint) {
        const glm::vec2 p = youPoint->AnchoredPosition();
        slider(2, p.x);
        slider(3, p.y);
    }
    // The combined marker may be absent from the scene: its slider then keeps its value.
    if (zhongxinPoint) slider(4, zhongxinPoint->AnchoredPosition().x);
    const LoadSplit split = ComputeLoadSplit(zuojiaoSum, youjiaoSum);
    slider(5, split.left);
    slider(6, split.right);
    text(0, FormatPercent(std::llround(split.left)));
    text(1, FormatPercent(std::llround(split.right)));
}

void WeighingScaleCaptureUI::On_Start_Capture() {
    recorder.SetLoop(Loop());
    if (isJilu || awaitingStop_) {
        // The previous capture's stop never reached this view (it was disabled then): that capture
        // ends here and keeps its own samples, so recordings never run into one another.
        Log::Warning("data file: a new capture starts while " + captureBaseName +
                     " has not been stopped; its samples are saved first");
        EndCapture();
    }
    isJilu = true;
    awaitingStop_ = false;
    atSampleLimit_ = false;
    Session().samplesTaken.store(0, std::memory_order_relaxed);
    pressure1 = Pressure1{};
    zuojiaoWeighingScaleList.clear();
    youjiaoWeighingScaleList.clear();
    silentSpans.clear();
    silentFrom_[0].reset();
    silentFrom_[1].reset();
    // The base name is taken now: by the stop another recorder may have named its own recording.
    captureBaseName = Session().baseName;
    if (captureBaseName.empty()) {
        captureBaseName = RecordingSession::BaseName(Session().Now(), "");
        Log::Warning("data file: the capture started before any recording was named; its data file is " +
                     captureBaseName + ".txt");
    }
    recorder.Begin(captureBaseName);
    HoldCapturePace(true);
    SyncRecorderState();
}

void WeighingScaleCaptureUI::On_Last_Frame() {
    if (!isJilu) return;
    // No sample after the video's last frame has a picture: the sampling ends; the data file is
    // written at the stop, once the video is complete.
    isJilu = false;
    awaitingStop_ = true;
    HoldCapturePace(false);
}

void WeighingScaleCaptureUI::On_Stop_Capture() {
    recorder.SetLoop(Loop());
    if (isJilu || awaitingStop_) {
        EndCapture();
        return;
    }
    // A stop without a capture: an empty recording under the present base name, unless that name
    // is taken (there are no samples to keep) or is a capture's own, whose real samples the name
    // belongs to even while their file is still being written or waits for a retry.
    std::string base = Session().baseName;
    if (base.empty()) base = RecordingSession::BaseName(Session().Now(), "");
    if (recorder.OwnsName(base)) {
        Log::Info("data file: a stop without a capture; " + base + " is a recording's own name, so nothing is written");
        return;
    }
    recorder.SaveEmpty(base);
    SyncRecorderState();
}

void WeighingScaleCaptureUI::EndCapture() {
    for (std::size_t f = 0; f < 2; ++f)
        if (silentFrom_[f]) CloseSilentSpan(f, zuojiaoWeighingScaleList.size());
    if (std::string error; !SaveSilentSpans(captureBaseName, silentSpans, &error))
        Log::Error("silent spans of " + captureBaseName + " not saved: " + error);
    pressure1.zuoList = std::move(zuojiaoWeighingScaleList);
    pressure1.youList = std::move(youjiaoWeighingScaleList);
    zuojiaoWeighingScaleList.clear();
    youjiaoWeighingScaleList.clear();
    isJilu = false;
    awaitingStop_ = false;
    Session().samplesTaken.store(0, std::memory_order_relaxed);
    HoldCapturePace(false);
    // Moved, not copied: the stop of an hour's capture costs the frame loop next to nothing.
    recorder.Finish(std::move(pressure1));
    pressure1 = Pressure1{};
    SyncRecorderState();
}

void WeighingScaleCaptureUI::HoldCapturePace(bool hold) {
    if (hold == (pacedLoop_ != nullptr)) return;
    if (hold) {
        if (!Loop()) return;
        pacedLoop_ = Loop();
        pacedLoop_->HoldCatchUp(captureCatchUpSeconds);
    } else {
        pacedLoop_->ReleaseCatchUp();
        pacedLoop_ = nullptr;
    }
    for (WeighingScale* link : {weighingScale1, weighingScale2})
        if (link)
            link->weighingScaleQueue.SetCapacity(hold ? std::max(captureQueueCapacity, link->queueCapacity)
                                                      : link->queueCapacity);
}

void WeighingScaleCaptureUI::SetPlateLink(bool left, WeighingScale* link, bool oldGone) {
    WeighingScale*& held = left ? weighingScale1 : weighingScale2;
    if (held == link) return;
    const bool paced = pacedLoop_ != nullptr;
    if (paced && held && !oldGone) held->weighingScaleQueue.SetCapacity(held->queueCapacity);
    held = link;
    if (paced && link) link->weighingScaleQueue.SetCapacity(std::max(captureQueueCapacity, link->queueCapacity));
}

void WeighingScaleCaptureUI::RetryDataFile() {
    recorder.Retry();
    SyncRecorderState();
}

void WeighingScaleCaptureUI::SyncRecorderState() {
    recorderState = recorder.State();
    lastDataFilePath = recorder.LastDataFilePath();
    lastError = recorder.LastError();
}

void WeighingScaleCaptureUI::Rectify() {
    zuojiaoRectify += zuojiaoSum;
    youjiaoRectify += youjiaoSum;
    zuoList[0] += zuoTopLeft;
    zuoList[1] += zuoTopRight;
    zuoList[2] += zuoBottomLeft;
    zuoList[3] += zuoBottomRight;
    youList[0] += youTopLeft;
    youList[1] += youTopRight;
    youList[2] += youBottomLeft;
    youList[3] += youBottomRight;
    static const SystemWallClock system;
    lastZeroTime = (wallClock ? wallClock : &system)->Now();
    ++zeroCount;
    char at[16];
    std::snprintf(at, sizeof at, "%02d:%02d:%02d", lastZeroTime.hour, lastZeroTime.minute, lastZeroTime.second);
    char loads[96];
    std::snprintf(loads, sizeof loads, "left %.1f, right %.1f total units taken as zero", static_cast<double>(zuojiaoSum), static_cast<double>(youjiaoSum));
    Log::Info(std::string("plates zeroed at ") + at + " (" + loads + ")");
}

void WeighingScaleCaptureUI::OnZeroBtn() {
    if (isJilu) {
        Log::Warning("zero refused: a recording runs");
        return;
    }
    if (zuojiaoSum + youjiaoSum >= zeroQuestionLoad) {
        zeroQuestion = true;
        return;
    }
    Rectify();
}

void WeighingScaleCaptureUI::ConfirmZero() {
    if (!zeroQuestion) return;
    zeroQuestion = false;
    if (isJilu) {
        Log::Warning("zero refused: a recording runs");
        return;
    }
    Rectify();
}

void WeighingScaleCaptureUI::CancelZero() { zeroQuestion = false; }

}  // namespace footstation
