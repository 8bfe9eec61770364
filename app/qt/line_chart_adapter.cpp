#include "qt/line_chart_adapter.h"

#include <QtCharts/QCategoryAxis>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>
#include <algorithm>
#include <cmath>
#include <limits>

namespace fsqt {

class LineChartAdapter::Serie final : public footstation::ChartSerie {
public:
    Serie(LineChartAdapter& chart, QXYSeries* s) : chart_(chart), series(s), name_(s ? s->name().toStdString() : std::string()) {}
    const std::string& Name() const override { return name_; }
    void ClearData() override {
        points = {};  // and its memory: a shorter recording after a long one holds only its own
        largestY = -std::numeric_limits<double>::infinity();
        chart_.MarkDirty();
    }
    void AddData(double x, double y) override {
        points.push_back({static_cast<float>(x), static_cast<float>(y)});
        if (y > largestY) largestY = y;
        chart_.MarkDirty();
    }
    std::size_t DataCount() const override { return points.size(); }
    void Reserve(std::size_t count) override { points.reserve(count); }

    LineChartAdapter& chart_;
    QPointer<QXYSeries> series;
    std::vector<ChartPoint> points;
    double largestY = -std::numeric_limits<double>::infinity();
    int shown = 0;

private:
    std::string name_;
};

class LineChartAdapter::XAxis final : public footstation::ChartAxis {
public:
    explicit XAxis(LineChartAdapter& chart) : chart_(chart) {}
    void AddLabel(std::string label) override {
        labels.push_back(std::move(label));
        chart_.MarkDirty();
    }
    void ClearLabels() override {
        labels.clear();
        numbered = 0;
        chart_.MarkDirty();
    }
    // Numbers are made where the axis draws them (Label), none held per sample.
    void AddNumberLabels(std::size_t count) override {
        numbered += count;
        chart_.MarkDirty();
    }
    std::size_t LabelCount() const override { return labels.size() + numbered; }
    double MaxValue() const override { return static_cast<double>(LabelCount()); }
    // The label at index i (the given ones first, then the numbers), or empty.
    QString Label(std::size_t i) const {
        if (i < labels.size()) return QString::fromStdString(labels[i]);
        return i < LabelCount() ? QString::number(i - labels.size() + 1) : QString();
    }

    LineChartAdapter& chart_;
    QPointer<QCategoryAxis> axis;
    std::vector<std::string> labels;
    std::size_t numbered = 0;  // labels after `labels`: the numbers from 1 on
};

class LineChartAdapter::YAxis final : public footstation::ChartAxis {
public:
    explicit YAxis(LineChartAdapter& chart) : chart_(chart) {}
    void AddLabel(std::string) override {}
    void ClearLabels() override {}
    std::size_t LabelCount() const override { return 0; }
    // What the axis shows once the chart has the data: the nice maximum of the largest value.
    double MaxValue() const override { return footstation::NiceAxisMaximum(chart_.LargestY()); }

