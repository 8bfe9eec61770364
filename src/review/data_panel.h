#pragma once
// The review: opens a recording (its video and its data file), plays them in step, and shows each
// frame what the recording says at the present sample.
//
// Loading (LoadConfig, a step routine started by Init): the data file
// data root/yalidian/<video name>.txt is read by the reader on a worker, in pieces, while the
// frames go on (a newer Init stops the read it supersedes); once read, on the frame loop, the chart gets the left, right and combined loads
// over the sample index and the labels 1 … N; each foot's opening angle is the angle between its
// axis (lowest to highest centre-of-pressure point of the whole recording) and its marker's up
// direction, positive towards +x; the tooltip scales are fixed (X = plot width / (N − 1) screen
// units per sample; one second later, when the chart shows the new data, Y = plot height /
// (M − 1) per load unit with M the y axis's maximum). A newer Init supersedes a load whose data
// have not arrived; a load that has taken its recording still fixes that recording's vertical
// scale unless another recording replaced it, so the review always shows one recording with its
// own scales (or none).
//
// Synchronisation (each frame): the sample index is the slider's fraction of the last index,
// rounded; when the video has a duration D, play mode makes the slider follow the video (time / D)
// and every move of the slider seeks it. Without a playable video (missing, cut off, damaged) the
// data still follow the slider, the steps and Home/End. Single-sample steps move the slider by
// 1 / last index.
//
// Play state: `isPlayVideo` alone decides what the play and pause buttons and the playing
// indicator show (ShowPlayState); opening a recording leaves it paused, a step or a jump pauses,
// and at the end of the video play mode rewinds and plays on from the start.
//
// While a load reads, LoadProgressText says how far it has come, once it has taken longer than
// progressDelaySeconds (a blink: a short read shows nothing).
//
// Each load ends with a LoadOutcome (its generation and, when it failed, the reason), which a
// host reads instead of the log.
//
// Metrics (each frame, while a recording with samples is shown), with zuo, you the sample's left
// and right loads in the chart's unit (kg with the recording's calibration, each plate's total ×
// its own factor; else total units) and he = zuo + you:
//   loads "F0" ("F1" in kg); percentages of the first sample's combined load "F0" ("0" when it is
//   0); shares m = zuo / he, r = you / he (he ≤ 0 taken as 1) on two sliders and as ⌊100 m⌋ "%";
//   tooltips "F2", their markers at each load's height on the chart's axis; the centre marker at share t between the foot markers (CentreShare);
//   the pressure-line angle, left to right centre of pressure from the horizontal, in (−180, 180]
//   "F1" + "°"; the stance width, world distance / 10, "F1" + "cm"; the three trails.
// Every frame the green line joins the two markers.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/component.h"
#include "measure/plate_calibration.h"
#include "platform/cell_image.h"
#include "platform/line_chart.h"
#include "platform/scene_object.h"
#include "platform/screen_element.h"
#include "platform/screen_polyline.h"
#include "platform/texture.h"
#include "platform/video_player.h"
#include "platform/widgets.h"
#include "review/foot_view_camera.h"
#include "review/recording_file_reader.h"
#include "review/review_layout.h"
#include "review/review_trails.h"
#include "storage/data_file.h"

namespace footstation {

// The angle in degrees (32-bit) between two vectors: negative when `to` lies counter-clockwise of
// `from` (by less than 180°), positive when clockwise or on the same line; 0 when either is 0.
float VectorAngle(glm::vec2 from, glm::vec2 to);

// What the review showed for the present sample (for tools and tests; the widgets hold the texts).
struct ReviewMetrics {
    int index = 0;
    float zuo = 0, you = 0, he = 0;  // loads, total units (he as summed, before any replacement)
    float HeDataFirst = 0;           // the first sample's combined load, in the chart's unit
    float m = 0, r = 0;              // shares of the loads in the chart's unit
    float t = 0;                     // centre share (not limited)
    float yalixian = 0;              // pressure-line angle, degrees
    float zhanweikuan = 0;           // stance width, world units / 10
};

// How a load ended: `load` is the number of the opening it belongs to (1 for the first Init; 0:
// none ended yet); `error` says why its data file could not be taken, empty when it was.
struct LoadOutcome {
    std::uint64_t load = 0;
    std::string error;
};

class DataPanel : public Component {
public:
    static constexpr std::string_view kZuoSerieName = "左脚";
    static constexpr std::string_view kYouSerieName = "右脚";
    static constexpr std::string_view kShuangSerieName = "双脚";

