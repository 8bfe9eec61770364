// The review screen as an operator uses it: recordings (a data file written by the station's
// writer and a real MP4 made by the ffmpeg command line) in a temporary data root, the real scene
// in a real window, the frame loop driven by a test clock. Opening a recording shows the review
// page and hides the live line; the figures read what `footctl inspect --at I --json` prints for
// the same sample; the step buttons move by one sample; playing moves the index; the trails grow
// and shrink without being redrawn whole; a recording that cannot be read says so; back on the
// live page the line shows again; and the scene raised no QML warning.

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest/QtTest>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <atomic>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>

#include "core/log.h"
#include "qt/capture_ui_object.h"
#include "qt/data_panel_object.h"
#include "qt/frame_driver.h"
#include "qt/line_chart_adapter.h"
#include "qt/screen_element_item.h"
#include "qt/screen_line_item.h"
#include "qt/station.h"
#include "qt/video_player_adapter.h"
#include "qt/widget_items.h"
#include "recordings/trial_keeper.h"
#include "storage/data_file.h"
#include "support/run_command.h"
#include "gui_test_support.h"
#include "video_frames.h"
#include "support/test_support.h"

Q_IMPORT_QML_PLUGIN(FootstationPlugin)

namespace {

constexpr int kSamples = 500;  // 10 s at 50 samples a second, as long as the video
const std::string kName = "recording_2026_01_02_03_04_05_006.mp4";
const std::string kDataOnly = "recording_2026_01_02_03_04_05_007.mp4";  // data file, no video
const std::string kBroken = "recording_2026_01_02_03_04_05_008.mp4";    // video, no data file
const std::string kBadVideo = "recording_2026_01_02_03_04_05_009.mp4";  // data file, a video that is none
const std::string kNotData = "recording_2026_01_02_03_04_05_010.mp4";   // a data file that is not one
const std::string kNoRecording = "recording_2026_01_02_03_04_05_011.mp4";  // a data file that holds null
const std::string kHourLong = "recording_2026_01_02_03_04_05_040.mp4";     // one hour of data, no video
const std::string kCutVideo = "recording_2026_01_02_03_04_05_012.mp4";   // data file, a video cut off at its start
const std::string kPipeVideo = "recording_2026_01_02_03_04_05_013.mp4";  // data file, a named pipe for a video
const std::string kNotNumbers = "recording_2026_01_02_03_04_05_014.mp4";  // loads that are not numbers, with video
const std::string kCentred = "recording_2026_01_02_03_04_05_016.mp4";  // both feet at their plates' centres, with video
const std::string kStepUp = "recording_2026_01_02_03_04_05_015.mp4";  // 20 in all, then 70 from the middle on
// A swaying recording whose video tells each frame's number (support/coded_video.h).
const std::string kCoded = "recording_2026_01_02_03_04_05_018.mp4";
// The same loads, recorded with the left plate at 0.1 kg and the right at 0.05 kg a unit.
const std::string kCalibrated = "recording_2026_01_02_03_04_05_017.mp4";
// Loads far beyond any plate's (a damaged or hand-made data file), one recording each.
constexpr float kHugeLoads[] = {1e6f, 1e8f, 1e30f, -1e30f};
std::string HugeLoadName(std::size_t i) { return "recording_2026_01_02_03_04_06_00" + std::to_string(i) + ".mp4"; }
// Side files that cannot be used: a factor no plate has, and a named pipe.
const std::string kBadSideFile = "recording_2026_01_02_03_04_07_001.mp4";
const std::string kPipeSideFile = "recording_2026_01_02_03_04_07_002.mp4";

// A person swaying on the plates: loads and centres of pressure that change every sample.
footstation::Pressure1 Swaying() {
    footstation::Pressure1 p;
    for (int i = 0; i < kSamples; ++i) {
        const float t = static_cast<float>(i) * 0.02f;
        footstation::WeighingScaleCapture l, r;
        l.sum = 32.0f + 9.0f * std::sin(1.3f * t);
        r.sum = 30.0f - 8.0f * std::sin(1.3f * t + 0.4f);
        l.posX = 180.0f * std::sin(0.9f * t);
        l.posY = -500.0f + 2.0f * static_cast<float>(i);
        r.posX = 150.0f * std::cos(0.7f * t);
        r.posY = 600.0f * std::sin(0.5f * t);
        p.zuoList.push_back(l);
        p.youList.push_back(r);
    }
    return p;
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

using footstation::test::SceneCentre;

class AppReviewTest : public QObject, public footstation::test::GuiStationFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void openingShowsTheReviewPageWithItsChartAndVideo();
    void figuresReadWhatFootctlInspectPrints();
    void stepButtonsMoveByOneSampleAndStopAtTheEnds();
    void trailsGrowAndShrinkWithoutRedrawingWhole();
    void playingMovesTheIndexAndPauseHoldsIt();
    void pausedSeeksAndStepsMoveThePicture();
    void thePausedPictureFollowsEverySeekStepAndClick();
    void homeAndEndGoToTheFirstAndLastSample();
    void reopeningAfterBackToLiveWhilePlayingStartsPaused();
    void draggingTheSeekBarPausesMovesTheDataAndResumes();
    void theFinishRewindsAndTheIndexFollows();
    void measuresOpenOverThePageForTheRecording();
    void theZoomWindowNarrowsTheChartAndTheMeasuresFollow();
    void exportWritesTheZoomWindowUnderTheRecordingsName();
    void theChartSeeksOnAClickFitsItsAxisAndFollowsTheSample();
    void theThreeMarkersOfThe3DViewStandApart();
    void everyTextOfThePageIsLegibleAt1280By720();
    void recordingsThatCannotBeReadSaySo();
    void anHourLongRecordingLoadsWhileTheFramesGoOn();
    void unreadableVideosStillShowTheData();
    void sharesThatAreNotNumbersShowADash();
    void aRecordingMadeCalibratedShowsItsLoadsInKg();
    void anyFiniteLoadIsChartedWithoutACrashOrAHang();
    void aSideFileThatCannotBeUsedIsNamedAndTheLoadsStayInUnits();
    void backToLiveShowsTheLineAgain();
    void decimationKeepsEachColumnsExtremesInOrder();
    void openOnTheCommandLineGrabsTheReviewPage();
    void theWindowPresentsAtMostOneFramePerLoopFrame();
    void cleanupTestCase();

private:
    // A click on a visible item by name (the fixture's Click takes the item and checks no visibility).
    void Click(const char* name) {
        QQuickItem* item = Object<QQuickItem>(name);
        QVERIFY2(item->isVisible(), name);
        QTest::mouseClick(station_->Window(), Qt::LeftButton, Qt::NoModifier, SceneCentre(item).toPoint());
        QCoreApplication::processEvents();
    }
    void Open(const std::string& name) {
        QMetaObject::invokeMethod(station_->Window(), "openRecording", Q_ARG(QVariant, QVariant(QString::fromStdString(name))));
        QVERIFY(FramesUntil([&] { return !review_->loading(); }));
    }
    // Puts the paused review at sample i through its seek slider, as a drag would.
    void ShowSample(int i) {
        Object<fsqt::SliderElement>("videoSeekSlider")->setValue(static_cast<double>(i) / (kSamples - 1));
        Frame();
        QCOMPARE(review_->currentConfigIndex(), i);
    }
    QString Text(const char* name) { return Object<fsqt::TextElement>(name)->text(); }
    // A key pressed in the station's window, made the active one first (under ctest the GUI tests
    // share one display, and another test's window may have taken the keyboard).
    void Key(Qt::Key key) {
        QQuickWindow* window = station_->Window();
        for (int attempt = 0; attempt < 5 && !window->isActive(); ++attempt) {
            window->requestActivate();
            if (QTest::qWaitForWindowActive(window, 2000)) break;
        }
        QVERIFY2(window->isActive(), "the station's window cannot take the keyboard");
        QTest::keyClick(window, key);
    }
    // What the video's place shows now.
    QImage Picture() {
        auto* frame = Object<QQuickItem>("reviewVideoOutput");
        const QRectF r = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
        return station_->Window()->grabWindow().copy(r.toAlignedRect());
    }
    // Frames until the picture differs from `before` (the player draws on its own thread).
    bool PictureChangesFrom(const QImage& before) {
        return FramesUntil([&] { return Picture() != before; }, 5.0);
    }
    // Whether the buttons and the indicator show play mode, and play mode is `playing`.
    bool ShowsPlaying(bool playing) {
        return review_->isPlayVideo() == playing && Object<QQuickItem>("PauseBtn")->isVisible() == playing &&
               Object<QQuickItem>("zanting")->isVisible() == playing && Object<QQuickItem>("playBtn")->isVisible() != playing &&
               Object<QQuickItem>("bofang")->isVisible() != playing;
    }
    fsqt::ScreenLineItem* Line(const char* name) {
        return qobject_cast<fsqt::ScreenLineItem*>(Object<fsqt::LineLayer>("reviewLineLayer")->line(QString::fromLatin1(name)));
    }

    footstation::test::CodedVideo coded_;
    fsqt::DataPanelObject* review_ = nullptr;
    fsqt::VideoPlayerAdapter* player_ = nullptr;
};

void AppReviewTest::initTestCase() {
    const std::filesystem::path root = dataRoot_.path();
    WriteFile(root / "yalidian" / (kName + ".txt"), footstation::WriteDataFileText(Swaying()));
    WriteFile(root / "yalidian" / (kDataOnly + ".txt"), footstation::WriteDataFileText(Swaying()));
    WriteFile(root / "yalidian" / (kBadVideo + ".txt"), footstation::WriteDataFileText(Swaying()));
    WriteFile(root / "video" / kBadVideo, std::string(4096, 'x'));
    WriteFile(root / "yalidian" / (kNotData + ".txt"), "{\"zuoList\":[{\"sum\":");
    WriteFile(root / "yalidian" / (kNoRecording + ".txt"), "null\n");
    for (const std::string& name : {kCutVideo, kPipeVideo})
        WriteFile(root / "yalidian" / (name + ".txt"), footstation::WriteDataFileText(Swaying()));
    {
        footstation::Pressure1 p = Swaying();
        p.zuoList[0].sum = -std::numeric_limits<float>::infinity();
        p.zuoList[1].sum = std::numeric_limits<float>::quiet_NaN();
        WriteFile(root / "yalidian" / (kNotNumbers + ".txt"), footstation::WriteDataFileText(p));
        for (int i = 0; i < kSamples; ++i) {
            p.zuoList[i].sum = i < kSamples / 2 ? 10.0f : 40.0f;
            p.youList[i].sum = i < kSamples / 2 ? 10.0f : 30.0f;
        }
        WriteFile(root / "yalidian" / (kStepUp + ".txt"), footstation::WriteDataFileText(p));
        WriteFile(root / "yalidian" / (kCalibrated + ".txt"), footstation::WriteDataFileText(p));
        footstation::StationCalibration calibration;
        calibration.left = footstation::PlateCalibration{0.1, "2026-01-01T09:00:00"};
        calibration.right = footstation::PlateCalibration{0.05, "2026-01-01T09:00:00"};
        WriteFile(footstation::CalibrationSideFile(root / "yalidian" / (kCalibrated + ".txt")), footstation::CalibrationFileText(calibration));
        for (int i = 0; i < kSamples; ++i) {
            p.zuoList[i].sum = p.youList[i].sum = 30.0f;
            p.zuoList[i].posX = p.zuoList[i].posY = p.youList[i].posX = p.youList[i].posY = 0.0f;
        }
        WriteFile(root / "yalidian" / (kCentred + ".txt"), footstation::WriteDataFileText(p));
    }
    for (const std::string& name : {kBadSideFile, kPipeSideFile})
        WriteFile(root / "yalidian" / (name + ".txt"), footstation::WriteDataFileText(Swaying()));
    WriteFile(footstation::CalibrationSideFile(root / "yalidian" / (kBadSideFile + ".txt")),
              R"({"calibration":{"left":{"kgPerUnit":3.5,"date":"2026-01-01T09:00:00"},"right":{"kgPerUnit":0.1,"date":"2026-01-01T09:00:00"}}})");
#ifndef _WIN32
    QVERIFY(mkfifo(footstation::CalibrationSideFile(root / "yalidian" / (kPipeSideFile + ".txt")).c_str(), 0600) == 0);
#endif
    for (std::size_t i = 0; i < std::size(kHugeLoads); ++i) {
        footstation::Pressure1 p = Swaying();
        p.zuoList[kSamples / 2].sum = kHugeLoads[i];
        WriteFile(root / "yalidian" / (HugeLoadName(i) + ".txt"), footstation::WriteDataFileText(p));
    }
#ifndef _WIN32
    QVERIFY(mkfifo((root / "video" / kPipeVideo).c_str(), 0600) == 0);
#endif
    {
        WriteFile(root / "yalidian" / (kCoded + ".txt"), footstation::WriteDataFileText(Swaying()));
        std::string error;
        QVERIFY2(coded_.Write((root / "video" / kCoded).string(), 10, error), error.c_str());
    }
    // Ten seconds of test picture, fragmented as the station's capture writes it.
    std::filesystem::create_directories(root / "video");
    for (const std::string& name : {kName, kBroken, kCutVideo, kCentred, kNotNumbers}) {
        const auto made = footstation::test::MakeTestVideo(root / "video" / name, 10, "-g 90 -bf 0");
        QVERIFY2(made.exitCode == 0, made.output.c_str());
    }
    // Cut off as a crash in the first half second leaves it: its header, before the first fragment.
    {
        std::ifstream in(root / "video" / kCutVideo, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t moof = bytes.find("moof");
        QVERIFY(moof != std::string::npos && moof > 4);
        std::filesystem::resize_file(root / "video" / kCutVideo, moof - 4);
    }

    MakeStation(LoopbackSettings());
    QVERIFY2(LoadAndShow(QSize(1600, 900)), qPrintable(Warnings()));
    QQuickWindow* window = station_->Window();
    window->requestActivate();  // the keyboard's shortcuts go to the active window
    QVERIFY(QTest::qWaitForWindowActive(window));
    Frame();
    review_ = Object<fsqt::DataPanelObject>("review");
    player_ = Object<fsqt::VideoPlayerAdapter>("reviewPlayer");
}

void AppReviewTest::openingShowsTheReviewPageWithItsChartAndVideo() {
    auto* livePage = Object<QQuickItem>("livePage");
    auto* reviewPage = Object<QQuickItem>("reviewPage");
    QVERIFY(livePage->isVisible() && !reviewPage->isVisible());
    Open(kName);
    QVERIFY2(review_->loadError().isEmpty(), qPrintable(review_->loadError()));
    QVERIFY(review_->hasRecording());
    QVERIFY(reviewPage->isVisible() && !livePage->isVisible());
    QVERIFY(Object<QQuickItem>("liveTab")->property("checked").toBool());  // the review belongs to the live page
    QVERIFY(review_->panel().smoothUi3DCamera);  // the 3D view's camera follows the review
    // The live page's line between its markers is hidden while reviewing.
    QVERIFY(!Object<fsqt::LineLayer>("lineLayer")->line(QStringLiteral("PointLine"))->isVisible());

    // The video opens paused, with its duration.
    QVERIFY(FramesUntil([&] { return player_->HasMediaInfo(); }));
    Frame();  // the timer is written in the frame after the one that loaded the data
    QVERIFY(std::abs(player_->DurationMs() - 10000.0f) < 50.0f);
    QVERIFY(!player_->IsPlaying());
    QCOMPARE(Text("timer"), QStringLiteral("0/%1").arg(kSamples - 1));

    // The chart holds every sample, shows at most two points a pixel column, and labels its
    // samples 1 … N; the y axis ends at the nice maximum of the largest combined load.
    auto* chart = Object<fsqt::LineChartAdapter>("reviewChart");
    QCOMPARE(chart->dataCount(), kSamples);
    QCOMPARE(chart->label(0), QStringLiteral("1"));
    QCOMPARE(chart->label(kSamples - 1), QString::number(kSamples));
    auto* view = Object<QQuickItem>("reviewChartView");
    const double plotWidth = view->property("plotArea").toRectF().width();
    QVERIFY(plotWidth > 100);
    for (int s = 0; s < 3; ++s) QVERIFY(chart->shownCount(s) > 0 && chart->shownCount(s) <= 2 * std::ceil(plotWidth) + 2);
    QCOMPARE(chart->yMax(), 80.0);  // combined loads up to about 71
    QVERIFY(!view->acceptHoverEvents());
    // The data zoom is the visible range (percent of the data), limited to 0 … 100.
    footstation::DataZoom zoom;
    review_->panel().UpdateDataZoomRange(zoom, 50.0f, 120.0f);
    chart->Flush();
    QCOMPARE(chart->visibleFirst(), std::floor((kSamples - 1) * 0.5));
    QCOMPARE(chart->visibleLast(), double(kSamples - 1));
    review_->panel().UpdateDataZoomRange(zoom, 0.0f, 100.0f);
    chart->Flush();
    QCOMPARE(chart->visibleFirst(), 0.0);
}

void AppReviewTest::figuresReadWhatFootctlInspectPrints() {
    QVERIFY2(!footstation::test::kFootctl.empty(), "the tests need footctl");
    const std::string file = (dataRoot_.path() / "yalidian" / (kName + ".txt")).string();
    for (const int i : {0, 137, kSamples - 1}) {
        ShowSample(i);
        const auto printed = footstation::test::RunCommand(footstation::test::ShellQuote(footstation::test::kFootctl) + " inspect " +
                                                  footstation::test::ShellQuote(file) + " --at " + std::to_string(i) + " --json");
        QCOMPARE(printed.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(printed.output)).object();
        QVERIFY2(!o.isEmpty(), printed.output.c_str());
        const char* sides[] = {"left", "right", "both"};
        const char* loads[] = {"zuoData1Text", "youData1Text", "heData1Text"};
        const char* percents[] = {"zuoData2Text", "youData2Text", "heData2Text"};
        const char* tips[] = {"zuoToolTipText", "youToolTipText", "heToolTipText"};
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(Text(loads[k]), o["loads"][sides[k]].toString());
            QCOMPARE(Text(percents[k]), o["percents"][sides[k]].toString());
            QCOMPARE(Text(tips[k]), o["tooltips"][sides[k]].toString());
        }
        QCOMPARE(Text("zuojiaoSliderText"), o["shareTexts"]["left"].toString());
        QCOMPARE(Text("youjiaoSliderText"), o["shareTexts"]["right"].toString());
        QCOMPARE(Text("yalixianText"), o["pressureLine"].toString());
        QCOMPARE(Text("zhanweikuanText"), o["stanceWidth"].toString());
        QCOMPARE(Text("zuokaifangText"), o["opening"]["left"].toString());
        QCOMPARE(Text("youkaifangText"), o["opening"]["right"].toString());
        QCOMPARE(Text("timer"), QStringLiteral("%1/%2").arg(i).arg(o["lastIndex"].toString()));
        QVERIFY(std::abs(Object<fsqt::SliderElement>("zuojiaoSlider")->value() - o["shares"]["left"].toDouble()) < 1e-6);
    }
}

void AppReviewTest::stepButtonsMoveByOneSampleAndStopAtTheEnds() {
    ShowSample(200);
    Click("nextFrameButton");
    Frame();
    QCOMPARE(review_->currentConfigIndex(), 201);
    Click("prevFrameButton");
    Frame();
    Click("prevFrameButton");
    Frame();
    QCOMPARE(review_->currentConfigIndex(), 199);
    // The arrow keys step too.
    Key(Qt::Key_Right);
    Frame();
    QCOMPARE(review_->currentConfigIndex(), 200);
    Key(Qt::Key_Left);
    Frame();
    QCOMPARE(review_->currentConfigIndex(), 199);
    // A step pauses: the play button shows, the pause button hides.
    QVERIFY(Object<QQuickItem>("playBtn")->isVisible() && !Object<QQuickItem>("PauseBtn")->isVisible());
    ShowSample(kSamples - 1);
    Click("nextFrameButton");
    Frame();
    QCOMPARE(review_->currentConfigIndex(), kSamples - 1);
    ShowSample(0);
    Click("prevFrameButton");
    Frame();
    QCOMPARE(review_->currentConfigIndex(), 0);
}

void AppReviewTest::trailsGrowAndShrinkWithoutRedrawingWhole() {
    fsqt::ScreenLineItem* lines[] = {Line("zuopointLine"), Line("youpointLine"), Line("hepointLine")};
    for (auto* l : lines) QVERIFY(l && l->isVisible());
    // What a line draws: segments in the order of its points, each into a pixel no segment
    // before it reached, the last ending exactly at its last point.
    QQuickItem* canvas = Object<QQuickItem>("canvas");
    auto checkDrawn = [canvas](fsqt::ScreenLineItem* l) {
        const auto& drawn = l->DrawnPoints();
        const auto& to = l->DrawnSources();
        QVERIFY(!to.empty() && drawn.size() == 2 * to.size() && to.back() == l->Points().size() - 1);
        QVERIFY(to.size() <= l->Points().size());
        std::set<std::pair<int, int>> reached;
        for (std::size_t k = 0; k < to.size(); ++k) {
            if (k > 0) QVERIFY(to[k - 1] < to[k]);
            if (k + 1 < to.size())
                QVERIFY(reached.insert({static_cast<int>(std::floor(drawn[2 * k + 1].x())),
                                        static_cast<int>(std::floor(drawn[2 * k + 1].y()))})
                            .second);
        }
        // World positions are the canvas's, y up.
        const glm::vec2 last = l->Points().back();
        const QPointF expected = l->mapFromItem(canvas, QPointF(last.x, canvas->height() - last.y));
        QVERIFY(QLineF(drawn.back(), expected).length() < 1e-3);
    };
    ShowSample(300);
    QTRY_VERIFY(lines[0]->LastRebuiltSegments() > 0);  // rendered once
    for (auto* l : lines) {
        QCOMPARE(l->Points().size(), std::size_t{302});  // rest point + samples 0 … 300
        checkDrawn(l);
    }
    const std::vector<QPointF> before = lines[0]->DrawnPoints();
    // One sample forward: one new point is mapped; what was drawn before stays.
    Click("nextFrameButton");
    Frame();
    QCOMPARE(review_->currentConfigIndex(), 301);
    for (auto* l : lines) {
        QCOMPARE(l->Points().size(), std::size_t{303});
        QCOMPARE(l->LastMappedCount(), std::size_t{1});
        checkDrawn(l);
    }
    QVERIFY(std::equal(before.begin(), before.end() - 2, lines[0]->DrawnPoints().begin()));
    // Back to 250: the line is cut, nothing is mapped again, and it draws what a line drawn
    // afresh up to 250 draws.
    ShowSample(250);
    for (auto* l : lines) {
        QCOMPARE(l->Points().size(), std::size_t{252});
        QCOMPARE(l->LastMappedCount(), std::size_t{0});
        checkDrawn(l);
    }
    const std::vector<QPointF> cut = lines[0]->DrawnPoints();
    const std::vector<glm::vec2> points = lines[0]->Points();
    lines[0]->SetPoints({});
    lines[0]->Draw();
    QVERIFY(lines[0]->DrawnPoints().empty());
    lines[0]->SetPoints(points);
    lines[0]->Draw();
    QCOMPARE(lines[0]->DrawnPoints(), cut);
    // The green line joins the two markers.
    fsqt::ScreenLineItem* pointLine = Line("CapturePointLine");
    QVERIFY(pointLine && pointLine->isVisible());
    const QPointF a = pointLine->mapToScene(pointLine->DrawnPoints()[0]);
    QVERIFY(QLineF(a, SceneCentre(Object<QQuickItem>("zuoPoint"))).length() < 0.01);
}

void AppReviewTest::playingMovesTheIndexAndPauseHoldsIt() {
    // The slider taken back to the very start takes the video there too (it stayed at 250: the
    // start was the value the slider had last been given by playing, so no seek was asked).
    const double oneSampleMs = player_->DurationMs() / (kSamples - 1);
    QVERIFY(player_->CurrentTimeMs() > 200 * oneSampleMs);
    ShowSample(0);
    QVERIFY2(FramesUntil([&] { return player_->CurrentTimeMs() < oneSampleMs; }, 3.0),
             qPrintable(QString::number(player_->CurrentTimeMs())));
    Click("playBtn");
    QVERIFY(review_->isPlayVideo());
    QVERIFY(Object<QQuickItem>("PauseBtn")->isVisible() && Object<QQuickItem>("zanting")->isVisible());
    QVERIFY(FramesUntil([&] { return review_->currentConfigIndex() >= 25; }));  // half a second in
    // The station's frames stall while the video plays on; the pause comes before the next frame.
    // The picture goes back to the sample the data show (it stood further on).
    QTest::qWait(300);
    Key(Qt::Key_Space);  // as the pause button
    QVERIFY(!review_->isPlayVideo());
    QVERIFY(Object<QQuickItem>("playBtn")->isVisible() && !Object<QQuickItem>("PauseBtn")->isVisible());
    QVERIFY(FramesUntil([&] { return !player_->IsPlaying(); }));
    Frame(3);
    const int held = review_->currentConfigIndex();
    Frame(10);
    QCOMPARE(review_->currentConfigIndex(), held);
    // The index follows the video by proportion.
    const double expected = player_->CurrentTimeMs() / player_->DurationMs() * (kSamples - 1);
    QVERIFY2(std::abs(held - expected) <= 1.0, qPrintable(QStringLiteral("%1 against %2").arg(held).arg(expected)));
}

void AppReviewTest::pausedSeeksAndStepsMoveThePicture() {
    // Freshly opened, never played: the player has only been paused.
    Open(kName);
    QVERIFY(FramesUntil([&] { return player_->HasMediaInfo(); }));
    ShowSample(0);
    QVERIFY(FramesUntil([&] { return !player_->IsPlaying(); }));
    Frame(5);
    QImage before = Picture();
    ShowSample(250);  // as the seek bar dragged
    QVERIFY2(PictureChangesFrom(before), "the picture stays after a paused seek");
    Frame(10);
    before = Picture();
    // Steps of 20 ms: three of them pass at least one of the video's frames (30 a second).
    for (int i = 0; i < 3; ++i) {
        Click("nextFrameButton");
        Frame();
    }
    QCOMPARE(review_->currentConfigIndex(), 253);
    QVERIFY2(PictureChangesFrom(before), "the picture stays after a step");
    QVERIFY(ShowsPlaying(false));
    QVERIFY(!player_->IsPlaying());
}

void AppReviewTest::thePausedPictureFollowsEverySeekStepAndClick() {
    // Paused, every way of moving to a sample takes the picture to the video's own frame there
    // (it stayed on the first seek's picture: the counter moved, the picture did not).
    Open(kCoded);
    QVERIFY(FramesUntil([&] { return player_->HasMediaInfo(); }));
    QVERIFY(FramesUntil([&] { return footstation::test::ShownFrame(Picture()) == 0; }, 5.0));
    auto* plot = Object<QQuickItem>("chartWheelArea");
    const auto clickChartAt = [&](double at) {
        QTest::mouseClick(station_->Window(), Qt::LeftButton, Qt::NoModifier,
                          plot->mapToScene(QPointF(at * plot->width(), plot->height() / 2)).toPoint());
    };
    const auto steps = [&](const char* button, int n) {
        for (int i = 0; i < n; ++i) {
            Click(button);
            Frame();
        }
    };
    const struct {
        const char* what;
        std::function<void()> move;
    } moves[] = {
        {"a seek to sample 330", [&] { ShowSample(330); }},
        {"a click on the chart", [&] { clickChartAt(0.25); }},
        {"another click on the chart", [&] { clickChartAt(0.6); }},
        {"a seek to sample 97", [&] { ShowSample(97); }},
        {"three steps on", [&] { steps("nextFrameButton", 3); }},
        {"two steps back", [&] { steps("prevFrameButton", 2); }},
        {"End", [&] { Key(Qt::Key_End); }},
        {"Home", [&] { Key(Qt::Key_Home); }},
        {"a seek to sample 444", [&] { ShowSample(444); }},
    };
    for (const auto& m : moves) {
        m.move();
        Frame();
        QVERIFY(!review_->isPlayVideo());
        const double ms = std::min<double>(review_->currentConfigIndex() / double(kSamples - 1) * player_->DurationMs(),
                                           player_->DurationMs() - 50.0);
        const int want = coded_.FrameAt(ms);
        int shown = -1;
        const bool found = FramesUntil([&] { return std::abs((shown = footstation::test::ShownFrame(Picture())) - want) <= 1; }, 5.0);
        QVERIFY2(found, qPrintable(QStringLiteral("after %1 (sample %2): frame %3 shown, %4 expected")
                                       .arg(QLatin1String(m.what)).arg(review_->currentConfigIndex()).arg(shown).arg(want)));
    }
}

void AppReviewTest::homeAndEndGoToTheFirstAndLastSample() {
    ShowSample(120);
    Click("playBtn");
    QVERIFY(FramesUntil([&] { return player_->IsPlaying(); }));
    Key(Qt::Key_End);
    Frame();
    QCOMPARE(review_->currentConfigIndex(), kSamples - 1);
    QVERIFY(ShowsPlaying(false));  // a jump pauses
    QVERIFY(FramesUntil([&] { return !player_->IsPlaying() && player_->CurrentTimeMs() > 9800.0f; }));
    Key(Qt::Key_Home);
    Frame();
    QCOMPARE(review_->currentConfigIndex(), 0);
    QCOMPARE(Text("timer"), QStringLiteral("0/%1").arg(kSamples - 1));
    QVERIFY(FramesUntil([&] { return player_->CurrentTimeMs() < 100.0f; }));
}

void AppReviewTest::reopeningAfterBackToLiveWhilePlayingStartsPaused() {
    Click("playBtn");
    QVERIFY(FramesUntil([&] { return player_->IsPlaying(); }));
    QVERIFY(ShowsPlaying(true));
    Click("backButton");
    Frame();
    Open(kName);
    QVERIFY(FramesUntil([&] { return player_->HasMediaInfo(); }));
    QVERIFY(ShowsPlaying(false));
    // The first press of Space plays, the second pauses.
    Key(Qt::Key_Space);
    QVERIFY(ShowsPlaying(true));
    QVERIFY(FramesUntil([&] { return player_->IsPlaying(); }));
    Key(Qt::Key_Space);
    QVERIFY(ShowsPlaying(false));
    QVERIFY(FramesUntil([&] { return !player_->IsPlaying(); }));
}

void AppReviewTest::draggingTheSeekBarPausesMovesTheDataAndResumes() {
    auto* bar = Object<QQuickItem>("videoSeekSlider");
    auto at = [&](double fraction) {
        return bar->mapToScene(QPointF(bar->width() * fraction, bar->height() / 2)).toPoint();
    };
    ShowSample(0);
    Click("playBtn");
    QVERIFY(FramesUntil([&] { return player_->IsPlaying(); }));
    // Held on a playing video: it pauses and the data go where the bar is.
    QTest::mousePress(station_->Window(), Qt::LeftButton, Qt::NoModifier, at(0.5));
    Frame();
    QVERIFY(FramesUntil([&] { return !player_->IsPlaying(); }));
    QVERIFY(std::abs(review_->currentConfigIndex() - 250) <= 2);
    QTest::mouseMove(station_->Window(), at(0.75));
    Frame();
    QVERIFY(std::abs(review_->currentConfigIndex() - 374) <= 2);
    QVERIFY(FramesUntil([&] { return std::abs(player_->CurrentTimeMs() - 7500.0f) < 200.0f; }));  // the video follows
    // Released: it plays on from there.
    QTest::mouseRelease(station_->Window(), Qt::LeftButton, Qt::NoModifier, at(0.75));
    QVERIFY(FramesUntil([&] { return player_->IsPlaying(); }));
    QVERIFY(FramesUntil([&] { return review_->currentConfigIndex() > 380; }));
    Click("PauseBtn");
    QVERIFY(FramesUntil([&] { return !player_->IsPlaying(); }));
    // Held on a paused video, released: it stays paused.
    QTest::mousePress(station_->Window(), Qt::LeftButton, Qt::NoModifier, at(0.2));
    QTest::mouseRelease(station_->Window(), Qt::LeftButton, Qt::NoModifier, at(0.2));
    Frame(5);
    QVERIFY(!player_->IsPlaying());
    QVERIFY(std::abs(review_->currentConfigIndex() - 100) <= 2);
}

void AppReviewTest::theFinishRewindsAndTheIndexFollows() {
    footstation::ScopedLogCapture log;
    Object<fsqt::SliderElement>("videoSeekSlider")->setValue(0.97);
    Frame();
    Click("playBtn");
    // At the end the video is rewound (after the finish notification, not inside it) and, in play
    // mode, the data follow it back to the start.
    QVERIFY(FramesUntil([&] { return log.sink().Contains("finishedEvent"); }));
    // (The video plays on from the start at once: a busy machine's frames may first see it some
    // samples in.)
    QVERIFY(FramesUntil([&] { return review_->currentConfigIndex() < 100; }));
    QVERIFY(player_->CurrentTimeMs() < 2500.0f);
    QVERIFY(review_->isPlayVideo());
    // It plays on from the start: the picture, the data and the controls agree.
    const QImage start = Picture();
    QVERIFY(FramesUntil([&] { return player_->IsPlaying() && review_->currentConfigIndex() > 10; }));
    QVERIFY(ShowsPlaying(true));
    QVERIFY(Picture() != start);
    Click("PauseBtn");
    QVERIFY(FramesUntil([&] { return !player_->IsPlaying(); }));
}

void AppReviewTest::measuresOpenOverThePageForTheRecording() {
    auto* overlay = Object<QQuickItem>("measuresOverlay");
    QVERIFY(!overlay->isVisible());
    Click("measuresButton");
    QVERIFY(overlay->isVisible());
    auto* measures = Object<QObject>("reviewMeasures")->property("measures").value<QObject*>();
    QVERIFY(measures);
    QVERIFY(FramesUntil([&] { return measures->property("loaded").toBool(); }));
    QCOMPARE(measures->property("samples").toInt(), kSamples);
    QVERIFY(station_->Window()->grabWindow().save(QStringLiteral(APP_REVIEW_PNG).replace(QStringLiteral(".png"), QStringLiteral("_measures.png"))));
    Click("measuresCloseButton");
    QVERIFY(!overlay->isVisible());
}

void AppReviewTest::theZoomWindowNarrowsTheChartAndTheMeasuresFollow() {
    Open(kName);
    auto* chart = Object<fsqt::LineChartAdapter>("reviewChart");
    auto* measures = Object<QObject>("reviewMeasures")->property("measures").value<QObject*>();
    auto* slider = Object<QQuickItem>("zoomSlider");
    auto* first = slider->property("first").value<QObject*>();
    auto* second = slider->property("second").value<QObject*>();
    const double last = kSamples - 1;
    // The chart, the slider and the measures all show the window the review holds.
    auto expectWindow = [&](double start, double end) {
        Frame();
        QCOMPARE(review_->zoomStart(), start);
        QCOMPARE(review_->zoomEnd(), end);
        QCOMPARE(first->property("value").toDouble(), start);
        QCOMPARE(second->property("value").toDouble(), end);
        QVERIFY(std::abs(chart->visibleFirst() - last * start / 100) <= 1.0);
        QVERIFY(std::abs(chart->visibleLast() - last * end / 100) <= 1.0);
        const int count = measures->property("spanCount").toInt();
        QVERIFY2(std::abs(count - (last * (end - start) / 100 + 1)) < 2.0, qPrintable(QStringLiteral("%1 samples in %2 … %3 %").arg(count).arg(start).arg(end)));
        QCOMPARE(measures->property("left").toMap().value(QStringLiteral("samples")).toInt(), count);
    };
    expectWindow(0, 100);  // the recording opened unzoomed
    QVERIFY(measures->property("loaded").toBool());  // handed over by the review, no file read

    // Windows as given and as clamped: outside 0 … 100, reversed.
    const struct {
        double start, end, wantStart, wantEnd;
    } cases[] = {{20, 70, 20, 70}, {-5, 30, 0, 30}, {60, 120, 60, 100}, {60, 40, 60, 60}};
    for (const auto& c : cases) {
        review_->setZoom(c.start, c.end);
        expectWindow(c.wantStart, c.wantEnd);
        if (QTest::currentTestFailed()) return;
    }

    // The tooltip line stays on its sample in the zoomed plot.
    review_->setZoom(20, 70);
    ShowSample(250);
    Frame();
    {
        auto* plot = Object<QQuickItem>("chartWheelArea");
        const double at = (250 - chart->visibleFirst()) / (chart->visibleLast() - chart->visibleFirst());
        const double wantX = plot->mapToScene(QPointF(at * plot->width(), 0)).x();
        const double lineX = SceneCentre(Object<QQuickItem>("ToolTipLine")).x();
        QVERIFY2(std::abs(lineX - wantX) < 2.0, qPrintable(QStringLiteral("line at %1, sample at %2").arg(lineX).arg(wantX)));
    }

    // The wheel over the plot zooms about the pointer, also with the measures shown over the page.
    Click("measuresButton");
    auto* wheelArea = Object<QQuickItem>("chartWheelArea");
    const QPointF at = wheelArea->mapToScene(QPointF(wheelArea->width() * 0.25, wheelArea->height() / 2));
    QWheelEvent in(at, at, {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(station_->Window(), &in);
    Frame();
    const double under = 20 + 0.25 * 50;  // the percent under the pointer stays there
    QVERIFY(std::abs(review_->zoomEnd() - review_->zoomStart() - 40) < 1e-3);
    QVERIFY(std::abs(review_->zoomStart() + 0.25 * 40 - under) < 1e-3);
    expectWindow(review_->zoomStart(), review_->zoomEnd());
    if (QTest::currentTestFailed()) return;
    QVERIFY(station_->Window()->grabWindow().save(QStringLiteral(APP_REVIEW_PNG).replace(QStringLiteral(".png"), QStringLiteral("_zoom.png"))));
    // Zooming in stops at ten samples; zooming out at the whole recording.
    for (int i = 0; i < 40; ++i) review_->zoomAbout(0.5, 0.5);
    QVERIFY(std::abs((review_->zoomEnd() - review_->zoomStart()) / 100 * last - 10) < 1e-3);
    for (int i = 0; i < 40; ++i) review_->zoomAbout(0.9, 2.0);
    expectWindow(0, 100);

    // The reset button and a newly opened recording show the whole recording.
    review_->setZoom(20, 70);
    Click("measuresCloseButton");
    Frame();
    Click("zoomResetButton");
    expectWindow(0, 100);
    QCOMPARE(measures->property("spanCount").toInt(), kSamples);
    review_->setZoom(30, 40);
    Open(kName);
    QVERIFY(FramesUntil([&] { return review_->hasRecording(); }));
    expectWindow(0, 100);

    // A data file without a recording leaves nothing to measure, not the recording before.
    Open(kNoRecording);
    Frame();
    QVERIFY(!review_->hasRecording());
    QVERIFY(!measures->property("loaded").toBool());
    QCOMPARE(measures->property("samples").toInt(), 0);
}

void AppReviewTest::exportWritesTheZoomWindowUnderTheRecordingsName() {
    Open(kName);
    review_->setZoom(20, 70);
    Frame();
    auto* measures = Object<QObject>("reviewMeasures")->property("measures").value<QObject*>();
    const int first = static_cast<int>(std::ceil((kSamples - 1) * 0.2)), count = measures->property("spanCount").toInt();
    QVERIFY(count > 200 && count < 300);
    Click("measuresButton");
    for (int n = 1; n <= 2; ++n) {
        Click("exportButton");
        QVERIFY(FramesUntil([&] { return !measures->property("exportPath").toString().isEmpty(); }));
        // recording_….csv, then recording_…-2.csv: never the doubled extension, never replaced.
        const std::string stem = std::filesystem::path(kName).stem().string() + (n == 1 ? "" : "-2");
        const std::filesystem::path want = dataRoot_.path() / "export" / (stem + ".csv");
        QCOMPARE(measures->property("exportPath").toString(), QString::fromStdString(want.string()));
        std::ifstream in(want);
        std::string line, firstRow;
        int rows = -1;  // the header
        while (std::getline(in, line))
            if (++rows == 1) firstRow = line;
        QCOMPARE(rows, count);
        QVERIFY2(firstRow.starts_with(std::to_string(first) + ","), firstRow.c_str());
    }
    Click("measuresCloseButton");
    review_->resetZoom();
}

void AppReviewTest::theChartSeeksOnAClickFitsItsAxisAndFollowsTheSample() {
    Open(kName);
    auto* chart = Object<fsqt::LineChartAdapter>("reviewChart");
    auto* plot = Object<QQuickItem>("chartWheelArea");
    // A click on the plot goes to the sample under the pointer, paused.
    const struct {
        double zoomStart, zoomEnd, at;
    } clicks[] = {{0, 100, 0.25}, {40, 60, 0.5}, {40, 60, 0.0}};
    for (const auto& c : clicks) {
        review_->setZoom(c.zoomStart, c.zoomEnd);
        Frame();
        const double want = chart->visibleFirst() + c.at * (chart->visibleLast() - chart->visibleFirst());
        QTest::mouseClick(station_->Window(), Qt::LeftButton, Qt::NoModifier,
                          plot->mapToScene(QPointF(c.at * plot->width() + (c.at == 0 ? 1 : 0), plot->height() / 2)).toPoint());
        Frame();
        QVERIFY2(std::abs(review_->currentConfigIndex() - want) <= 2.0,
                 qPrintable(QStringLiteral("%1 against %2").arg(review_->currentConfigIndex()).arg(want)));
        QVERIFY(!review_->isPlayVideo());
    }
    // The value axis fits the window: 20 in all in the first half, 70 in the second.
    Open(kStepUp);
    Frame();
    QCOMPARE(chart->yMax(), 80.0);
    review_->setZoom(0, 40);
    Frame();
    QVERIFY2(chart->yMax() >= 20.0 && chart->yMax() < 30.0, qPrintable(QString::number(chart->yMax())));
    // The sample cursor stays in view: End turns the window to the end, Home back to the start.
    Key(Qt::Key_End);
    Frame(2);
    QCOMPARE(review_->currentConfigIndex(), kSamples - 1);
    QCOMPARE(review_->zoomEnd(), 100.0);
    QVERIFY(std::abs(review_->zoomEnd() - review_->zoomStart() - 40) < 1e-6);
    Key(Qt::Key_Home);
    Frame(2);
    QCOMPARE(review_->zoomStart(), 0.0);
    QVERIFY(std::abs(review_->zoomEnd() - 40) < 1e-6);
    review_->resetZoom();
}

void AppReviewTest::theThreeMarkersOfThe3DViewStandApart() {
    // Both feet at their own plate's centre with equal loads: the markers are a plate apart, the
    // combined one half-way, each in its colour (left blue, right orange, both white).
    Open(kCentred);
    Frame(3);
    auto* view = qvariant_cast<QQuickItem*>(Object<QQuickItem>("footView3D")->property("view3D"));
    QVERIFY(view && view->isVisible());
    const QRectF area = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
    const QImage image = station_->Window()->grabWindow().copy(area.toAlignedRect());
    struct Colour {
        const char* name;
        std::function<bool(QRgb)> is;
        double x = 0, y = 0;
        int n = 0;
    } colours[] = {
        {"blue", [](QRgb c) { return qBlue(c) > 150 && qBlue(c) > qRed(c) + 60 && qGreen(c) < qBlue(c) - 20; }},
        {"orange", [](QRgb c) { return qRed(c) > 150 && qRed(c) > qBlue(c) + 80 && qGreen(c) > 60 && qGreen(c) < qRed(c) - 30; }},
        {"white", [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; }},
    };
    // Below the legend and the plate's blue toes' edge: the markers' bodies.
    for (int y = image.height() * 3 / 10; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            for (Colour& c : colours)
                if (c.is(image.pixel(x, y))) {
                    c.x += x;
                    c.y += y;
                    ++c.n;
                }
    for (Colour& c : colours) {
        QVERIFY2(c.n >= 20, qPrintable(QStringLiteral("%1: %2 pixels").arg(QLatin1String(c.name)).arg(c.n)));
        c.x /= c.n;
        c.y /= c.n;
    }
    // Blue left of white left of orange, each well apart on the screen.
    QVERIFY2(colours[0].x + 20 < colours[2].x && colours[2].x + 20 < colours[1].x,
             qPrintable(QStringLiteral("blue %1, white %2, orange %3").arg(colours[0].x).arg(colours[2].x).arg(colours[1].x)));
}

void AppReviewTest::everyTextOfThePageIsLegibleAt1280By720() {
    Open(kName);
    Frame(3);
    // The page is drawn on the 1920 × 1080 canvas: at 1280 × 720 a text of 18 reference pixels is
    // 12 pixels high, the least that reads well there. Every text shown, the measures panel's too.
    Click("measuresButton");
    Frame();
    QStringList small;
    std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
        if (!item->isVisible()) return;
        if (item->inherits("QQuickText")) {
            const QFont font = item->property("font").value<QFont>();
            const QString text = item->property("text").toString();
            if (!text.trimmed().isEmpty() && font.pixelSize() < 18) small << QStringLiteral("%1 (%2 px)").arg(text).arg(font.pixelSize());
        }
        for (QQuickItem* child : item->childItems()) visit(child);
    };
    visit(Object<QQuickItem>("reviewPage"));
    Click("measuresCloseButton");
    QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral("; "))));
}

