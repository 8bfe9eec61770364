/*
 * Turns the readings of two foot plates into live values and, during a capture, into paired left
 * and right samples. A fixed step drains both links into the public foot fields and then hands the
 * same raw readings to placement_, whose closed slots become samples some steps later. The live
 * fields and recorded_ are therefore separate states that share the zero offsets. Session
 * notifications move a capture from isJilu through awaitingStop_ to EndCapture, which gives the
 * finished lists to the recorder. The frame update only refreshes the display and lets the
 * recorder work.
 */
#include "measure/weighing_scale_capture_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/frame_loop.h"
#include "core/log.h"
#include "core/number_format.h"
#include "measure/load_split.h"
#include "storage/silent_spans.h"

namespace footstation {

// One foot's fields gathered as references, so that ProcessFoot is written once and its writes
// land directly in the component's members. It is filled by position in FixedUpdate: neighbouring
// members share the type float&, so a changed order here still compiles there and silently mixes
// up values.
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
    // The session's own captures alone (detached from the same one, whatever the link says then).
    attached_ = &Session();
    attached_->On_Start_Capture.Attach(this, &WeighingScaleCaptureUI::On_Start_Capture);
    attached_->On_Last_Frame.Attach(this, &WeighingScaleCaptureUI::On_Last_Frame);
    attached_->On_Stop_Capture.Attach(this, &WeighingScaleCaptureUI::On_Stop_Capture);
    // isJilu survives a disable, so a view enabled again in the middle of a capture takes back the
    // hold that OnDisable released.
    if (isJilu) HoldCapturePace(true);
}

void WeighingScaleCaptureUI::OnDisable() {
    // A disabled view runs no fixed steps: nothing to catch up on (and a loop that forgets the
    // component is never left with its hold).
    HoldCapturePace(false);
    // A null attached_ marks a view that is already detached, which lets the destructor run this
    // again after an ordinary disable.
    if (!attached_) return;
    attached_->On_Start_Capture.Detach(this, &WeighingScaleCaptureUI::On_Start_Capture);
    attached_->On_Last_Frame.Detach(this, &WeighingScaleCaptureUI::On_Last_Frame);
    attached_->On_Stop_Capture.Detach(this, &WeighingScaleCaptureUI::On_Stop_Capture);
    attached_ = nullptr;
}

void WeighingScaleCaptureUI::Update() {
    ShowDisplay();
    if (Loop()) recorder.Update(Loop()->UnscaledTime());
    // Comes after recorder.Update, so the fields the scene reads show what the recorder did in
    // this same frame.
    SyncRecorderState();
}

// The order matters. Both feet are read before their sums are judged; DetectStanding may send the
// markers back to the origin, so the combined centre and the line follow it; and TakeSamples needs
// the silentSteps_ counts that ProcessFoot has just brought up to this step.
void WeighingScaleCaptureUI::FixedUpdate() {
    const FootRefs left{zuojiaoSum, zuojiaoRectify, zuoList, zuoTopLeft, zuoTopRight, zuoBottomLeft,
                        zuoBottomRight, zuojiaoX, zuojiaoY, zuoPoint, silentSteps_[0], readingsTaken_[0]};
    const FootRefs right{youjiaoSum, youjiaoRectify, youList, youTopLeft, youTopRight, youBottomLeft,
                         youBottomRight, youjiaoX, youjiaoY, youPoint, silentSteps_[1], readingsTaken_[1]};
    std::array<std::vector<PlateReading>, 2> taken;
    ProcessFoot(weighingScale1, left, false, taken[0]);
    ProcessFoot(weighingScale2, right, true, taken[1]);
    DetectStanding();
    PlaceCombinedCentre();
    TakeSamples(taken);
    DrawLine();
}

