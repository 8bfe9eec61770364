#pragma once
// The scene's review (QML type DataPanel): owns the station's DataPanel and links it to the review
// page. The chart, the video player, the line layer of the trails, the 3D view's camera and the
// page's widgets (a ReviewWidgets, one property per field of the component of the same name) are
// handed over as properties.
//
// open(name) opens a recording by its video's file name (the recordings list calls it): the
// review is switched on, shows its page and loads. close() hides the page and switches the review
// off, which empties the chart and the trails. While a load runs `loading` is true; a load that
// fails leaves its reason (the loader's outcome) in `loadError`; a read that takes longer than a
// blink says how far it has come in `loadProgress` (the frames go on meanwhile: it reads on a
// worker).
//
// Play state: `isPlayVideo` is the component's play mode, published at once by every control; the
// page shows its play and pause buttons and its playing indicator from it alone.
//
// The chart's zoom window: setZoom(start, end) in percent of the x axis (clamped to 0 … 100),
// published as `zoomStart`/`zoomEnd`; each recording opens unzoomed. A window the present sample
// leaves (playing, stepping, a jump) moves on to show it, keeping its width; the value axis fits
// the window. The balance measures linked as
// `measures` get each loaded recording (so its file is read once) and measure the zoom window.

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

#include "qt/balance_measures_object.h"
#include "qt/cell_grid_item.h"
#include "qt/component_object.h"
#include "qt/line_chart_adapter.h"
#include "qt/screen_line_item.h"
#include "qt/video_player_adapter.h"
#include "qt/widget_items.h"
#include "review/data_panel.h"

namespace fsqt {

// The review page's widgets, each under the name of the DataPanel field it serves.
class ReviewWidgets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(fsqt::TextElement* timer MEMBER timer NOTIFY changed)
    Q_PROPERTY(fsqt::TextElement* zuokaifangText MEMBER zuokaifangText NOTIFY changed)
    Q_PROPERTY(fsqt::TextElement* youkaifangText MEMBER youkaifangText NOTIFY changed)
    Q_PROPERTY(fsqt::TextElement* zuoData1Text MEMBER zuoData1Text NOTIFY changed)
    Q_PROPERTY(fsqt::TextElement* youData1Text MEMBER youData1Text NOTIFY changed)
    Q_PROPERTY(fsqt::TextElement* heData1Text MEMBER heData1Text NOTIFY changed)
    Q_PROPERTY(fsqt::TextElement* zuoData2Text MEMBER zuoData2Text NOTIFY changed)
    Q_PROPERTY(fsqt::TextElement* youData2Text MEMBER youData2Text NOTIFY changed)
    Q_PROPERTY(fsqt::TextElement* heData2Text MEMBER heData2Text NOTIFY changed)
    Q_PROPERTY(fsqt::TextElement* zuojiaoSliderText MEMBER zuojiaoSliderText NOTIFY changed)
    Q_PROPERTY(fsqt::TextElement* youjiaoSliderText MEMBER youjiaoSliderText NOTIFY changed)
    Q_PROPERTY(fsqt::TextElement* zuoToolTipText MEMBER zuoToolTipText NOTIFY changed)
    Q_PROPERTY(fsqt::TextElement* youToolTipText MEMBER youToolTipText NOTIFY changed)
    Q_PROPERTY(fsqt::TextElement* heToolTipText MEMBER heToolTipText NOTIFY changed)
    Q_PROPERTY(fsqt::TextElement* yalixianText MEMBER yalixianText NOTIFY changed)
    Q_PROPERTY(fsqt::TextElement* zhanweikuanText MEMBER zhanweikuanText NOTIFY changed)
    Q_PROPERTY(fsqt::SliderElement* videoSeekSlider MEMBER videoSeekSlider NOTIFY changed)
    Q_PROPERTY(fsqt::SliderElement* zuojiaoSlider MEMBER zuojiaoSlider NOTIFY changed)
    Q_PROPERTY(fsqt::SliderElement* youjiaoSlider MEMBER youjiaoSlider NOTIFY changed)
    Q_PROPERTY(fsqt::ScreenElementItem* tempZuo MEMBER tempZuo NOTIFY changed)
    Q_PROPERTY(fsqt::ScreenElementItem* tempYou MEMBER tempYou NOTIFY changed)
    Q_PROPERTY(fsqt::ScreenElementItem* tempHe MEMBER tempHe NOTIFY changed)
    Q_PROPERTY(fsqt::ScreenElementItem* tempZuoMinPoint MEMBER tempZuoMinPoint NOTIFY changed)
    Q_PROPERTY(fsqt::ScreenElementItem* tempZuoMaxPoint MEMBER tempZuoMaxPoint NOTIFY changed)
    Q_PROPERTY(fsqt::ScreenElementItem* tempYouMinPoint MEMBER tempYouMinPoint NOTIFY changed)
    Q_PROPERTY(fsqt::ScreenElementItem* tempYouMaxPoint MEMBER tempYouMaxPoint NOTIFY changed)
    Q_PROPERTY(fsqt::ScreenElementItem* zuoPoint MEMBER zuoPoint NOTIFY changed)
    Q_PROPERTY(fsqt::ScreenElementItem* youPoint MEMBER youPoint NOTIFY changed)
    Q_PROPERTY(fsqt::ScreenElementItem* zhongxinPoint MEMBER zhongxinPoint NOTIFY changed)
    Q_PROPERTY(fsqt::ScreenElementItem* toolTipLine MEMBER toolTipLine NOTIFY changed)
    Q_PROPERTY(fsqt::ScreenElementItem* toolTipZuoPoint MEMBER toolTipZuoPoint NOTIFY changed)
    Q_PROPERTY(fsqt::ScreenElementItem* toolTipYouPoint MEMBER toolTipYouPoint NOTIFY changed)
    Q_PROPERTY(fsqt::ScreenElementItem* toolTipHePoint MEMBER toolTipHePoint NOTIFY changed)
    Q_PROPERTY(fsqt::CellGridItem* zuojiao MEMBER zuojiao NOTIFY changed)
    Q_PROPERTY(fsqt::CellGridItem* youjiao MEMBER youjiao NOTIFY changed)

public:
    using QObject::QObject;
    // Links the widgets to the component's fields (a widget left unset stays unlinked).
    void LinkTo(footstation::DataPanel& p) const;