void AppReviewTest::recordingsThatCannotBeReadSaySo() {
    Open(kDataOnly);
    QVERIFY(review_->loadError().isEmpty());
    QCOMPARE(player_->status(), QStringLiteral("missing"));
    QVERIFY(Object<QQuickItem>("videoErrorText")->isVisible());

    Open(kBadVideo);
    QVERIFY(review_->loadError().isEmpty());
    QVERIFY(FramesUntil([&] { return player_->status() == QStringLiteral("error"); }));
    QVERIFY(Object<QQuickItem>("videoErrorText")->isVisible());
    QVERIFY(!player_->HasMediaInfo());

    Open(kBroken);
    QVERIFY(review_->loadError().contains(QString::fromStdString(kBroken)));
    QVERIFY(Object<QQuickItem>("loadErrorText")->isVisible());
    QVERIFY(!Object<QQuickItem>("videoErrorText")->isVisible());

    Open(kNotData);
    QVERIFY2(!review_->loadError().isEmpty(), "a data file that is not a recording");
    QVERIFY(Object<QQuickItem>("loadErrorText")->isVisible());

    Open(kName);  // a good one clears both
    QVERIFY(review_->loadError().isEmpty());
    QVERIFY(FramesUntil([&] { return player_->HasMediaInfo(); }));
    QCOMPARE(player_->status(), QStringLiteral("ready"));
    QVERIFY(!Object<QQuickItem>("videoErrorText")->isVisible());
    QVERIFY(!Object<QQuickItem>("loadErrorText")->isVisible());
}