    LineChartAdapter& chart_;
    QPointer<QValueAxis> axis;
};

LineChartAdapter::LineChartAdapter(QObject* parent)
    : QObject(parent), xAxis_(std::make_unique<XAxis>(*this)), yAxis_(std::make_unique<YAxis>(*this)) {}

// Defined here because the unique_ptr members need Serie, XAxis and YAxis complete to delete them.
LineChartAdapter::~LineChartAdapter() = default;

void LineChartAdapter::setChartView(QQuickItem* view) {
    disconnect(plotAreaConnection_);
    view_ = view;
    if (view) {
        view->setAcceptHoverEvents(false);
        // A new plot width changes the decimation.
        plotAreaConnection_ = connect(view, &QQuickItem::widthChanged, this, [this] { Flush(); }, Qt::QueuedConnection);
    }
    emit linksChanged();
}

// Builds new Serie objects, so held samples are lost and pointers from GetSerie() end here. An
// object of another type still takes a slot, which keeps shownCount() indexes in step with the
// list.
void LineChartAdapter::setSeries(const QList<QObject*>& list) {
    seriesObjects_ = list;
    series_.clear();
    for (QObject* o : list) series_.push_back(std::make_unique<Serie>(*this, qobject_cast<QXYSeries*>(o)));
    dirty_ = true;
    emit linksChanged();
}

QObject* LineChartAdapter::xAxis() const { return xAxis_->axis; }
void LineChartAdapter::setXAxis(QObject* axis) {
    xAxis_->axis = qobject_cast<QCategoryAxis*>(axis);
    dirty_ = true;
    emit linksChanged();
}

QObject* LineChartAdapter::yAxis() const { return yAxis_->axis; }
void LineChartAdapter::setYAxis(QObject* axis) {
    yAxis_->axis = qobject_cast<QValueAxis*>(axis);
    dirty_ = true;
    emit linksChanged();
}

void LineChartAdapter::setXLabelCount(int n) {
    xLabelCount_ = std::max(2, n);
    dirty_ = true;
    emit linksChanged();
}

int LineChartAdapter::dataCount() const {
    std::size_t n = 0;
    for (const auto& s : series_) n = std::max(n, s->points.size());
    return static_cast<int>(n);
}

double LineChartAdapter::yMax() const { return yAxis_->MaxValue(); }

int LineChartAdapter::shownCount(int serie) const {
    return serie >= 0 && static_cast<std::size_t>(serie) < series_.size() ? series_[static_cast<std::size_t>(serie)]->shown : 0;
}

QString LineChartAdapter::label(int i) const {
    return i >= 0 ? xAxis_->Label(static_cast<std::size_t>(i)) : QString();
}

footstation::ChartAxis* LineChartAdapter::FirstXAxis() { return xAxis_.get(); }
footstation::ChartAxis* LineChartAdapter::FirstYAxis() { return yAxis_.get(); }

footstation::ChartSerie* LineChartAdapter::GetSerie(std::string_view name) {
    for (const auto& s : series_)
        if (s->Name() == name) return s.get();
    return nullptr;
}

void LineChartAdapter::ClearData() {
    for (const auto& s : series_) s->ClearData();
}

void LineChartAdapter::OnDataZoomRangeChanged(footstation::DataZoom& zoom) {
    zoomStart_ = std::clamp(zoom.start, 0.0f, 100.0f);
    zoomEnd_ = std::clamp(zoom.end, zoomStart_, 100.0f);
    dirty_ = true;
}

double LineChartAdapter::LargestY() const {
    double m = -std::numeric_limits<double>::infinity();
    const std::size_t n = static_cast<std::size_t>(dataCount());
    if (n == 0) return m;
    // Of the zoom window alone: the value axis fits what the plot shows.
    const double lastIndex = static_cast<double>(n - 1);
    const auto first = static_cast<std::size_t>(std::floor(lastIndex * zoomStart_ / 100.0));
    const auto last = static_cast<std::size_t>(std::ceil(lastIndex * zoomEnd_ / 100.0));
    for (const auto& s : series_) {
        if (first == 0 && last + 1 >= s->points.size()) {
            m = std::max(m, s->largestY);
            continue;
        }
        for (std::size_t i = first; i <= last && i < s->points.size(); ++i)
            if (s->points[i].y > m) m = s->points[i].y;
    }
    return m;
}

int LineChartAdapter::PlotColumns() const {
    if (!view_) return 1000;
    const QRectF plot = view_->property("plotArea").toRectF();
    const double w = plot.width() > 0 ? plot.width() : view_->width();
    return std::max(16, static_cast<int>(std::ceil(w)));
}

void LineChartAdapter::Flush(bool force) {
    const int columns = PlotColumns();
    if (!dirty_ && !force && columns == shownColumns_) return;
    dirty_ = false;
    shownColumns_ = columns;

    const std::size_t n = static_cast<std::size_t>(dataCount());
    const double lastIndex = n > 0 ? static_cast<double>(n - 1) : 0.0;
    visibleFirst_ = std::floor(lastIndex * zoomStart_ / 100.0);
    visibleLast_ = std::ceil(lastIndex * zoomEnd_ / 100.0);
    if (visibleLast_ <= visibleFirst_) visibleLast_ = visibleFirst_ + 1.0;

    for (const auto& s : series_) {
        if (!s->series) continue;
        // The series' x values are its indexes: the visible slice is an index range.
        const auto first = static_cast<std::size_t>(visibleFirst_);
        const auto last = static_cast<std::size_t>(visibleLast_) + 1;
        const QList<QPointF> shown = DecimateMinMax(s->points, first, last, columns);
        s->shown = static_cast<int>(shown.size());
        s->series->replace(shown);
    }
    if (QValueAxis* y = yAxis_->axis) {
        // Ticks at the nice interval the maximum was found with (five or fewer up to it).
        const double max = footstation::NiceAxisMaximum(LargestY());
        const double raw = max / 5.0;
        const double power = std::pow(10.0, std::floor(std::log10(raw)));
        double interval = power * 10.0;
        for (const double m : {1.0, 2.0, 5.0})
            if (power * m >= raw * (1.0 - 1e-9)) {
                interval = power * m;
                break;
            }
        // Qt lays the ticks out again at each of these calls, from the range and interval it has
        // then: a range of 0 … 1e8 met with the interval of 0 … 1 would be 5e8 ticks (a hang, then
        // a crash inside Qt Charts). Both grow and shrink together (the interval is a fifth of the
        // maximum or a little more), so the interval goes first when it grows and the range first
        // when it shrinks, and no layout ever sees more than a few ticks.
        if (y->tickType() != QValueAxis::TicksDynamic || !(interval <= y->tickInterval())) {
            y->setTickInterval(interval);
            y->setRange(0.0, max);
        } else {
            y->setRange(0.0, max);
            y->setTickInterval(interval);
        }
        y->setTickAnchor(0.0);
        y->setTickType(QValueAxis::TicksDynamic);
    }
    if (QCategoryAxis* x = xAxis_->axis) {
        // A few labels at a nice step (1, 2 or 5 times a power of ten samples) across the range.
        for (const QString& l : x->categoriesLabels()) x->remove(l);
        x->setRange(visibleFirst_, visibleLast_);
        x->setStartValue(visibleFirst_);
        const double span = visibleLast_ - visibleFirst_;
        const double raw = std::max(1.0, span / xLabelCount_);
        const double power = std::pow(10.0, std::floor(std::log10(raw)));
        double step = power * 10.0;
        for (const double m : {1.0, 2.0, 5.0, 10.0})
            if (power * m >= raw) {
                step = power * m;
                break;
            }
        for (double v = std::ceil(visibleFirst_ / step) * step; v <= visibleLast_; v += step) {
            const auto i = static_cast<std::size_t>(v);
            if (i >= xAxis_->LabelCount()) break;
            if (v <= visibleFirst_) continue;  // the start value has no label of its own
            x->append(xAxis_->Label(i), v);
        }
    }
    emit dataChanged();
}

}  // namespace fsqt