    DataPanel() { name = "DataPanel"; }

    // Scene links: the view and its controls.
    SceneObject* root = nullptr;              // the review view, shown by Init
    CellImageTemplate* zuojiao = nullptr;     // the left-foot cell grid (copies of the cell template)
    CellImageTemplate* youjiao = nullptr;     // the right-foot cell grid
    SceneObject* bofang = nullptr;            // play indicator
    SceneObject* zanting = nullptr;           // pause indicator
    SceneObject* playBtn = nullptr;           // the play button's object
    SceneObject* PauseBtn = nullptr;          // the pause button's object
    VideoPlayer* _mediaPlayer = nullptr;
    Slider* _videoSeekSlider = nullptr;       // 0 … 1: fraction of the video's duration
    Text* timer = nullptr;                    // "index/last index"
    FootViewCamera* smoothUi3DCamera = nullptr;  // the 3D foot view
    LineChart* m_Chart = nullptr;
    const Texture* lineTexture = nullptr;     // texture of pointLine
    ScreenElement* tempZuo = nullptr;         // helper markers of the trails
    ScreenElement* tempYou = nullptr;
    ScreenElement* tempHe = nullptr;
    ScreenElement* tempZuoMinPoint = nullptr; // extreme centre-of-pressure markers
    ScreenElement* tempZuoMaxPoint = nullptr;
    ScreenElement* tempYouMinPoint = nullptr;
    ScreenElement* tempYouMaxPoint = nullptr;
    ScreenElement* zuoPoint = nullptr;        // centre-of-pressure markers (anchored positions)
    ScreenElement* youPoint = nullptr;
    ScreenElement* zhongxinPoint = nullptr;   // combined-centre marker (world position)
    Text* zuokaifangText = nullptr;           // opening angles
    Text* youkaifangText = nullptr;
    Text* zuoData1Text = nullptr;             // loads
    Text* youData1Text = nullptr;
    Text* heData1Text = nullptr;
    Text* zuoData2Text = nullptr;             // percentages of the first combined load
    Text* youData2Text = nullptr;
    Text* heData2Text = nullptr;
    Slider* zuojiaoSlider = nullptr;          // shares, 0 … 1
    Slider* youjiaoSlider = nullptr;
    Text* zuojiaoSliderText = nullptr;
    Text* youjiaoSliderText = nullptr;
    Text* zuoToolTipText = nullptr;
    Text* youToolTipText = nullptr;
    Text* heToolTipText = nullptr;
    ScreenElement* ToolTipLine = nullptr;     // over the chart at the present sample
    ScreenElement* ToolTipZuoPoint = nullptr; // on the tooltip line at each load's height
    ScreenElement* ToolTipYouPoint = nullptr;
    ScreenElement* ToolTipHePoint = nullptr;
    Text* yalixianText = nullptr;             // pressure-line angle
    Text* zhanweikuanText = nullptr;          // stance width
    // Platform services: reads the data files.
    RecordingFileReader* reader = nullptr;
    LineDrawing* lineDrawing = nullptr;

    // Settings: the chart's plot area in screen units (the layout's).
    float chartPlotWidth = kReviewLayout.chartPlotWidth;
    float chartPlotHeight = kReviewLayout.chartPlotHeight;
    // A read that takes longer than this (frame-loop seconds) says how far it has come.
    double progressDelaySeconds = 0.25;