// Applies every due reading of one plate to the live fields and also keeps it raw in `taken`,
// because the recording computes its own values from it later. A foot without a link returns at
// once: its live values and its silence count stay as they are.
void WeighingScaleCaptureUI::ProcessFoot(WeighingScale* link, const FootRefs& foot, bool mirrored,
                                         std::vector<PlateReading>& taken) {
    if (!link) return;
    // Every reading that had arrived by the time this step stands for, oldest first, each with
    // the same arithmetic; the live values are the last one's. So they follow the plate, never a
    // backlog, whatever the plate's rate and however late the step runs.
    const std::int64_t byNs = Loop() ? Loop()->FixedStepClockNs() : std::numeric_limits<std::int64_t>::max();
    while (auto reading = link->weighingScaleQueue.TryTakeStampedBy(byNs)) {
        foot.silentSteps = 0;
        if (onDatagramTaken) onDatagramTaken(reading->arrivedNs);
        const PlateReadings& r = reading->value.readings;
        const FootLoad load = ComputeFootLoad(r, {foot.offsets, foot.rectify}, {widthMax, heighMax, mirrored});
        foot.sum = load.sum;
        foot.topLeft = load.topLeft;
        foot.topRight = load.topRight;
        foot.bottomLeft = load.bottomLeft;
        foot.bottomRight = load.bottomRight;
        foot.x = load.x;
        foot.y = load.y;
        if (foot.point) foot.point->SetAnchoredPosition({foot.x, foot.y});
        ++foot.readingsTaken;
        taken.push_back(reading->value);
    }
    // `taken` starts empty in each step, so an empty list here means that this step found no
    // reading. Several readings in one step still leave the count at 0.
    if (taken.empty()) ++foot.silentSteps;
}