    TextElement* timer = nullptr;
    TextElement* zuokaifangText = nullptr;
    TextElement* youkaifangText = nullptr;
    TextElement* zuoData1Text = nullptr;
    TextElement* youData1Text = nullptr;
    TextElement* heData1Text = nullptr;
    TextElement* zuoData2Text = nullptr;
    TextElement* youData2Text = nullptr;
    TextElement* heData2Text = nullptr;
    TextElement* zuojiaoSliderText = nullptr;
    TextElement* youjiaoSliderText = nullptr;
    TextElement* zuoToolTipText = nullptr;
    TextElement* youToolTipText = nullptr;
    TextElement* heToolTipText = nullptr;
    TextElement* yalixianText = nullptr;
    TextElement* zhanweikuanText = nullptr;
    SliderElement* videoSeekSlider = nullptr;
    SliderElement* zuojiaoSlider = nullptr;
    SliderElement* youjiaoSlider = nullptr;
    ScreenElementItem* tempZuo = nullptr;
    ScreenElementItem* tempYou = nullptr;
    ScreenElementItem* tempHe = nullptr;
    ScreenElementItem* tempZuoMinPoint = nullptr;
    ScreenElementItem* tempZuoMaxPoint = nullptr;
    ScreenElementItem* tempYouMinPoint = nullptr;
    ScreenElementItem* tempYouMaxPoint = nullptr;
    ScreenElementItem* zuoPoint = nullptr;
    ScreenElementItem* youPoint = nullptr;
    ScreenElementItem* zhongxinPoint = nullptr;
    ScreenElementItem* toolTipLine = nullptr;
    ScreenElementItem* toolTipZuoPoint = nullptr;
    ScreenElementItem* toolTipYouPoint = nullptr;
    ScreenElementItem* toolTipHePoint = nullptr;
    CellGridItem* zuojiao = nullptr;
    CellGridItem* youjiao = nullptr;

signals:
    void changed();
};

