/*
 * Lets QML drive one footstation::DataPanel, panel_. The setters keep the scene's objects and put
 * their pointers into the panel, and the operations call it and publish its play state at once.
 * Loading spans frames: Open starts a load and notes its number, and Publish, run after each
 * frame, notices the end of that load, starts a waiting playback, hands the data to the measures
 * and signals what changed. The zoom window is kept in percent of the recording, and setZoom
 * carries it to the chart and the measures.
 */
#include "qt/data_panel_object.h"

#include <QtQml/QQmlEngine>
#include <QtQml/QQmlInfo>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/frame_loop.h"
#include "platform/cell_image.h"
#include "qt/station.h"
#include "qt/widget_items.h"
#include "view/camera_move.h"

namespace fsqt {

// A scene object that is an item of the page: shown and hidden with it.
class DataPanelObject::ItemObject final : public footstation::SceneObject {
public:
    explicit ItemObject(QQuickItem* item) : item_(item) {}
    bool Visible() const override { return item_ && item_->isVisible(); }
    void SetVisible(bool visible) override {
        if (item_) item_->setVisible(visible);
    }

private:
    // A QPointer becomes null when the item is destroyed. From then on the object counts as hidden
    // and SetVisible does nothing, so the panel may hold it longer than the item lives.
    QPointer<QQuickItem> item_;
};

// Writes every link anew from the present properties, so it can be repeated after any change, and
// a widget that was set to null is unlinked as well. A new widget needs a line here to reach the
// panel.
void ReviewWidgets::LinkTo(footstation::DataPanel& p) const {
    const ReviewWidgets& w = *this;
    p.timer = w.timer;
    p.zuokaifangText = w.zuokaifangText;
    p.youkaifangText = w.youkaifangText;
    p.zuoData1Text = w.zuoData1Text;
    p.youData1Text = w.youData1Text;
    p.heData1Text = w.heData1Text;
    p.zuoData2Text = w.zuoData2Text;
    p.youData2Text = w.youData2Text;
    p.heData2Text = w.heData2Text;
    p.zuojiaoSliderText = w.zuojiaoSliderText;
    p.youjiaoSliderText = w.youjiaoSliderText;
    p.zuoToolTipText = w.zuoToolTipText;
    p.youToolTipText = w.youToolTipText;
    p.heToolTipText = w.heToolTipText;
    p.yalixianText = w.yalixianText;
    p.zhanweikuanText = w.zhanweikuanText;
    p._videoSeekSlider = w.videoSeekSlider;
    p.zuojiaoSlider = w.zuojiaoSlider;
    p.youjiaoSlider = w.youjiaoSlider;
    p.tempZuo = w.tempZuo;
    p.tempYou = w.tempYou;
    p.tempHe = w.tempHe;
    p.tempZuoMinPoint = w.tempZuoMinPoint;
    p.tempZuoMaxPoint = w.tempZuoMaxPoint;
    p.tempYouMinPoint = w.tempYouMinPoint;
    p.tempYouMaxPoint = w.tempYouMaxPoint;
    p.zuoPoint = w.zuoPoint;
    p.youPoint = w.youPoint;
    p.zhongxinPoint = w.zhongxinPoint;
    p.ToolTipLine = w.toolTipLine;
    p.ToolTipZuoPoint = w.toolTipZuoPoint;
    p.ToolTipYouPoint = w.toolTipYouPoint;
    p.ToolTipHePoint = w.toolTipHePoint;
    p.zuojiao = w.zuojiao;
    p.youjiao = w.youjiao;
}

DataPanelObject::DataPanelObject(QObject* parent) : ComponentObject(parent) {}

DataPanelObject::~DataPanelObject() {
    Leave();
    // The player outlives no component: stop its events from reaching this one.
    if (player_) player_->events = nullptr;
}

void DataPanelObject::componentComplete() {
    // The reader is linked before the base class is called, so that the panel has it by the time
    // the object joins the frame loop. Without a station there is no loop to give it, and the
    // panel gets no reader.
    if (Station* s = Station::Of(qmlEngine(this))) {
        reader_ = std::make_unique<footstation::ThreadRecordingFileReader>(s->Loop());
        panel_.reader = reader_.get();
    }
    ComponentObject::componentComplete();
}

void DataPanelObject::setRoot(QQuickItem* item) {
    root_ = item;
    rootObject_ = item ? std::make_unique<ItemObject>(item) : nullptr;
    // The panel holds a bare pointer to the wrapper owned by rootObject_, so it must be renewed
    // whenever the wrapper is replaced.
    panel_.root = rootObject_.get();
    emit linksChanged();
}

void DataPanelObject::setWidgets(ReviewWidgets* w) {
    // Cuts the former widgets off first, or a later change of theirs would still run a relink
    // here.
    if (widgets_) widgets_->disconnect(this);
    widgets_ = w;
    if (w) {
        w->LinkTo(panel_);
        // The page may set its widgets after handing them over.
        connect(w, &ReviewWidgets::changed, this, [this] {
            if (widgets_) widgets_->LinkTo(panel_);
        });
    }
    emit linksChanged();
}

void DataPanelObject::setMediaPlayer(VideoPlayerAdapter* p) {
    player_ = p;
    panel_._mediaPlayer = p;
    emit linksChanged();
}

void DataPanelObject::setChart(LineChartAdapter* c) {
    chart_ = c;
    panel_.m_Chart = c;
    emit linksChanged();
}

void DataPanelObject::setLineDrawing(LineLayer* l) {
    lineLayer_ = l;
    panel_.lineDrawing = l;
    emit linksChanged();
}

void DataPanelObject::setSmoothUi3DCamera(QObject* c) {
    camera_ = c;
    // Two casts are needed: from the QML object to its component wrapper, then from the wrapped
    // component to CameraMove. If either fails the link is null, and a non-null object is
    // reported.
    auto* object = dynamic_cast<ComponentObject*>(c);
    panel_.smoothUi3DCamera = object ? dynamic_cast<footstation::CameraMove*>(&object->component()) : nullptr;
    if (c && !panel_.smoothUi3DCamera) qmlWarning(this) << "smoothUi3DCamera is not a camera-move component";
    emit linksChanged();
}

void DataPanelObject::setMeasures(BalanceMeasuresObject* m) {
    measures_ = m;
    // Forgets which recording was handed over last, so that the new object is not passed over
    // because the former one already had it.
    measuredGeneration_ = 0;
    if (m) {
        m->setSpanStart(zoomStart());
        m->setSpanEnd(zoomEnd());
    }
    HandRecordingToMeasures();
    emit linksChanged();
}

void DataPanelObject::setZoom(double start, double end) {
    // Infinite or NaN bounds are dropped before they reach the panel.
    if (!std::isfinite(start) || !std::isfinite(end)) return;
    const double oldStart = dataZoom_.start, oldEnd = dataZoom_.end;
    panel_.UpdateDataZoomRange(dataZoom_, static_cast<float>(start), static_cast<float>(end));
    // The panel settles the final range, so a change is judged by its result. An unchanged window
    // returns here without a redraw or a signal.
    if (dataZoom_.start == oldStart && dataZoom_.end == oldEnd) return;
    // The value axis fits the window: the tooltip markers take its new scale.
    if (chart_ && panel_.pressure1) {
        chart_->Flush(true);
        panel_.TakeChartScaleY();
    }
    if (measures_) {
        measures_->setSpanStart(zoomStart());
        measures_->setSpanEnd(zoomEnd());
    }
    emit zoomChanged();
}

void DataPanelObject::zoomAbout(double at, double factor) {
    if (!std::isfinite(at) || !std::isfinite(factor) || factor <= 0.0) return;
    const double samples = panel_.pressure1 && panel_.pressure1->zuoList ? static_cast<double>(panel_.pressure1->zuoList->size()) : 0.0;
    // The narrowest window in percent. 1001 samples span 1000 steps of 0.1 each, so it is
    // kMinZoomSamples times 0.1. With one sample or none it is 100, which rules out zooming. The
    // cap at 100 keeps it valid as the lower bound of the clamp below.
    const double minWidth = samples > 1.0 ? std::min(100.0, 100.0 * kMinZoomSamples / (samples - 1.0)) : 100.0;
    const double start = zoomStart(), width = zoomEnd() - zoomStart();
    const double newWidth = std::clamp(width * factor, minWidth, 100.0);
    // The point under the pointer stays where it is; a window pushed past an end slides back.
    const double pivot = start + std::clamp(at, 0.0, 1.0) * width;
    // Window 20..60, at 0.5, factor 0.5: the pivot is 40, the new width 20 and the window 30..50.
    // Window 80..100, at 0, factor 2: the width becomes 40 and the start is pulled back from 80 to
    // 60, giving 60..100.
    double newStart = pivot - std::clamp(at, 0.0, 1.0) * newWidth;
    newStart = std::clamp(newStart, 0.0, 100.0 - newWidth);
    setZoom(newStart, newStart + newWidth);
}

void DataPanelObject::KeepSampleInView() {
    const double last = panel_.currentConfigScalMax;
    const double width = zoomEnd() - zoomStart();
    // Only a sample that moved: a window moved by the operator stays where it was put.
    if (panel_.currentConfigIndex == keptIndex_) return;
    // Noted before the checks below, so a move made while unzoomed is not caught up on later and
    // zooming in does not make the window jump.
    keptIndex_ = panel_.currentConfigIndex;
    if (!panel_.pressure1 || !(last > 0.0) || width >= 100.0) return;
    // Window 20..40 with a maximum of 1000: sample 450 lies at 45 and turns the window to 45..65,
    // sample 950 at 95 gives 80..100, and sample 150 at 15 gives 0..20. The width is kept in each
    // case.
    const double at = 100.0 * panel_.currentConfigIndex / last;
    // Turned like a page: a sample past the window's end starts the next window, one before its
    // start ends the one before.
    if (at > zoomEnd())
        setZoom(std::min(at, 100.0 - width), std::min(at, 100.0 - width) + width);
    else if (at < zoomStart())
        setZoom(std::max(0.0, at - width), std::max(0.0, at - width) + width);
}

void DataPanelObject::HandRecordingToMeasures() {
    // Publish calls this every frame; the generation number lets each recording through once.
    if (!measures_ || measuredGeneration_ == panel_.RecordingGeneration()) return;
    measuredGeneration_ = panel_.RecordingGeneration();
    // A data file that held no recording leaves none to measure, not the one before.
    if (panel_.pressure1)
        measures_->setRecordingData(panel_.pressure1, name_);
    else
        measures_->setRecording({});
}

void DataPanelObject::open(const QString& name) {
    if (!panel_.IsStarted()) {
        // Opened before the first frame (from the command line): once the review has started.
        pendingOpen_ = name;
        hasPendingOpen_ = true;
        return;
    }
    Open(name);
}

void DataPanelObject::Open(const QString& name) {
    if (!panel_.IsEnabled()) panel_.SetEnabled(true);
    name_ = name;
    loadError_.clear();
    loading_ = true;
    resetZoom();  // a recording opens unzoomed
    panel_.Init(name.toStdString());
    // Read after Init so that it counts this load. Publish waits for exactly this number, so the
    // end of an earlier load does not pass for this one.
    awaitedLoad_ = panel_.LoadsStarted();
    PublishPlayState();
}

void DataPanelObject::FinishLoad(const QString& error) {
    loading_ = false;
    loadError_ = error;
    emit stateChanged();
}

void DataPanelObject::close() {
    hasPendingOpen_ = false;
    panel_.OnPauseButton();
    if (root_) root_->setVisible(false);
    if (panel_.IsEnabled()) panel_.SetEnabled(false);
    // Ends the loading state without an error. A result that arrives later is ignored, since
    // Publish looks at it only while loading_ is set.
    if (loading_) FinishLoad({});
    if (chart_) chart_->Flush();
    emit stateChanged();
}

void DataPanelObject::PublishPlayState() {
    // Only the play flag is updated, so the screen reacts at once while Publish still finds a
    // changed sample or recording by comparing the other fields.
    shown_.playing = panel_.isPlayVideo;
    emit stateChanged();
}

void DataPanelObject::onPlayButton() { Control(&footstation::DataPanel::OnPlayButton); }
void DataPanelObject::onPauseButton() { Control(&footstation::DataPanel::OnPauseButton); }
void DataPanelObject::onNextFrame() { Control(&footstation::DataPanel::OnNextFrame); }
void DataPanelObject::onPrevFrame() { Control(&footstation::DataPanel::OnPrevFrame); }

void DataPanelObject::Control(void (footstation::DataPanel::*operation)()) {
    (panel_.*operation)();
    PublishPlayState();
}

void DataPanelObject::goToSample(int index) {
    panel_.GoToSample(index);
    PublishPlayState();
}

// Only noted here, in milliseconds; Publish starts it. Negative input becomes 0, because a value
// below 0 means that nothing is waiting.
void DataPanelObject::playFrom(double seconds) { pendingPlayMs_ = std::max(0.0, seconds * 1000.0); }

void DataPanelObject::Publish() {
    if (hasPendingOpen_ && panel_.IsStarted()) {
        hasPendingOpen_ = false;
        Open(pendingOpen_);
    }
    // Waits for the recording, the video's length and the slider. loading_ is cleared further
    // down, so playback starts at the earliest one frame after the load ends.
    if (pendingPlayMs_ >= 0.0 && !hasPendingOpen_ && !loading_ && panel_.pressure1 && panel_._mediaPlayer &&
        panel_._mediaPlayer->HasMediaInfo() && panel_._videoSeekSlider) {
        const double durationMs = panel_._mediaPlayer->DurationMs();
        // The slider takes a share of the video: 30 s of 120 s is 0.25, and a time past the end
        // becomes 1. It is set before play is pressed, so playback begins there.
        panel_._videoSeekSlider->SetValue(static_cast<float>(std::min(1.0, pendingPlayMs_ / durationMs)));
        pendingPlayMs_ = -1.0;
        panel_.OnPlayButton();
    }
    if (loading_ && panel_.LastLoad().load == awaitedLoad_) FinishLoad(QString::fromStdString(panel_.LastLoad().error));
    // Compared on its own, since the text is not part of Shown.
    if (const QString progress = QString::fromStdString(panel_.LoadProgressText()); progress != loadProgress_) {
        loadProgress_ = progress;
        emit stateChanged();
    }
    HandRecordingToMeasures();
    KeepSampleInView();
    // Flushed after KeepSampleInView, so that a window turned in this frame is drawn in it too.
    if (chart_) chart_->Flush();
    const Shown now{panel_.currentConfigIndex, panel_.currentConfigScalMax, panel_.isPlayVideo, panel_.pressure1 != nullptr};
    // Signals only on a difference, which spares the bindings a re-evaluation on every frame.
    if (now == shown_) return;
    shown_ = now;
    emit stateChanged();
}

}  // namespace fsqt