// Standing begins after more than one second of load and ends at the first step below the
// threshold. Only steps with a load of at least 0.5 add to zhandingjishi; a dip before standing is
// reached pauses the count and does not reset it. At a step of 0.02 s it takes about 50 loaded
// steps.
void WeighingScaleCaptureUI::DetectStanding() {
    const float A = zuojiaoSum + youjiaoSum;
    const glm::vec2 origin{0.0f, 0.0f};
    // Stepping off clears both flags, so the next standing period takes a new baseline. The
    // markers were placed by ProcessFoot earlier in this step; this puts them back to the centre
    // until a later reading moves them.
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
    // isSetZhanding lets this run once in a standing period: the corner loads of the step in which
    // standing was recognised stay as the baseline while the live ones go on changing.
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

// Uses world positions for both feet and for the result. A missing foot marker counts as the world
// origin.
void WeighingScaleCaptureUI::PlaceCombinedCentre() {
    if (!zhongxinPoint) return;
    const glm::vec3 P = zuoPoint ? zuoPoint->WorldPosition() : glm::vec3(0.0f);
    const glm::vec3 Q = youPoint ? youPoint->WorldPosition() : glm::vec3(0.0f);
    zhongxinPoint->SetWorldPosition(BetweenFeet(P, Q, CombinedCentreShare(zuojiaoSum, youjiaoSum)));
}

// Opens this step's slot, places the step's readings and then closes the slots that are due. The
// slot opened here usually becomes a sample only in a later step, so whatever must belong to this
// moment is stored in `step` now.
void WeighingScaleCaptureUI::TakeSamples(const std::array<std::vector<PlateReading>, 2>& taken) {
    // Every step opens its slot, whether or not a capture runs, so the recorded values run on
    // between captures and a capture's first sample starts from them.
    const std::int64_t fixedNs =
        std::max<std::int64_t>(1, std::llround((Loop() ? Loop()->fixedDeltaTime : 0.02) * 1e9));
    SamplePlacement::Step step;
    // Without a loop the steps make their own clock from a running count: 20 ms, 40 ms, 60 ms and
    // so on. The count never restarts, so the step times keep rising from one capture to the next.
    step.stepNs = Loop() ? Loop()->FixedStepClockNs() : (++stepsWithoutLoop_) * fixedNs;
    if (isJilu) {
        // captureSteps_ counts opened capture slots, not finished samples. Testing the list sizes
        // instead would let the slots still waiting push a capture past maxSamples.
        if (captureSteps_ >= maxSamples) {
            if (!atSampleLimit_)
                Log::Warning("data file: " + captureBaseName + " holds " + std::to_string(maxSamples) +
                             " samples, the most a data file may hold; no more samples are taken");
            atSampleLimit_ = true;
        } else {
            // Runs before captureSteps_ is raised, so the value passed is the index of the sample
            // that this step will become.
            TrackSilence(captureSteps_);
            step.capture = true;
            if (captureSteps_ == 0) captureFirstStepNs = step.stepNs;
            captureLastStepNs = step.stepNs;
            ++captureSteps_;
            // Counts steps whose samples may still be waiting for readings, so it can run ahead of
            // the two lists. The relaxed store publishes the number alone and says nothing about
            // other data being ready.
            Session().samplesTaken.store(static_cast<std::uint32_t>(captureSteps_), std::memory_order_relaxed);
        }
    }
    // The images' positions are read now and travel with the slot. Read at closing time they would
    // belong to a step up to the playout delay later.
    const glm::vec2 leftImage = zuojiaoTexture ? zuojiaoTexture->AnchoredPosition() : glm::vec2(0.0f);
    const glm::vec2 rightImage = youjiaoTexture ? youjiaoTexture->AnchoredPosition() : glm::vec2(0.0f);
    step.textures = {leftImage.x, leftImage.y, rightImage.x, rightImage.y};
    placement_.maxPlayoutSeconds = maxPlayoutSeconds;
    placement_.Open(step, fixedNs);
    for (std::size_t f = 0; f < 2; ++f)
        for (const PlateReading& r : taken[f]) placement_.Place(f, r);
    CloseSlots(false);
}

// Runs TakeSample within the call, oldest slot first, so samples are appended in step order. With
// `all` set no slot stays open afterwards.
void WeighingScaleCaptureUI::CloseSlots(bool all) {
    placement_.Close(all, [this](const SamplePlacement::Closed& slot) { TakeSample(slot); });
}

// Brings recorded_ up to the slot's time and, for a capture slot, appends one sample per foot.
// Slots outside a capture still update recorded_. The loads are computed afresh from the raw
// reading, with the zero offsets in force when the slot closes.
void WeighingScaleCaptureUI::TakeSample(const SamplePlacement::Closed& slot) {
    // The index this slot's sample will get, since the push follows below. It is used only for
    // capture slots.
    const std::size_t sample = zuojiaoWeighingScaleList.size();
    for (std::size_t f = 0; f < 2; ++f) {
        // Without a reading recorded_ keeps the foot's previous values, and the sample repeats
        // them.
        if (!slot.readings[f]) continue;
        const bool right = f == 1;
        recorded_[f] = ComputeFootLoad(slot.readings[f]->readings,
                                       {right ? youList : zuoList, right ? youjiaoRectify : zuojiaoRectify},
                                       {widthMax, heighMax, right});
        if (slot.step.capture) TrackSenders(f, *slot.readings[f], sample);
    }
    if (!slot.step.capture) return;
    const auto make = [&](std::size_t f) {
        const FootLoad& v = recorded_[f];
        // The textures hold left x, left y, right x, right y, so foot 1 takes entries 2 and 3.
        return WeighingScaleCapture{v.x,          v.y,           v.sum,
                                    v.topLeft,    v.topRight,    v.bottomLeft,
                                    v.bottomRight, slot.step.textures[2 * f], slot.step.textures[2 * f + 1]};
    };
    // Both lists grow together and stay equally long; EndCapture relies on this when it uses the
    // left list's size for both feet.
    zuojiaoWeighingScaleList.push_back(make(0));
    youjiaoWeighingScaleList.push_back(make(1));
    recorder.Journal(zuojiaoWeighingScaleList.back(), youjiaoWeighingScaleList.back());
}

// Follows two independent conditions per plate, each as an open start index that becomes a span
// when the condition ends. The first reading of a capture fixes the plate's own device. If another
// device feeds samples 100 to 159 and the first is back at 160, the span is 100 with end 160, the
// end not included.
void WeighingScaleCaptureUI::TrackSenders(std::size_t f, const PlateReading& r, std::size_t sample) {
    const char* side = f == 0 ? "left" : "right";
    if (!captureDevice_[f]) captureDevice_[f] = r.sender;
    // An open deviceFrom_ blocks this branch, so a change is logged once and otherDevice_ keeps
    // the first foreign sender, even if a third one follows before the own device returns.
    if (r.sender != *captureDevice_[f] && !deviceFrom_[f]) {
        deviceFrom_[f] = sample;
        otherDevice_[f] = r.sender;
        Log::Warning(std::string("the ") + side + " plate's samples from " + std::to_string(sample) + " of " +
                     captureBaseName + " come from " + FormatIpv4(r.sender) + ", not from " +
                     FormatIpv4(*captureDevice_[f]));
    } else if (r.sender == *captureDevice_[f] && deviceFrom_[f]) {
        silentSpans.push_back({f == 1, static_cast<std::uint32_t>(*deviceFrom_[f]), static_cast<std::uint32_t>(sample),
                               SilentSpan::Kind::Device,
                               FormatIpv4(*captureDevice_[f]) + " " + FormatIpv4(otherDevice_[f])});
        deviceFrom_[f].reset();
    }
    if (r.doubledRate && !streamsFrom_[f]) {
        streamsFrom_[f] = sample;
        streamsAddress_[f] = r.sender;
    } else if (!r.doubledRate && streamsFrom_[f]) {
        // The end is at least one past the start, so the span is never empty: a start of 40 gives
        // an end of 41 or more.
        silentSpans.push_back({f == 1, static_cast<std::uint32_t>(*streamsFrom_[f]),
                               static_cast<std::uint32_t>(std::max(sample, *streamsFrom_[f] + 1)),
                               SilentSpan::Kind::Streams, FormatIpv4(streamsAddress_[f])});
        streamsFrom_[f].reset();
    }
}

// Ends the sender spans still open at `end`, which is not included, and forgets the plates'
// devices so that the next capture fixes them anew. A span that would be empty is dropped; with an
// end of 0 this only resets the state, which is how On_Start_Capture uses it.
void WeighingScaleCaptureUI::CloseSenderSpans(std::size_t end) {
    for (std::size_t f = 0; f < 2; ++f) {
        if (deviceFrom_[f] && end > *deviceFrom_[f])
            silentSpans.push_back({f == 1, static_cast<std::uint32_t>(*deviceFrom_[f]), static_cast<std::uint32_t>(end),
                                   SilentSpan::Kind::Device,
                                   FormatIpv4(*captureDevice_[f]) + " " + FormatIpv4(otherDevice_[f])});
        if (streamsFrom_[f] && end > *streamsFrom_[f])
            silentSpans.push_back({f == 1, static_cast<std::uint32_t>(*streamsFrom_[f]), static_cast<std::uint32_t>(end),
                                   SilentSpan::Kind::Streams, FormatIpv4(streamsAddress_[f])});
        deviceFrom_[f].reset();
        streamsFrom_[f].reset();
        captureDevice_[f].reset();
    }
}

std::size_t WeighingScaleCaptureUI::SilenceSteps() const {
    return plateSilence.Steps(Loop() ? Loop()->fixedDeltaTime : 0.02);
}

bool WeighingScaleCaptureUI::PlateSilent(bool left) const {
    const std::size_t f = left ? 0 : 1;
    // The first test covers a plate that has never sent: its step count starts at 0 and would look
    // like a fresh reading until enough steps had passed.
    return readingsTaken_[f] == 0 || silentSteps_[f] >= SilenceSteps();
}

// Opens a silence at the first step without a reading and closes it at the first step with one.
// `sample` is the index of the present step's sample. A foot without a link is not counted as
// silent here.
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

// Needs an open silence for this foot, since silentFrom_ is read without a test. `end` is the
// first sample after the silence: 40 with end 90 is 50 steps, logged as samples 40 to 89. The
// start is cleared even when the span is too short to keep.
void WeighingScaleCaptureUI::CloseSilentSpan(std::size_t foot, std::size_t end) {
    const std::size_t first = *silentFrom_[foot];
    silentFrom_[foot].reset();
    if (end - first < SilenceSteps()) return;  // a datagram late by a step or two is no silence
    silentSpans.push_back({foot == 1, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end)});
    Log::Warning(std::string(foot == 0 ? "the left" : "the right") + " plate sent nothing in samples " +
                 std::to_string(first) + " to " + std::to_string(end - 1) + " of " + captureBaseName);
}