// The data file is read on a worker: the frame loop runs and the window presents while it reads,
// the page says how far the read has come, and a newer opening stops the read it supersedes.
void AppReviewTest::anHourLongRecordingLoadsWhileTheFramesGoOn() {
    constexpr int kHourSamples = 180000;
    {
        footstation::Pressure1 p;
        p.zuoList.resize(kHourSamples);
        p.youList.resize(kHourSamples);
        for (int i = 0; i < kHourSamples; ++i) {
            p.zuoList[i].sum = static_cast<float>(30 + i % 7);
            p.youList[i].sum = static_cast<float>(30 + i % 11);
            p.zuoList[i].posX = static_cast<float>(i % 101) - 50.0f;
        }
        WriteFile(dataRoot_.path() / "yalidian" / (kHourLong + ".txt"), footstation::WriteDataFileText(p));
    }
    auto* progressText = Object<QQuickItem>("loadProgressText");
    std::atomic<int> presented{0};
    const QMetaObject::Connection counting = connect(station_->Window(), &QQuickWindow::frameSwapped, this,
                                                     [&] { presented.fetch_add(1); }, Qt::DirectConnection);
    const double delay = review_->panel().progressDelaySeconds;
    review_->panel().progressDelaySeconds = 0.0;  // the line from the first frame on (no real-time blink)
    for (const bool superseded : {true, false}) {
        QMetaObject::invokeMethod(station_->Window(), "openRecording", Q_ARG(QVariant, QVariant(QString::fromStdString(kHourLong))));
        QVERIFY(review_->loading());
        int loopFrames = 0, presentedWhileLoading = -presented.load();
        QSet<QString> lines;
        while (review_->loading() && loopFrames < 100000) {
            Frame();
            QTest::qWait(2);  // the window draws what the frame changed
            ++loopFrames;
            if (review_->loading() && progressText->isVisible()) lines.insert(progressText->property("text").toString());
            if (superseded && loopFrames == 3) Open(kName);  // a newer opening: the long read stops
        }
        presentedWhileLoading += presented.load();
        if (superseded) {
            QVERIFY(!review_->loading());
            QCOMPARE(review_->panel().pressure1->zuoList->size(), std::size_t{kSamples});
            continue;
        }
        QVERIFY2(review_->loadError().isEmpty(), qPrintable(review_->loadError()));
        // Frames went on while it read, and the window showed how far the read had come.
        QVERIFY2(loopFrames >= 3, qPrintable(QString::number(loopFrames)));
        QVERIFY2(presentedWhileLoading >= 1, qPrintable(QString::number(presentedWhileLoading)));
        QVERIFY(!lines.isEmpty());
        for (const QString& line : lines) QVERIFY2(line.startsWith(QStringLiteral("Reading the recording's data: ")) && line.endsWith(QStringLiteral(" %")), qPrintable(line));
        QVERIFY(!progressText->isVisible() || progressText->property("text").toString().isEmpty());
        auto* chart = Object<fsqt::LineChartAdapter>("reviewChart");
        Frame();
        QCOMPARE(chart->dataCount(), kHourSamples);
        QCOMPARE(chart->label(kHourSamples - 1), QString::number(kHourSamples));
        QCOMPARE(review_->panel().pressure1->youList->size(), std::size_t{kHourSamples});
    }
    review_->panel().progressDelaySeconds = delay;
    disconnect(counting);
}

