/*
 * Rounds axis maxima to readable values and holds a chart's labels and points in memory. Points
 * enter through a series, which updates its largest y as they arrive; the y axis asks the chart
 * for the largest of these at each MaxValue() call, so it needs no refresh. Axes and series belong
 * to the chart, and the pointers it hands out end with it. Refresh and zoom calls are merely
 * counted.
 */
#include "platform/line_chart.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace footstation {

double NiceAxisMaximum(double dataMax) {
    // Written as a negation so that NaN is caught too. The minus infinity of a chart without
    // points also ends here.
    if (!(dataMax > 0.0) || !std::isfinite(dataMax)) return 1.0;
    constexpr int kIntervals = 5;
    const double raw = dataMax / kIntervals;
    const int exponent = static_cast<int>(std::floor(std::log10(raw)));
    // Powers of ten as exact integers, so that 0.3 stays 0.3 rather than 0.30000000000000004.
    const double power = std::pow(10.0, std::abs(exponent));
    auto inUnits = [&](double v) { return exponent >= 0 ? v / power : v * power; };
    auto fromUnits = [&](double v) { return exponent >= 0 ? v * power : v / power; };
    // A tolerance of a few rounding steps keeps a maximum that is itself a multiple from moving up.
    constexpr double kSlack = 1e-9;
    // For 101, raw is 20.2 and power 10, so raw is 2.02 units: 1 and 2 are too short and 5 fits.
    // Then 10.1 / 5 rounds up to 3 intervals, and 15 units give 150.
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m + kSlack < inUnits(raw)) continue;
        const double count = std::ceil(inUnits(dataMax) / m - kSlack);
        return fromUnits(count * m);
    }
    return fromUnits(10.0 * kIntervals);  // not reached: 10 always fits
}

class HeadlessLineChart::Axis final : public ChartAxis {
public:
    // Null marks a category axis, whose MaxValue() is 0.
    explicit Axis(const HeadlessLineChart* valuesOf) : valuesOf_(valuesOf) {}
    void AddLabel(std::string label) override { labels.push_back(std::move(label)); }
    void ClearLabels() override { labels.clear(); }
    std::size_t LabelCount() const override { return labels.size(); }
    double MaxValue() const override { return valuesOf_ ? NiceAxisMaximum(valuesOf_->LargestY()) : 0.0; }
    std::vector<std::string> labels;

private:
    const HeadlessLineChart* valuesOf_;
};

class HeadlessLineChart::Serie final : public ChartSerie {
public:
    explicit Serie(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const override { return name_; }
    void ClearData() override {
        points.clear();
        // Starting below every number lets a series of negative values report its true largest,
        // which 0 would hide.
        largestY = -std::numeric_limits<double>::infinity();
    }
    void AddData(double x, double y) override {
        points.push_back({x, y});
        // A NaN y fails this comparison: the point is kept, but the largest value stays as it was.
        if (y > largestY) largestY = y;
    }
    std::size_t DataCount() const override { return points.size(); }
    std::vector<Point> points;
    double largestY = -std::numeric_limits<double>::infinity();

private:
    std::string name_;
};

HeadlessLineChart::HeadlessLineChart(const std::vector<std::string>& serieNames)
    : xAxis_(std::make_unique<Axis>(nullptr)), yAxis_(std::make_unique<Axis>(this)) {
    for (const auto& n : serieNames) series_.push_back(std::make_unique<Serie>(n));
}

// Defined here, where Axis and Serie are complete, because unique_ptr needs the full type to
// delete them.
HeadlessLineChart::~HeadlessLineChart() = default;

ChartAxis* HeadlessLineChart::FirstXAxis() { return xAxis_.get(); }
ChartAxis* HeadlessLineChart::FirstYAxis() { return yAxis_.get(); }

ChartSerie* HeadlessLineChart::GetSerie(std::string_view name) {
    for (auto& s : series_)
        if (s->Name() == name) return s.get();
    return nullptr;
}

void HeadlessLineChart::ClearData() {
    for (auto& s : series_) s->ClearData();
}

void HeadlessLineChart::OnDataZoomRangeChanged(DataZoom&) { ++zoomChangeCount_; }
void HeadlessLineChart::RefreshChart() { ++refreshCount_; }

const std::vector<std::string>& HeadlessLineChart::Labels() const { return xAxis_->labels; }

const std::vector<HeadlessLineChart::Point>& HeadlessLineChart::Data(std::string_view serieName) const {
    for (const auto& s : series_)
        if (s->Name() == serieName) return s->points;
    // A reference cannot stand for "none", so an unknown name throws here, whereas GetSerie
    // returns null.
    throw std::out_of_range("no series named " + std::string(serieName));
}

double HeadlessLineChart::LargestY() const {
    double m = -std::numeric_limits<double>::infinity();
    for (const auto& s : series_) m = std::max(m, s->largestY);
    return m;
}

}  // namespace footstation