// Joins the markers' world x and y and drops the depth. A missing marker puts that end of the line
// at the origin.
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
    // Worked out from the live sums, not from recorded_, so the display does not lag by the
    // playout delay.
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
        // Must come before the resets below: it still needs the old captureBaseName, sample lists
        // and open spans.
        EndCapture();
    }
    isJilu = true;
    awaitingStop_ = false;
    atSampleLimit_ = false;
    // The next step becomes sample 0. Slots still open from before the start carry capture =
    // false, so they update the recorded values but add no sample to this capture.
    captureSteps_ = 0;
    CloseSenderSpans(0);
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
    // Comes after a possible EndCapture, which releases the previous capture's hold.
    HoldCapturePace(true);
    SyncRecorderState();
}

void WeighingScaleCaptureUI::On_Last_Frame() {
    if (!isJilu) return;
    // No sample after the video's last frame has a picture: the sampling ends (the samples still
    // waiting for readings on the way are made now); the data file is written at the stop, once
    // the video is complete.
    CloseSlots(true);
    // From here steps open their slots without the capture flag, while awaitingStop_ keeps the
    // samples and open spans in place for the stop.
    isJilu = false;
    awaitingStop_ = true;
    HoldCapturePace(false);
}

void WeighingScaleCaptureUI::On_Stop_Capture() {
    recorder.SetLoop(Loop());
    // Either flag means that there are samples to save: the stop may come with or without a
    // last-frame notification before it.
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

// Saves a capture in a fixed order. Closing the slots first makes the list sizes final, the open
// spans then end at that size, and the spans are saved before the lists are moved away. After
// On_Last_Frame the first call adds no samples, because the slots opened since then lack the
// capture flag.
void WeighingScaleCaptureUI::EndCapture() {
    CloseSlots(true);
    CloseSenderSpans(zuojiaoWeighingScaleList.size());
    for (std::size_t f = 0; f < 2; ++f)
        if (silentFrom_[f]) CloseSilentSpan(f, zuojiaoWeighingScaleList.size());
    // A failure here is logged and goes no further: the samples are still handed to the recorder.
    if (std::string error; !SaveSilentSpans(captureBaseName, silentSpans, &error))
        Log::Error("silent spans of " + captureBaseName + " not saved: " + error);
    pressure1.zuoList = std::move(zuojiaoWeighingScaleList);
    pressure1.youList = std::move(youjiaoWeighingScaleList);
    // A moved-from vector is valid but its content is unspecified, so clearing is what guarantees
    // an empty list for the next capture.
    zuojiaoWeighingScaleList.clear();
    youjiaoWeighingScaleList.clear();
    isJilu = false;
    awaitingStop_ = false;
    Session().samplesTaken.store(0, std::memory_order_relaxed);
    HoldCapturePace(false);
    // Moved, not copied: the stop of an hour's capture costs the frame loop next to nothing.
    recorder.Finish(std::move(pressure1));
    // Gives the moved-from recording a defined, empty state again.
    pressure1 = Pressure1{};
    SyncRecorderState();
}

// Takes or releases the longer catch-up and the longer plate queues together. pacedLoop_ is both
// the flag and the owner of the hold: a repeated call with the same value does nothing, so holds
// and releases stay paired, and the release goes to the loop that was held even if Loop() has
// changed since.
void WeighingScaleCaptureUI::HoldCapturePace(bool hold) {
    if (hold == (pacedLoop_ != nullptr)) return;
    if (hold) {
        // Without a loop nothing is held, and the queues keep their normal capacity too.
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

// Silence counts and the capture's known device belong to the foot, not to the link, and carry on
// over the change. A new link whose plate has another address therefore shows up as a device span
// in a running capture.
void WeighingScaleCaptureUI::SetPlateLink(bool left, WeighingScale* link, bool oldGone) {
    WeighingScale*& held = left ? weighingScale1 : weighingScale2;
    if (held == link) return;
    const bool paced = pacedLoop_ != nullptr;
    // Gives the old link its normal capacity back while `held` still points to it.
    if (paced && held && !oldGone) held->weighingScaleQueue.SetCapacity(held->queueCapacity);
    held = link;
    if (paced && link) link->weighingScaleQueue.SetCapacity(std::max(captureQueueCapacity, link->queueCapacity));
}

void WeighingScaleCaptureUI::RetryDataFile() {
    recorder.Retry();
    SyncRecorderState();
}

// Copies the recorder's state into the public fields. Call it after an action that may change that
// state; otherwise the scene sees the change only after the next frame update.
void WeighingScaleCaptureUI::SyncRecorderState() {
    recorderState = recorder.State();
    lastDataFilePath = recorder.LastDataFilePath();
    lastError = recorder.LastError();
}

// Adds to the offsets because the present loads are already net of the old ones: with an offset of
// 2 and a load of 10 the new offset is 12, and the same raw reading then gives 0. Assigning the
// load instead would lose the earlier zero.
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

// The running capture is tested first, so no question is raised that could only be refused. After
// the last frame isJilu is false and a zero is accepted; the capture's samples have all been made
// by then and do not change.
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
    // An answer without an open question does nothing.
    if (!zeroQuestion) return;
    zeroQuestion = false;
    // Tested again because a capture may have started between the question and the answer. The
    // question is already cleared, so a refused zero does not stay pending.
    if (isJilu) {
        Log::Warning("zero refused: a recording runs");
        return;
    }
    Rectify();
}

void WeighingScaleCaptureUI::CancelZero() { zeroQuestion = false; }

}  // namespace footstation