void AppReviewTest::unreadableVideosStillShowTheData() {
    // Sample 0 of the swaying person carries 32 on the left foot.
    const QString left0 = QString::number(32);
    const struct {
        const std::string* name;
        const char* says;
    } cases[] = {{&kDataOnly, "missing"}, {&kBadVideo, "cannot be played"}, {&kCutVideo, "cannot be played"},
                 {&kPipeVideo, "named pipe"}};
    for (const auto& c : cases) {
        Open(*c.name);
        QVERIFY2(FramesUntil([&] { return !player_->errorText().isEmpty(); }), qPrintable(QString::fromStdString(*c.name) + QStringLiteral(" ") + player_->status() + QStringLiteral(" ") + QString::number(player_->DurationMs())));
        Frame(2);
        QVERIFY2(player_->errorText().contains(QLatin1String(c.says)), qPrintable(player_->errorText()));
        QVERIFY(Object<QQuickItem>("videoErrorText")->isVisible());
        QVERIFY(review_->loadError().isEmpty());
        QVERIFY2(Text("zuoData1Text") == left0, qPrintable(QString::fromStdString(*c.name) + QStringLiteral(": ") + Text("zuoData1Text")));
        // The slider, the steps and End still move the data.
        ShowSample(100);
        Click("nextFrameButton");
        Frame();
        QCOMPARE(review_->currentConfigIndex(), 101);
        Key(Qt::Key_End);
        Frame();
        QCOMPARE(Text("timer"), QStringLiteral("%1/%1").arg(kSamples - 1));
    }
}

