#pragma once
// The scene's review (QML type DataPanel): owns the station's DataPanel and links it to the review
// page. The chart, the video player, the line layer of the trails and the 3D view's camera are
// handed over as properties; the page's widgets are found under `root` by their object names,
// which are the component's field names ("zuoData1Text", "ToolTipLine", "tempZuo", …; the seek
// slider is "videoSeekSlider"). A name the page lacks is reported as a QML warning.
//
// open(name) opens a recording by its video's file name (the recordings list calls it): the
// review is switched on, shows its page and loads. close() hides the page and switches the review
// off, which empties the chart and the trails. While a load runs `loading` is true; a load that
// fails leaves its reason in `loadError`.
//
// The chart's zoom window: setZoom(start, end) in percent of the x axis (clamped to 0 … 100),
// published as `zoomStart`/`zoomEnd`; each recording opens unzoomed. The balance measures linked as
// `measures` get each loaded recording (so its file is read once) and measure the zoom window.

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

#include "platform/file_fetch.h"
#include "qt/balance_measures_object.h"
#include "qt/component_object.h"
#include "qt/line_chart_adapter.h"
#include "qt/screen_line_item.h"
#include "qt/video_player_adapter.h"
#include "review/data_panel.h"

namespace fs {
class MemoryLogSink;
}

namespace fsqt {

class DataPanelObject : public ComponentObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DataPanel)
    Q_PROPERTY(QQuickItem* root READ root WRITE setRoot NOTIFY linksChanged)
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
    Q_PROPERTY(bool hasRecording READ hasRecording NOTIFY stateChanged)
    Q_PROPERTY(int currentConfigIndex READ currentConfigIndex NOTIFY stateChanged)
    Q_PROPERTY(double currentConfigScalMax READ currentConfigScalMax NOTIFY stateChanged)
    Q_PROPERTY(bool isPlayVideo READ isPlayVideo NOTIFY stateChanged)

public:
    explicit DataPanelObject(QObject* parent = nullptr);
    ~DataPanelObject() override;

    fs::DataPanel& panel() { return panel_; }
    fs::Component& component() override { return panel_; }
    void Publish() override;
    void componentComplete() override;

    QQuickItem* root() const { return root_; }
    void setRoot(QQuickItem* item);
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
    bool hasRecording() const { return panel_.pressure1.has_value(); }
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
    Q_INVOKABLE void onPlayButton() { panel_.OnPlayButton(); }
    Q_INVOKABLE void onPauseButton() { panel_.OnPauseButton(); }
    Q_INVOKABLE void onNextFrame() { panel_.OnNextFrame(); }
    Q_INVOKABLE void onPrevFrame() { panel_.OnPrevFrame(); }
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
    void FindWidgets();
    void Open(const QString& name);
    void FinishLoad(const QString& error);
    void HandRecordingToMeasures();

    fs::DataPanel panel_;
    std::unique_ptr<fs::ThreadFileFetcher> fetcher_;
    QPointer<QQuickItem> root_;
    QPointer<VideoPlayerAdapter> player_;
    QPointer<LineChartAdapter> chart_;
    QPointer<LineLayer> lineLayer_;
    QPointer<QObject> camera_;
    QPointer<BalanceMeasuresObject> measures_;
    fs::DataZoom dataZoom_;
    std::uint64_t measuredGeneration_ = 0;  // the recording generation the measures hold
    std::vector<std::unique_ptr<ItemObject>> sceneObjects_;  // root and the indicators

    QString name_;
    QString pendingOpen_;
    bool hasPendingOpen_ = false;
    double pendingPlayMs_ = -1.0;
    bool loading_ = false;
    QString loadError_;
    std::uint64_t loadGeneration_ = 0;  // the recording's generation when the load began
    std::shared_ptr<fs::MemoryLogSink> loadLog_;  // what the load logs while it runs

    struct Shown {
        int index = 0;
        float last = 0;
        bool playing = false, has = false;
        bool operator==(const Shown&) const = default;
    } shown_;
};

}  // namespace fsqt
