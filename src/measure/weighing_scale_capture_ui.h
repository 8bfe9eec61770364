#pragma once
// The live measurement component. Once per fixed step it takes from each foot plate every reading
// that had arrived by the step's own time (FrameLoop::FixedStepClockNs), turns each one's four
// corner readings into the foot's total load, corner loads and centre of
// pressure, places the foot markers and the combined-centre marker, tracks whether a person stands
// on the plates, while a capture runs takes one sample per foot and step, and redraws the line
// between the foot markers. The live values follow the newest reading at once; the recording puts
// each reading into the sample of the time the plate sent it, after a short playout delay for the
// readings still on the way (measure/sample_placement.h). A click of the zero button makes the present readings the new zero, guarded:
// while a capture runs it is refused (a zero mid-trial would shift every later sample), and with a
// load on the plates it only asks (zeroQuestion) until ConfirmZero or CancelZero answers.
//
// The live view: each frame the sliders show the markers' positions and the left/right load split,
// the texts the split in percent. The recorder: between the video capture's start and stop
// notifications (MyCapture's channels, attached while the component is enabled) it collects the
// samples, up to the video's last frame when there is a video, and at the stop it hands them to
// its recorder (storage/capture_recorder.h), which journals them while the capture runs and writes
// the recording's data file off the frame loop, under the base name that was current when the
// capture started. The data file is never lost silently: a taken name or a folder that cannot be
// written sends it elsewhere (data_file_store.h), a file that cannot be written at all waits for a
// retry, and recorderState and lastError say what happened. While a capture runs the frame loop
// catches up on up to a few seconds of missed fixed steps and the plates keep more datagrams
// waiting, so a stalled screen loses no sample.
//
// The per-plate arithmetic is measure/foot_load.h.
//
// All arithmetic is in 32-bit floats in a fixed order: the recorded numbers depend on it bit for bit.
//
// Units: reading units (the plates' raw numbers), total units (a tenth of a plate's reading sum),
// screen units (a centre of pressure at the plate's edge is widthMax or heighMax away from the
// centre).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/component.h"
#include "core/plate_silence.h"
#include "core/recording_session.h"
#include "core/wall_clock.h"
#include "links/weighing_scale.h"
#include "measure/foot_load.h"
#include "measure/sample_placement.h"
#include "platform/button.h"
#include "platform/screen_element.h"
#include "platform/screen_polyline.h"
#include "platform/texture.h"
#include "platform/widgets.h"
#include "storage/capture_recorder.h"
#include "storage/data_file.h"
#include "storage/recording.h"
#include "storage/silent_spans.h"

namespace footstation {

class WeighingScaleCaptureUI : public Component {
public:
    WeighingScaleCaptureUI();
    ~WeighingScaleCaptureUI() override;

    // Scene links.
    WeighingScale* weighingScale1 = nullptr;     // left-foot plate
    WeighingScale* weighingScale2 = nullptr;     // right-foot plate
    // Replaces a plate's link while the capture may be running (its queue then keeps the longer
    // capacity of a recording). `oldGone`: the old link no longer exists and is not touched (the
    // scene destroyed it first).
    void SetPlateLink(bool left, WeighingScale* link, bool oldGone = false);
    ScreenElement* zuoPoint = nullptr;           // left centre-of-pressure marker (anchored position)
    ScreenElement* youPoint = nullptr;           // right centre-of-pressure marker
    ScreenElement* zhongxinPoint = nullptr;      // combined-centre marker (world position); may be absent
    ScreenElement* zuojiaoTexture = nullptr;     // left foot image
    ScreenElement* youjiaoTexture = nullptr;     // right foot image
    Button* RectifyBtn = nullptr;                // the zero button
    // Sliders by index: 0 minus the left marker's anchored x, 1 its anchored y, 2 the right
    // marker's anchored x, 3 its anchored y, 4 the combined marker's anchored x, 5 the left share
    // and 6 the right share in whole percent. Missing entries are skipped.
    std::vector<Slider*> Sliders;
    std::vector<Text*> Texts;                    // 0 left share, 1 right share ("12%")
    const Texture* lineTexture = nullptr;        // texture of the line between the foot markers
    LineDrawing* lineDrawing = nullptr;          // the host's line drawing; no line without it
    RecordingSession* session = nullptr;         // names the data file, counts the samples; null: one of its own

