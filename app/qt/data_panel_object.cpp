#include "qt/data_panel_object.h"

#include <QtQml/QQmlEngine>
#include <QtQml/QQmlInfo>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/frame_loop.h"
#include "core/log.h"
#include "platform/cell_image.h"
#include "qt/station.h"
#include "qt/widget_items.h"
#include "view/camera_move.h"

namespace fsqt {

// A scene object that is an item of the page: shown and hidden with it.
class DataPanelObject::ItemObject final : public fs::SceneObject {
public:
    explicit ItemObject(QQuickItem* item) : item_(item) {}
    bool Visible() const override { return item_ && item_->isVisible(); }
    void SetVisible(bool visible) override {
        if (item_) item_->setVisible(visible);
    }

private:
    QPointer<QQuickItem> item_;
};

namespace {

// The page's widgets, by the object names that are the component's field names.
struct TextLink {
    const char* name;
    fs::Text* fs::DataPanel::*field;
};
constexpr TextLink kTexts[] = {
    {"timer", &fs::DataPanel::timer},
    {"zuokaifangText", &fs::DataPanel::zuokaifangText},
    {"youkaifangText", &fs::DataPanel::youkaifangText},
    {"zuoData1Text", &fs::DataPanel::zuoData1Text},
    {"youData1Text", &fs::DataPanel::youData1Text},
    {"heData1Text", &fs::DataPanel::heData1Text},
    {"zuoData2Text", &fs::DataPanel::zuoData2Text},
    {"youData2Text", &fs::DataPanel::youData2Text},
    {"heData2Text", &fs::DataPanel::heData2Text},
    {"zuojiaoSliderText", &fs::DataPanel::zuojiaoSliderText},
    {"youjiaoSliderText", &fs::DataPanel::youjiaoSliderText},
    {"zuoToolTipText", &fs::DataPanel::zuoToolTipText},
    {"youToolTipText", &fs::DataPanel::youToolTipText},
    {"heToolTipText", &fs::DataPanel::heToolTipText},
    {"yalixianText", &fs::DataPanel::yalixianText},
    {"zhanweikuanText", &fs::DataPanel::zhanweikuanText},
};
struct SliderLink {
    const char* name;
    fs::Slider* fs::DataPanel::*field;
};
constexpr SliderLink kSliders[] = {
    {"videoSeekSlider", &fs::DataPanel::_videoSeekSlider},
    {"zuojiaoSlider", &fs::DataPanel::zuojiaoSlider},
    {"youjiaoSlider", &fs::DataPanel::youjiaoSlider},
};
struct ElementLink {
    const char* name;
    fs::ScreenElement* fs::DataPanel::*field;
};
constexpr ElementLink kElements[] = {
    {"tempZuo", &fs::DataPanel::tempZuo},
    {"tempYou", &fs::DataPanel::tempYou},
    {"tempHe", &fs::DataPanel::tempHe},
    {"tempZuoMinPoint", &fs::DataPanel::tempZuoMinPoint},
    {"tempZuoMaxPoint", &fs::DataPanel::tempZuoMaxPoint},
    {"tempYouMinPoint", &fs::DataPanel::tempYouMinPoint},
    {"tempYouMaxPoint", &fs::DataPanel::tempYouMaxPoint},
    {"zuoPoint", &fs::DataPanel::zuoPoint},
    {"youPoint", &fs::DataPanel::youPoint},
    {"zhongxinPoint", &fs::DataPanel::zhongxinPoint},
    {"ToolTipLine", &fs::DataPanel::ToolTipLine},
    {"ToolTipZuoPoint", &fs::DataPanel::ToolTipZuoPoint},
    {"ToolTipYouPoint", &fs::DataPanel::ToolTipYouPoint},
    {"ToolTipHePoint", &fs::DataPanel::ToolTipHePoint},
};
struct ObjectLink {
    const char* name;
    fs::SceneObject* fs::DataPanel::*field;
};
constexpr ObjectLink kObjects[] = {
    {"bofang", &fs::DataPanel::bofang},
    {"zanting", &fs::DataPanel::zanting},
    {"playBtn", &fs::DataPanel::playBtn},
    {"PauseBtn", &fs::DataPanel::PauseBtn},
};
struct GridLink {
    const char* name;
    fs::CellImageTemplate* fs::DataPanel::*field;
};
constexpr GridLink kGrids[] = {
    {"zuojiao", &fs::DataPanel::zuojiao},
    {"youjiao", &fs::DataPanel::youjiao},
};

}  // namespace

DataPanelObject::DataPanelObject(QObject* parent) : ComponentObject(parent) {}

DataPanelObject::~DataPanelObject() {
    Leave();
    if (loadLog_) fs::Log::RemoveSink(loadLog_);
    // The player outlives no component: stop its events from reaching this one.
    if (player_) player_->events = nullptr;
}

void DataPanelObject::componentComplete() {
    FindWidgets();
    if (Station* s = Station::Of(qmlEngine(this))) {
        fetcher_ = std::make_unique<fs::ThreadFileFetcher>(s->Loop());
        panel_.fetcher = fetcher_.get();
    }
    ComponentObject::componentComplete();
}

void DataPanelObject::FindWidgets() {
    if (!root_) return;
    QStringList missing;
    auto find = [&](const char* name) -> QObject* {
        QObject* o = root_->findChild<QObject*>(QString::fromLatin1(name));
        if (!o) missing << QString::fromLatin1(name);
        return o;
    };
    for (const TextLink& l : kTexts) panel_.*l.field = qobject_cast<TextElement*>(find(l.name));
    for (const SliderLink& l : kSliders) panel_.*l.field = qobject_cast<SliderElement*>(find(l.name));
    for (const ElementLink& l : kElements) panel_.*l.field = qobject_cast<ScreenElementItem*>(find(l.name));
    sceneObjects_.clear();
    sceneObjects_.push_back(std::make_unique<ItemObject>(root_));
    panel_.root = sceneObjects_.back().get();
    for (const ObjectLink& l : kObjects) {
        auto* item = qobject_cast<QQuickItem*>(find(l.name));
        sceneObjects_.push_back(std::make_unique<ItemObject>(item));
        panel_.*l.field = item ? sceneObjects_.back().get() : nullptr;
    }
    for (const GridLink& l : kGrids) panel_.*l.field = dynamic_cast<fs::CellImageTemplate*>(find(l.name));
    if (!missing.isEmpty()) qmlWarning(this) << "the review page has no " << missing.join(QStringLiteral(", "));
}

void DataPanelObject::setRoot(QQuickItem* item) {
    root_ = item;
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
    auto* object = dynamic_cast<ComponentObject*>(c);
    panel_.smoothUi3DCamera = object ? dynamic_cast<fs::CameraMove*>(&object->component()) : nullptr;
    if (c && !panel_.smoothUi3DCamera) qmlWarning(this) << "smoothUi3DCamera is not a camera-move component";
    emit linksChanged();
}

void DataPanelObject::setMeasures(BalanceMeasuresObject* m) {
    measures_ = m;
    measuredGeneration_ = 0;
    if (m) {
        m->setSpanStart(zoomStart());
        m->setSpanEnd(zoomEnd());
    }
    HandRecordingToMeasures();
    emit linksChanged();
}

void DataPanelObject::setZoom(double start, double end) {
    if (!std::isfinite(start) || !std::isfinite(end)) return;
    const double oldStart = dataZoom_.start, oldEnd = dataZoom_.end;
    panel_.UpdateDataZoomRange(dataZoom_, static_cast<float>(start), static_cast<float>(end));
    if (dataZoom_.start == oldStart && dataZoom_.end == oldEnd) return;
    if (measures_) {
        measures_->setSpanStart(zoomStart());
        measures_->setSpanEnd(zoomEnd());
    }
    emit zoomChanged();
}

void DataPanelObject::zoomAbout(double at, double factor) {
    if (!std::isfinite(at) || !std::isfinite(factor) || factor <= 0.0) return;
    const double samples = panel_.pressure1 && panel_.pressure1->zuoList ? static_cast<double>(panel_.pressure1->zuoList->size()) : 0.0;
    const double minWidth = samples > 1.0 ? std::min(100.0, 100.0 * kMinZoomSamples / (samples - 1.0)) : 100.0;
    const double start = zoomStart(), width = zoomEnd() - zoomStart();
    const double newWidth = std::clamp(width * factor, minWidth, 100.0);
    // The point under the pointer stays where it is; a window pushed past an end slides back.
    const double pivot = start + std::clamp(at, 0.0, 1.0) * width;
    double newStart = pivot - std::clamp(at, 0.0, 1.0) * newWidth;
    newStart = std::clamp(newStart, 0.0, 100.0 - newWidth);
    setZoom(newStart, newStart + newWidth);
}

void DataPanelObject::HandRecordingToMeasures() {
    if (!measures_ || measuredGeneration_ == panel_.RecordingGeneration()) return;
    measuredGeneration_ = panel_.RecordingGeneration();
    // A data file that held no recording leaves none to measure, not the one before.
    if (panel_.pressure1)
        measures_->setRecordingData(*panel_.pressure1, name_);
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
    loadGeneration_ = panel_.RecordingGeneration();
    // The loader reports its failures in the log: keep what it logs while it runs.
    if (!loadLog_) {
        loadLog_ = std::make_shared<fs::MemoryLogSink>();
        fs::Log::AddSink(loadLog_);
    }
    loadLog_->Clear();
    resetZoom();  // a recording opens unzoomed
    panel_.Init(name.toStdString());
    emit stateChanged();
}

void DataPanelObject::FinishLoad(const QString& error) {
    loading_ = false;
    loadError_ = error;
    if (loadLog_) {
        fs::Log::RemoveSink(loadLog_);
        loadLog_.reset();
    }
    emit stateChanged();
}

void DataPanelObject::close() {
    hasPendingOpen_ = false;
    if (panel_._mediaPlayer) panel_._mediaPlayer->Pause();
    panel_.isPlayVideo = false;
    if (root_) root_->setVisible(false);
    if (panel_.IsEnabled()) panel_.SetEnabled(false);
    if (loading_) FinishLoad({});
    if (chart_) chart_->Flush();
    emit stateChanged();
}

void DataPanelObject::playFrom(double seconds) { pendingPlayMs_ = std::max(0.0, seconds * 1000.0); }

void DataPanelObject::Publish() {
    if (hasPendingOpen_ && panel_.IsStarted()) {
        hasPendingOpen_ = false;
        Open(pendingOpen_);
    }
    if (pendingPlayMs_ >= 0.0 && !hasPendingOpen_ && !loading_ && panel_.pressure1 && panel_._mediaPlayer &&
        panel_._mediaPlayer->HasMediaInfo() && panel_._videoSeekSlider) {
        const double durationMs = panel_._mediaPlayer->DurationMs();
        panel_._videoSeekSlider->SetValue(static_cast<float>(std::min(1.0, pendingPlayMs_ / durationMs)));
        pendingPlayMs_ = -1.0;
        panel_.OnPlayButton();
        // The buttons and indicators as the play button leaves them.
        for (auto [object, visible] : {std::pair{panel_.playBtn, false}, std::pair{panel_.PauseBtn, true},
                                       std::pair{panel_.bofang, false}, std::pair{panel_.zanting, true}})
            if (object) object->SetVisible(visible);
    }
    if (loading_ && loadLog_) {
        QString error;
        // The loader's errors: a failed read names the file, a failed step names the review;
        // other components' errors meanwhile are not the load's.
        const std::string name = name_.toStdString(), routine = "step routine of " + panel_.name;
        for (const auto& e : loadLog_->Entries())
            if (e.level == fs::LogLevel::Error &&
                (e.line.find(name) != std::string::npos || e.line.starts_with(routine) ||
                 e.line == "the data file holds no recording"))
                error = QString::fromStdString(e.line);
        if (!error.isEmpty())
            FinishLoad(error);
        else if (panel_.RecordingGeneration() != loadGeneration_)
            FinishLoad({});
    }
    HandRecordingToMeasures();
    if (chart_) chart_->Flush();
    const Shown now{panel_.currentConfigIndex, panel_.currentConfigScalMax, panel_.isPlayVideo, panel_.pressure1.has_value()};
    if (now == shown_) return;
    shown_ = now;
    emit stateChanged();
}

}  // namespace fsqt