    // State.
    // The loaded recording (none until the first load): its one copy of the samples, shared with
    // whoever measures or exports it.
    std::shared_ptr<const RecordingRead> pressure1;
    // The calibration the shown recording was made with (its data file's side file, taken with each
    // load): with both plates', the chart and the sample's loads are in kg (k × total), else in
    // total units.
    StationCalibration recordingCalibration;
    std::string recordingCalibrationNote;  // a refused side file, or one that differs from the catalogue
    bool LoadsInKg() const { return recordingCalibration.Complete(); }
    double LeftKgPerUnit() const { return LoadsInKg() ? recordingCalibration.left->kgPerUnit : 1.0; }
    double RightKgPerUnit() const { return LoadsInKg() ? recordingCalibration.right->kgPerUnit : 1.0; }
    float currentConfigScalMax = 0.0f;        // last sample index
    std::int32_t currentConfigIndex = 0;      // the sample shown
    float frameVal = 0.0f;                    // slider distance of one sample
    bool isPlayVideo = false;                 // play mode: the slider follows the video
    bool isNextFrame = false;
    bool isPrevFrame = false;
    float _setVideoSeekSliderValue = 0.0f;    // the slider value last set from the video
    bool settingFromVideo_ = false;           // while the video sets the slider: no seek back
    bool _wasPlayingOnScrub = false;
    float pingjunjiangeToolTipX = 0.0f;       // screen units per sample
    float pingjunjiangeToolTipY = 0.0f;       // screen units per load unit
    float HeDataFirst = 0.0f;
    ChartAxis* xax = nullptr;
    ChartAxis* yaxis = nullptr;
    ChartSerie* zuojiaoSerie = nullptr;
    ChartSerie* youjiaoSerie = nullptr;
    ChartSerie* shuangjiaoSerie = nullptr;
    std::unique_ptr<ScreenPolyline> pointLine;     // between the two markers
    std::unique_ptr<ScreenPolyline> zuopointLine;  // trails
    std::unique_ptr<ScreenPolyline> youpointLine;
    std::unique_ptr<ScreenPolyline> hepointLine;
    glm::vec3 tempZuoP0{0.0f}, tempYouP0{0.0f}, tempHeP0{0.0f};  // trail rest points
    std::vector<std::unique_ptr<CellImage>> zuojiaoCells;        // the foot grids' cells
    std::vector<std::unique_ptr<CellImage>> youjiaoCells;
    ReviewMetrics metrics;                                       // of the last frame that showed them

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Opens a recording by the bare file name of its video.
    void Init(const std::string& path);
    Routine LoadConfig(std::string path);

    void OnPlayButton();
    void OnPauseButton();
    void OnNextFrame();
    void OnPrevFrame();
    // Pauses and shows sample `index` (limited to the recording), seeking the video there.
    void GoToSample(std::int32_t index);
    void OnVideoSliderDown();
    void OnVideoSliderUp();
    void OnSeekSliderValueChanged(float value);
    void OnVideoSeekSlider();
    void OnDragInside(float deltaPercent);
    void OnMediaPlayerEvent(VideoPlayer& mp, MediaPlayerEvent et, int errorCode);
    void UpdateDataZoomRange(DataZoom& dataZoom, float start, float end);
    static float Round(float value, std::int32_t digits);

    // The loader's steps without the fetch, for tools: reads a data file's text into the review
    // and charts it (throws on a text that is not a recording, and where a sample is missing);
    // the same for a recording read already; then the vertical tooltip scale from the chart.
    void TakeRecordingText(std::string_view text);
    void TakeRecording(RecordingRead recording);
    void TakeRecording(std::shared_ptr<const RecordingRead> recording);
    void TakeChartScaleY();
    // The metrics of the present index (currentConfigIndex); false when there is no recording
    // with a sample at that index.
    bool ShowSample();

    // The tooltip scales: screen units per sample for N samples over a plot `width` wide, and per
    // load unit for a y axis maximum M over a plot `height` high.
    static float ToolTipScaleX(float width, std::size_t N);
    static float ToolTipScaleY(float height, double M);

    // Counts the replacements of pressure1 (a host sees a new recording arrive).
    std::uint64_t RecordingGeneration() const { return recordingGeneration_; }
    // How the newest load that ended went (a load superseded by a newer opening ends without one).
    const LoadOutcome& LastLoad() const { return lastLoad_; }
    // The number of openings so far: LastLoad().load reaches it when the newest load has ended.
    std::uint64_t LoadsStarted() const { return loadsStarted_; }
    // While a load reads for longer than progressDelaySeconds: "Reading the recording's data: 42 %"
    // (the share of the file read); empty otherwise.
    std::string LoadProgressText() const;
    // Shows the buttons and the indicator as play mode says.
    void ShowPlayState();

private:
    bool Synchronise();
    // Pauses for a one-sample step, made at the next synchronisation.
    void PauseForStep(bool& pendingStep);
    void DrawPointLine();
    TrailHelpers Helpers() const;

    ReviewTrails trails_;
    std::uint64_t recordingGeneration_ = 0;  // changes whenever pressure1 is replaced
    std::uint64_t loadsStarted_ = 0;         // counts Init's loads: the newest one's number
    LoadOutcome lastLoad_;
    RecordingFileReader::Job reading_;        // the newest load's read, while it runs
    bool readingNow_ = false;
    double readingSince_ = 0.0;               // frame-loop time it started
    void EndLoad(std::uint64_t load, std::string error);
    // The review shows no recording: the data file holds none.
    void TakeNoRecording();
};

}  // namespace footstation