class DataPanelObject : public ComponentObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DataPanel)
    Q_PROPERTY(QQuickItem* root READ root WRITE setRoot NOTIFY linksChanged)
    Q_PROPERTY(fsqt::ReviewWidgets* widgets READ widgets WRITE setWidgets NOTIFY linksChanged)
    Q_PROPERTY(fsqt::VideoPlayerAdapter* mediaPlayer READ mediaPlayer WRITE setMediaPlayer NOTIFY linksChanged)
    Q_PROPERTY(fsqt::LineChartAdapter* chart READ chart WRITE setChart NOTIFY linksChanged)
    Q_PROPERTY(fsqt::LineLayer* lineDrawing READ lineDrawing WRITE setLineDrawing NOTIFY linksChanged)
    // The 3D view's eased camera (a component object whose component is a CameraMove); may stay
    // null: the review runs without a 3D view.
    Q_PROPERTY(QObject* smoothUi3DCamera READ smoothUi3DCamera WRITE setSmoothUi3DCamera NOTIFY linksChanged)
    // The balance measures of the zoom window; may stay null.
    Q_PROPERTY(fsqt::BalanceMeasuresObject* measures READ measures WRITE setMeasures NOTIFY linksChanged)
    // The chart's zoom window, in percent of the x axis.
    Q_PROPERTY(double zoomStart READ zoomStart NOTIFY zoomChanged)
    Q_PROPERTY(double zoomEnd READ zoomEnd NOTIFY zoomChanged)
    // State, published after every frame.
    Q_PROPERTY(QString recordingName READ recordingName NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
    // While a load reads for longer than a blink: how far it has come ("Reading the recording's
    // data: 42 %"); empty otherwise.
    Q_PROPERTY(QString loadProgress READ loadProgress NOTIFY stateChanged)
    Q_PROPERTY(bool hasRecording READ hasRecording NOTIFY stateChanged)
    // "kg" for a recording made with both plates calibrated, else "total units".
    Q_PROPERTY(QString loadUnit READ loadUnit NOTIFY stateChanged)
    Q_PROPERTY(QString calibrationNote READ calibrationNote NOTIFY stateChanged)
    Q_PROPERTY(int currentConfigIndex READ currentConfigIndex NOTIFY stateChanged)
    Q_PROPERTY(double currentConfigScalMax READ currentConfigScalMax NOTIFY stateChanged)
    Q_PROPERTY(bool isPlayVideo READ isPlayVideo NOTIFY stateChanged)

public:
    explicit DataPanelObject(QObject* parent = nullptr);
    ~DataPanelObject() override;

    footstation::DataPanel& panel() { return panel_; }
    footstation::Component& component() override { return panel_; }
    void Publish() override;
    void componentComplete() override;

    QQuickItem* root() const { return root_; }
    void setRoot(QQuickItem* item);
    ReviewWidgets* widgets() const { return widgets_; }
    void setWidgets(ReviewWidgets* w);
    VideoPlayerAdapter* mediaPlayer() const { return player_; }
    void setMediaPlayer(VideoPlayerAdapter* p);
    LineChartAdapter* chart() const { return chart_; }
    void setChart(LineChartAdapter* c);
    LineLayer* lineDrawing() const { return lineLayer_; }
    void setLineDrawing(LineLayer* l);
    QObject* smoothUi3DCamera() const { return camera_; }
    void setSmoothUi3DCamera(QObject* c);
    BalanceMeasuresObject* measures() const { return measures_; }
    void setMeasures(BalanceMeasuresObject* m);
    double zoomStart() const { return dataZoom_.start; }
    double zoomEnd() const { return dataZoom_.end; }

    QString recordingName() const { return name_; }
    bool loading() const { return loading_; }
    QString loadError() const { return loadError_; }
    QString loadProgress() const { return loadProgress_; }
    bool hasRecording() const { return panel_.pressure1 != nullptr; }
    QString loadUnit() const { return panel_.LoadsInKg() ? QStringLiteral("kg") : QStringLiteral("total units"); }
    QString calibrationNote() const { return QString::fromStdString(panel_.recordingCalibrationNote); }
    int currentConfigIndex() const { return panel_.currentConfigIndex; }
    double currentConfigScalMax() const { return panel_.currentConfigScalMax; }
    bool isPlayVideo() const { return panel_.isPlayVideo; }

    // Opens a recording by its video's file name and shows the page; before the review has
    // started (the first frame), the opening waits for it.
    Q_INVOKABLE void open(const QString& name);
    Q_INVOKABLE void close();
    // Plays the opened recording from `seconds` on, once its data and video are there (benchmarks
    // and screenshots of a playing review).
    Q_INVOKABLE void playFrom(double seconds);
    // The video controls.
    // The video controls; what they change of the play state is published at once.
    Q_INVOKABLE void onPlayButton();
    Q_INVOKABLE void onPauseButton();
    Q_INVOKABLE void togglePlay() { panel_.isPlayVideo ? onPauseButton() : onPlayButton(); }
    Q_INVOKABLE void onNextFrame();
    Q_INVOKABLE void onPrevFrame();
    // Pauses on sample `index` (limited to the recording): a click on the chart, Home and End.
    Q_INVOKABLE void goToSample(int index);
    Q_INVOKABLE void goToFirstSample() { goToSample(0); }
    Q_INVOKABLE void goToLastSample() { goToSample(static_cast<int>(panel_.currentConfigScalMax)); }
    Q_INVOKABLE void onVideoSliderDown() { panel_.OnVideoSliderDown(); }
    Q_INVOKABLE void onVideoSliderUp() { panel_.OnVideoSliderUp(); }
    // The chart's zoom: a window in percent; the whole recording; the window scaled by `factor`
    // (below 1 zooms in) about the point `at` (0 … 1 across the window), as the mouse wheel does,
    // never narrower than kMinZoomSamples samples.
    Q_INVOKABLE void setZoom(double start, double end);
    Q_INVOKABLE void resetZoom() { setZoom(0.0, 100.0); }
    Q_INVOKABLE void zoomAbout(double at, double factor);
    static constexpr double kMinZoomSamples = 10.0;

signals:
    void linksChanged();
    void stateChanged();
    void zoomChanged();

private:
    class ItemObject;
    void PublishPlayState();
    // Runs a control of the component and publishes the play state it leaves.
    void Control(void (footstation::DataPanel::*operation)());
    void Open(const QString& name);
    void FinishLoad(const QString& error);
    void HandRecordingToMeasures();
    // Moves a zoom window that the present sample has left so that it shows the sample again.
    void KeepSampleInView();

    footstation::DataPanel panel_;
    std::unique_ptr<footstation::ThreadRecordingFileReader> reader_;
    QPointer<QQuickItem> root_;
    QPointer<ReviewWidgets> widgets_;
    QPointer<VideoPlayerAdapter> player_;
    QPointer<LineChartAdapter> chart_;
    QPointer<LineLayer> lineLayer_;
    QPointer<QObject> camera_;
    QPointer<BalanceMeasuresObject> measures_;
    footstation::DataZoom dataZoom_;
    std::uint64_t measuredGeneration_ = 0;  // the recording generation the measures hold
    int keptIndex_ = 0;  // the sample KeepSampleInView saw last
    std::unique_ptr<ItemObject> rootObject_;

    QString name_;
    QString pendingOpen_;
    bool hasPendingOpen_ = false;
    double pendingPlayMs_ = -1.0;
    bool loading_ = false;
    QString loadError_;
    QString loadProgress_;
    std::uint64_t awaitedLoad_ = 0;  // the number of the opening whose load runs

    struct Shown {
        int index = 0;
        float last = 0;
        bool playing = false, has = false;
        bool operator==(const Shown&) const = default;
    } shown_;
};

}  // namespace fsqt