void AppReviewTest::sharesThatAreNotNumbersShowADash() {
    Open(kNotNumbers);
    Frame(2);
    // Sample 0: the left load is −∞, so its share is; sample 1: NaN makes both shares NaN.
    ShowSample(0);
    QCOMPARE(Text("zuojiaoSliderText"), QStringLiteral("–"));
    ShowSample(1);
    QCOMPARE(Text("zuojiaoSliderText"), QStringLiteral("–"));
    QCOMPARE(Text("youjiaoSliderText"), QStringLiteral("–"));
    ShowSample(2);
    QVERIFY(Text("zuojiaoSliderText").endsWith(QLatin1Char('%')));
}

void AppReviewTest::aRecordingMadeCalibratedShowsItsLoadsInKg() {
    // Left 10 then 40 units, right 10 then 30: in kg with the recording's own factors (0.1 and
    // 0.05 kg a unit), the shares and the percentages of sample 0 of those kg, not of the units.
    const struct {
        const std::string* name;
        const char* unit;
        QStringList first, last;  // left, right, both at the first and the last sample
        QStringList lastShares, lastOfFirst;  // the last sample's shares and % of sample 0
    } cases[] = {{&kCalibrated, "kg", {"1.0", "0.5", "1.5"}, {"4.0", "1.5", "5.5"}, {"72%", "27%"}, {"267", "100", "367"}},
                 {&kStepUp, "total units", {"10", "10", "20"}, {"40", "30", "70"}, {"57%", "42%"}, {"200", "150", "350"}}};
    for (const auto& c : cases) {
        Open(*c.name);
        Frame(2);
        QCOMPARE(review_->property("loadUnit").toString(), QString::fromLatin1(c.unit));
        QCOMPARE(Object<QQuickItem>("loadAxisUnit")->property("text").toString(), QStringLiteral("load, %1").arg(QLatin1String(c.unit)));
        QCOMPARE(Object<QQuickItem>("zuoData1Text")->property("unitWords").toString(), QString::fromLatin1(c.unit));
        for (const auto& [sample, expected] : {std::pair{0, c.first}, std::pair{kSamples - 1, c.last}}) {
            ShowSample(sample);
            QCOMPARE((QStringList{Text("zuoData1Text"), Text("youData1Text"), Text("heData1Text")}), expected);
        }
        QCOMPARE((QStringList{Text("zuojiaoSliderText"), Text("youjiaoSliderText")}), c.lastShares);
        QCOMPARE((QStringList{Text("zuoData2Text"), Text("youData2Text"), Text("heData2Text")}), c.lastOfFirst);
        // The chart in the same unit: its axis reaches just above the last combined load.
        const double top = Object<fsqt::LineChartAdapter>("reviewChart")->yMax(), both = c.last[2].toDouble();
        QVERIFY2(top >= both && top < 2 * both, qPrintable(QString::number(top)));
        // The cursor's markers on that axis, inside the plot, each at its load's height.
        for (const auto& [marker, value] : {std::pair{"ToolTipZuoPoint", c.last[0]}, std::pair{"ToolTipYouPoint", c.last[1]},
                                            std::pair{"ToolTipHePoint", c.last[2]}}) {
            const double y = Object<fsqt::ScreenElementItem>(marker)->AnchoredPosition().y;
            QVERIFY2(y > 0 && y <= 350, marker);
            QVERIFY2(std::abs(y / Object<fsqt::ScreenElementItem>("ToolTipHePoint")->AnchoredPosition().y - value.toDouble() / both) < 1e-4,
                     marker);
        }
    }
}