    // Settings.
    float widthMax = 548.0f;   // screen units for a centre of pressure at the plate's side edge
    float heighMax = 1057.0f;  // screen units for a centre of pressure at the plate's front or back edge
    // While a capture runs: datagrams each plate keeps waiting (3 s at 50 a second) and seconds of
    // fixed steps one frame may catch up, so that a screen stalled for up to 2 s loses nothing.
    std::size_t captureQueueCapacity = 150;
    double captureCatchUpSeconds = 2.5;
    // A zero asks first when both plates together carry at least this load (total units: the
    // threshold of a person on the plates).
    float zeroQuestionLoad = 0.5f;
    // When a plate counts as silent (the installation's one rule): a capture keeps a span of at
    // least that many fixed steps without a datagram as silent, and PlateSilent() says so live.
    PlateSilence plateSilence;
    // The longest the recording's samples wait for readings still on the way (the live values
    // never wait); the wait follows the plates' largest delay of the last 10 s up to this.
    double maxPlayoutSeconds = 0.15;

    // Zero offsets. Corner offsets in reading units, order top-left, top-right, bottom-left,
    // bottom-right; total offsets in total units.
    std::array<float, 4> zuoList{0, 0, 0, 0};
    std::array<float, 4> youList{0, 0, 0, 0};
    float zuojiaoRectify = 0.0f;
    float youjiaoRectify = 0.0f;

    // Corner loads after zeroing, reading units.
    float zuoTopLeft = 0, zuoTopRight = 0, zuoBottomLeft = 0, zuoBottomRight = 0;
    float youTopLeft = 0, youTopRight = 0, youBottomLeft = 0, youBottomRight = 0;
    // Foot totals after zeroing, total units.
    float zuojiaoSum = 0.0f;
    float youjiaoSum = 0.0f;
    // Centres of pressure in screen units.
    float zuojiaoX = 0, zuojiaoY = 0, youjiaoX = 0, youjiaoY = 0;

    // Standing detection.
    bool isZhanding = false;     // a person is standing on the plates
    bool isSetZhanding = false;  // the standing baseline has been taken for this standing period
    float zhandingjishi = 0.0f;  // seconds of load counted towards standing
    float zuojiaoZhandingTopLeft = 0, zuojiaoZhandingTopRight = 0, zuojiaoZhandingBottomLeft = 0,
          zuojiaoZhandingBottomRight = 0;
    float youjiaoZhandingTopLeft = 0, youjiaoZhandingTopRight = 0, youjiaoZhandingBottomLeft = 0,
          youjiaoZhandingBottomRight = 0;

    // Capture.
    // Samples of the capture in progress, made once their playout delay has passed (at most
    // maxPlayoutSeconds behind the steps; all of them by the last frame's or the stop's step).
    std::vector<WeighingScaleCapture> zuojiaoWeighingScaleList;  // left-foot samples of the capture in progress
    std::vector<WeighingScaleCapture> youjiaoWeighingScaleList;  // right-foot samples
    bool isJilu = false;                                         // samples are being collected
    // Spans of the capture in progress (or the last one) in which a plate sent nothing for at
    // least plateSilence's steps, another device than the recording's own fed it, or it sent two
    // streams; saved beside its data file (storage/silent_spans.h).
    std::vector<SilentSpan> silentSpans;
    Pressure1 pressure1;  // the recording being assembled; handed to the recorder at the stop
    // The most samples per foot one capture takes: what a data file may hold (24 hours at 50 a
    // second), so that the station never writes a data file its own reader refuses. The video
    // capture stops the recording at the same length; samples beyond it are not taken.
    std::size_t maxSamples = DataFileLimits{}.maxSamplesPerList;

    // Called with the arrival time (the link's stamp) of each datagram a fixed step takes, of
    // either plate: what a latency measurement follows from the socket to the screen. Frame loop.
    std::function<void(std::int64_t arrivedNs)> onDatagramTaken;

    // Journals the samples and writes the data files (settings: journalSyncSeconds, retrySeconds).
    CaptureRecorder recorder;

    // The line from the left to the right foot marker, made at start-up ("PointLine", 12 wide,
    // green, continuous); null without a line drawing.
    std::unique_ptr<ScreenPolyline> pointLine;

    // The recorder's state, for the scene to show (updated every frame and at every notification).
    RecorderState recorderState = RecorderState::Idle;
    std::string captureBaseName;   // base name of the capture in progress, or of the last one
    // The clock times (FrameLoop::FixedStepClockNs) the capture's first and last samples so far
    // stand for: what the recordings kept beside its samples (the mats' frames) are timed from.
    std::int64_t captureFirstStepNs = 0;
    std::int64_t captureLastStepNs = 0;
    std::string lastDataFilePath;  // where the last data file went (UTF-8); empty when none
    std::string lastError;         // what went wrong with the last data file; empty when nothing

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;

