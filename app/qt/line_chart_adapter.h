#pragma once
// The review chart on Qt Charts: the station's line chart (footstation::LineChart) over a QML ChartView
// with line series and a category x axis and a value y axis, handed over by the scene.
//
// The adapter keeps every data point itself and gives the chart only what its plot area can show:
// for each pixel column of the visible range the lowest and the highest point (min/max
// decimation), so a one-hour recording (180 000 samples a series) draws as about 2 × 1600 points
// a series. The visible range is the data zoom's window (percent of the data). The x axis shows a
// few of the sample labels at nice steps across the visible range (number labels are made only
// for those: a recording's x axis holds no text per sample); the y axis runs from 0 to
// NiceAxisMaximum of the largest value in the visible range, in five intervals, as the headless
// chart computes it for the whole data.
// Hover events are switched off on the chart: with the pointer over it, the chart would hit-test
// every line each frame.
//
// Data added in a frame reaches the chart at the next Flush() (the scene's component object calls
// it after each frame) or when the plot area changes size.

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/line_chart.h"

class QXYSeries;
class QValueAxis;
class QCategoryAxis;

namespace fsqt {

// A chart point as the adapter keeps it: 8 bytes (a sample index is exact in a float up to 16 M
// samples, 93 hours), half of a QPointF, for hundreds of thousands of points a series.
struct ChartPoint {
    float x = 0, y = 0;
};
inline double PointX(const QPointF& p) { return p.x(); }
inline double PointY(const QPointF& p) { return p.y(); }
inline double PointX(const ChartPoint& p) { return p.x; }
inline double PointY(const ChartPoint& p) { return p.y; }
inline QPointF ToQPointF(const QPointF& p) { return p; }
inline QPointF ToQPointF(const ChartPoint& p) { return {p.x, p.y}; }

// Min/max decimation of points [first, last) whose x values rise: at most two points for each of
// `columns` equal slices of the x range, in their order; all points when they are few enough.
template <class Point>
QList<QPointF> DecimateMinMax(const std::vector<Point>& points, std::size_t first, std::size_t last, int columns) {
    QList<QPointF> out;
    last = std::min(last, points.size());
    if (first >= last) return out;
    const std::size_t count = last - first;
    if (columns < 1 || count <= 2 * static_cast<std::size_t>(columns)) {
        out.reserve(static_cast<qsizetype>(count));
        for (std::size_t i = first; i < last; ++i) out.append(ToQPointF(points[i]));
        return out;
    }
    out.reserve(2 * columns + 2);
    const double x0 = PointX(points[first]), x1 = PointX(points[last - 1]);
    const double span = x1 > x0 ? x1 - x0 : 1.0;
    std::size_t i = first;
    for (int c = 0; c < columns && i < last; ++c) {
        // The slice's end: the first point of the next column (the last column takes the rest).
        const double end = x0 + span * (c + 1) / columns;
        std::size_t lo = i, hi = i;
        for (; i < last && (PointX(points[i]) < end || c + 1 == columns); ++i) {
            if (PointY(points[i]) < PointY(points[lo])) lo = i;
            if (PointY(points[i]) > PointY(points[hi])) hi = i;
        }
        if (lo == hi) {
            out.append(ToQPointF(points[lo]));
        } else {
            out.append(ToQPointF(points[std::min(lo, hi)]));
            out.append(ToQPointF(points[std::max(lo, hi)]));
        }
    }
    return out;
}

class LineChartAdapter : public QObject, public footstation::LineChart {
    Q_OBJECT
    QML_ELEMENT
    // The ChartView item (hover is switched off on it), its series and its two axes.
    Q_PROPERTY(QQuickItem* chartView READ chartView WRITE setChartView NOTIFY linksChanged)
    Q_PROPERTY(QList<QObject*> series READ series WRITE setSeries NOTIFY linksChanged)
    Q_PROPERTY(QObject* xAxis READ xAxis WRITE setXAxis NOTIFY linksChanged)
    Q_PROPERTY(QObject* yAxis READ yAxis WRITE setYAxis NOTIFY linksChanged)
    // Labels the x axis shows across its width at most.
    Q_PROPERTY(int xLabelCount READ xLabelCount WRITE setXLabelCount NOTIFY linksChanged)
    // Points of the largest series (what the chart holds, not what it was given).
    Q_PROPERTY(int dataCount READ dataCount NOTIFY dataChanged)
    Q_PROPERTY(double yMax READ yMax NOTIFY dataChanged)
    // The visible range in sample indexes, as the x axis shows it (first, last inclusive).
    Q_PROPERTY(double visibleFrom READ visibleFirst NOTIFY dataChanged)
    Q_PROPERTY(double visibleTo READ visibleLast NOTIFY dataChanged)

public:
    explicit LineChartAdapter(QObject* parent = nullptr);
    ~LineChartAdapter() override;

    QQuickItem* chartView() const { return view_; }
    void setChartView(QQuickItem* view);
    QList<QObject*> series() const { return seriesObjects_; }
    void setSeries(const QList<QObject*>& series);
    QObject* xAxis() const;
    void setXAxis(QObject* axis);
    QObject* yAxis() const;
    void setYAxis(QObject* axis);
    int xLabelCount() const { return xLabelCount_; }
    void setXLabelCount(int n);
    int dataCount() const;
    double yMax() const;

    // footstation::LineChart
    footstation::ChartAxis* FirstXAxis() override;
    footstation::ChartAxis* FirstYAxis() override;
    footstation::ChartSerie* GetSerie(std::string_view name) override;
    void ClearData() override;
    void OnDataZoomRangeChanged(footstation::DataZoom& zoom) override;
    void RefreshChart() override { Flush(true); }

    // Hands what changed to the chart (decimated to the plot's width); `force` redraws anyway.
    void Flush(bool force = false);
    // The visible range, in sample indexes (first, last inclusive), and the points the chart was
    // last given per series (tests).
    Q_INVOKABLE double visibleFirst() const { return visibleFirst_; }
    Q_INVOKABLE double visibleLast() const { return visibleLast_; }
    Q_INVOKABLE int shownCount(int serie) const;
    // The label at sample index `i`, or empty.
    Q_INVOKABLE QString label(int i) const;

    class Serie;
    class XAxis;
    class YAxis;

signals:
    void linksChanged();
    void dataChanged();

private:
    void MarkDirty() { dirty_ = true; }
    double LargestY() const;
    int PlotColumns() const;

    QPointer<QQuickItem> view_;
    QList<QObject*> seriesObjects_;
    std::vector<std::unique_ptr<Serie>> series_;
    std::unique_ptr<XAxis> xAxis_;
    std::unique_ptr<YAxis> yAxis_;
    int xLabelCount_ = 10;
    float zoomStart_ = 0.0f, zoomEnd_ = 100.0f;  // percent of the data
    double visibleFirst_ = 0.0, visibleLast_ = 0.0;
    bool dirty_ = true;
    int shownColumns_ = -1;
    QMetaObject::Connection plotAreaConnection_;
};

}  // namespace fsqt