void AppReviewTest::anyFiniteLoadIsChartedWithoutACrashOrAHang() {
    // The value axis fits the largest value shown with a few ticks: before, a range of 1e6 met the
    // last recording's tick interval (a hang) and 1e8 crashed inside Qt Charts.
    auto* chart = Object<fsqt::LineChartAdapter>("reviewChart");
    for (std::size_t i = 0; i < std::size(kHugeLoads); ++i) {
        Open(kStepUp);  // a small axis first, as an operator would come from another recording
        Frame(2);
        Open(HugeLoadName(i));
        Frame(2);
        const double top = chart->yMax(), load = kHugeLoads[i];
        QVERIFY(review_->loadError().isEmpty());
        QVERIFY2(std::isfinite(top) && top > 0, qPrintable(QString::number(top)));
        if (load > 0) QVERIFY2(top >= load && top <= 2 * static_cast<double>(load), qPrintable(QString::number(top)));
        else QVERIFY2(top < 100, qPrintable(QString::number(top)));  // the swaying loads alone
        ShowSample(kSamples / 2);
        QVERIFY(!station_->Window()->grabWindow().isNull());
    }
}

void AppReviewTest::aSideFileThatCannotBeUsedIsNamedAndTheLoadsStayInUnits() {
    // Before, a factor of 3.5 was used as written (loads 35 times too large) and a named pipe
    // froze the review.
    const struct {
        const std::string* name;
        const char* says;
    } cases[] = {{&kBadSideFile, "the left plate's factor 3.5 is outside its plausible"}, {&kPipeSideFile, "it is a named pipe"}};
    for (const auto& c : cases) {
        Open(*c.name);
        Frame(2);
        QVERIFY(review_->loadError().isEmpty());
        QCOMPARE(review_->property("loadUnit").toString(), QStringLiteral("total units"));
        QVERIFY2(review_->calibrationNote().startsWith(QStringLiteral("the calibration side file is refused, loads in units: ")),
                 qPrintable(review_->calibrationNote()));
        QVERIFY2(review_->calibrationNote().contains(QLatin1String(c.says)), qPrintable(review_->calibrationNote()));
        QVERIFY(Object<QQuickItem>("calibrationNoteText")->isVisible());
    }
    Open(kName);
    Frame(2);
    QVERIFY(!Object<QQuickItem>("calibrationNoteText")->isVisible());
}