    // Shows or hides the line between the foot markers (if there is a line with a screen object).
    void ShowLine();
    void HideLine();

    // Handlers of MyCapture's channels. A start while a capture still runs (its stop was missed
    // while the view was disabled) ends and saves that capture first. The last frame ends the
    // sampling; the stop saves. A stop without a capture writes an empty recording under the
    // present base name, unless that name is taken or belongs to one of this run's captures.
    void On_Start_Capture();
    void On_Last_Frame();
    void On_Stop_Capture();

    // Writes the samples of every capture whose data file could not be written (recorderState
    // Failed) once more, e.g. after space was freed (the Retry control). Does nothing otherwise.
    void RetryDataFile();

    // The zero action: the present readings become the new zero; counted, timed and logged.
    void Rectify();
    // The zero button (bound to clicks of RectifyBtn at start-up): refused while a capture runs;
    // with a load on the plates it raises zeroQuestion; otherwise zeroes.
    void OnZeroBtn();
    // The answers to zeroQuestion.
    void ConfirmZero();
    void CancelZero();
    bool zeroQuestion = false;     // "Zero with a load on the plates?" waits for an answer
    int zeroCount = 0;             // zeros since start-up
    LocalDateTime lastZeroTime{};  // local time of the last zero (when zeroCount > 0)
    const WallClock* wallClock = nullptr;  // for lastZeroTime; the system's clock when null

    // Readings of a plate faster than the steps that the recording dropped (one sample holds one).
    std::uint64_t ExcessReadings(bool left) const { return placement_.Excess(left ? 0 : 1); }
    // How long the recording's samples wait for readings on the way, now.
    double PlayoutSeconds() const { return static_cast<double>(placement_.PlayoutNs()) * 1e-9; }
    // Readings the fixed steps have taken from the left or the right plate (each a datagram whose
    // four readings were applied): what a step took, where the link's count says what arrived.
    std::uint64_t ReadingsTaken(bool left) const { return readingsTaken_[left ? 0 : 1]; }
    // The session it names its data files in and hears the captures of.
    RecordingSession& Session() { return session ? *session : ownSession_; }
    // Whether the plate is silent now: it has taken no datagram for plateSilence's time of fixed
    // steps, or none at all yet.
    bool PlateSilent(bool left) const;
    // plateSilence in this loop's fixed steps.
    std::size_t SilenceSteps() const;

private:
    struct FootRefs;
    void ProcessFoot(WeighingScale* link, const FootRefs& foot, bool mirrored, std::vector<PlateReading>& taken);
    void DetectStanding();
    void PlaceCombinedCentre();
    void TakeSamples(const std::array<std::vector<PlateReading>, 2>& taken);
    void CloseSlots(bool all);
    void TakeSample(const SamplePlacement::Closed& slot);
    void TrackSenders(std::size_t foot, const PlateReading& reading, std::size_t sample);
    void CloseSenderSpans(std::size_t end);
    void DrawLine();
    void ShowDisplay();
    void EndCapture();
    void HoldCapturePace(bool hold);
    void SyncRecorderState();
    void TrackSilence(std::size_t sample);
    void CloseSilentSpan(std::size_t foot, std::size_t end);

    SamplePlacement placement_;
    std::array<FootLoad, 2> recorded_{};          // each foot's values as the recording has them
    std::size_t captureSteps_ = 0;                // steps of the capture in progress (its samples to be)
    std::int64_t stepsWithoutLoop_ = 0;           // a step's time when no loop keeps time
    std::array<std::optional<Ipv4Address>, 2> captureDevice_{};  // each plate's device in this capture
    std::array<std::optional<std::size_t>, 2> deviceFrom_{};      // another device feeds it since
    std::array<Ipv4Address, 2> otherDevice_{};
    std::array<std::optional<std::size_t>, 2> streamsFrom_{};     // two streams since
    std::array<Ipv4Address, 2> streamsAddress_{};
    std::array<std::size_t, 2> silentSteps_{0, 0};             // steps since each plate's last datagram
    std::array<std::uint64_t, 2> readingsTaken_{0, 0};         // readings applied, each plate
    std::array<std::optional<std::size_t>, 2> silentFrom_{};  // first sample of a silence in progress
    bool atSampleLimit_ = false;     // the capture holds maxSamples: its samples end there
    bool awaitingStop_ = false;      // the video's last frame has ended the sampling; the stop saves
    FrameLoop* pacedLoop_ = nullptr;  // the loop whose catch-up this capture holds
    RecordingSession ownSession_;
    RecordingSession* attached_ = nullptr;  // whose capture channels it listens to while enabled
};

}  // namespace footstation