void AppReviewTest::backToLiveShowsTheLineAgain() {
    const QImage image = station_->Window()->grabWindow();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(QStringLiteral(APP_REVIEW_PNG), "PNG"));
    Click("backButton");
    Frame();
    QVERIFY(!Object<QQuickItem>("reviewPage")->isVisible());
    QVERIFY(Object<QQuickItem>("livePage")->isVisible());
    QVERIFY(Object<fsqt::LineLayer>("lineLayer")->line(QStringLiteral("PointLine"))->isVisible());
    // Closed, the review is switched off: its chart and trails are empty.
    QCOMPARE(Object<fsqt::LineChartAdapter>("reviewChart")->dataCount(), 0);
    QVERIFY(Line("zuopointLine")->Points().empty());
    QVERIFY2(station_->QmlWarnings().isEmpty(), qPrintable(station_->QmlWarnings().join(QLatin1Char('\n'))));
}

void AppReviewTest::decimationKeepsEachColumnsExtremesInOrder() {
    std::vector<QPointF> points;
    for (int i = 0; i < 1000; ++i) points.emplace_back(i, i % 10 == 3 ? 1000.0 + i : i % 10 == 7 ? -1000.0 - i : 0.5);
    // Ten columns of 100 points: each keeps its highest and its lowest point, in their order.
    const QList<QPointF> shown = fsqt::DecimateMinMax(points, 0, points.size(), 10);
    QCOMPARE(shown.size(), 20);
    for (int c = 0; c < 10; ++c) {
        QCOMPARE(shown[2 * c], points[static_cast<std::size_t>(100 * c + 93)]);      // the highest
        QCOMPARE(shown[2 * c + 1], points[static_cast<std::size_t>(100 * c + 97)]);  // the lowest
    }
    // A slice, and few enough points to show them all.
    const QList<QPointF> few = fsqt::DecimateMinMax(points, 500, 520, 10);
    QCOMPARE(few.size(), 20);
    QCOMPARE(few.front(), points[500]);
    QVERIFY(fsqt::DecimateMinMax(points, 10, 10, 10).isEmpty());
}

void AppReviewTest::openOnTheCommandLineGrabsTheReviewPage() {
    const std::filesystem::path shot = dataRoot_.path() / "review.png";
    const auto run = footstation::test::RunCommand(
        footstation::test::ShellQuote(FOOTSTATION_PATH) + " --size 960x540 --left-port 0 --right-port 0 --mat-port 0 --mat2-port 0 " +
        "--diag-port 0 --diag1-port 0 --data-root " + footstation::test::ShellQuote(dataRoot_.path().string()) + " --open " + kName +
        " --screenshot " + footstation::test::ShellQuote(shot.string()) + " --after 2 2>&1");
    QVERIFY2(run.exitCode == 0, run.output.c_str());  // 0: grabbed, and no QML warning
    // The review page, not the live one: the chart's white combined series is drawn.
    QImage image(QString::fromStdString(shot.string()));
    QCOMPARE(image.size(), QSize(960, 540));
    QVERIFY(run.output.find("review page has no") == std::string::npos);
    int white = 0;
    for (int y = image.height() / 2; y < image.height(); ++y)
        for (int x = 0; x < image.width() * 2 / 3; ++x) white += image.pixel(x, y) == qRgb(255, 255, 255);
    QVERIFY2(white > 100, qPrintable(QString::number(white)));
}

void AppReviewTest::theWindowPresentsAtMostOneFramePerLoopFrame() {
    // Asked for a frame every 4 ms (faster than the display's refresh), the window presents no
    // more frames than the loop runs, one a refresh.
    QQuickWindow* window = station_->Window();
    fsqt::WindowFrameDriver driver(*station_, *window);
    driver.Start();
    const std::int64_t frames0 = driver.FramesPresented(), ticks0 = driver.Ticks();
    for (int i = 0; i < 75; ++i) {
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window, &request);
        QTest::qWait(4);
    }
    QTest::qWait(50);
    driver.Stop();
    const std::int64_t frames = driver.FramesPresented() - frames0, ticks = driver.Ticks() - ticks0;
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    QVERIFY2(frames <= ticks + 1, qPrintable(QStringLiteral("%1 frames in %2 loop frames").arg(frames).arg(ticks)));
}

void AppReviewTest::cleanupTestCase() {
    const QStringList warnings = CloseStation();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

int main(int argc, char** argv) {
    // As the application does: the FFmpeg backend of Qt Multimedia, chosen before the application.
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    AppReviewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "app_review_test.moc"
