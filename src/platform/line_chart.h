#pragma once
// What the review needs of a line chart: its first x axis (category labels) and first y axis
// (values), series by name, and a data zoom window. The headless chart holds the data; the host's
// chart shows it. Both compute the y axis's maximum with NiceAxisMaximum, so that what the review
// places over the chart agrees with what the chart draws.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace footstation {

// The y axis's maximum for data whose largest value is `dataMax`: the axis is split into five
// intervals of a "nice" length (1, 2 or 5 times a power of ten, the shortest that fits), and the
// maximum is the first multiple of that length at or above `dataMax`. 37 → 40, 100 → 100,
// 101 → 150, 0.3 → 0.3. Without positive data (none, all ≤ 0, or not a number) it is 1.
double NiceAxisMaximum(double dataMax);

class ChartAxis {
public:
    virtual ~ChartAxis() = default;
    // Category labels, in order.
    virtual void AddLabel(std::string label) = 0;
    virtual void ClearLabels() = 0;
    virtual std::size_t LabelCount() const = 0;
    // Adds the labels "1" … "count" (the sample numbers). A chart may make each only where it
    // draws it, so that a long recording holds no text per sample; this one adds them all.
    virtual void AddNumberLabels(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) AddLabel(std::to_string(i + 1));
    }
    // The axis's present maximum value (value axes), from the data the chart shows.
    virtual double MaxValue() const = 0;
};

class ChartSerie {
public:
    virtual ~ChartSerie() = default;
    virtual const std::string& Name() const = 0;
    virtual void ClearData() = 0;
    virtual void AddData(double x, double y) = 0;
    virtual std::size_t DataCount() const = 0;
    // Room for `count` points in all (a long series is then allocated once).
    virtual void Reserve(std::size_t /*count*/) {}
};

// The chart's data zoom window, in percent of the data (0 … 100).
struct DataZoom {
    float start = 0.0f;
    float end = 100.0f;
    bool startLock = false;  // a locked start or end is not moved from code
    bool endLock = false;
    bool realtime = true;    // the chart follows a change at once
    // When set, called with the new start and end before they are applied; it may change them.
    std::function<void(float& start, float& end)> startEndFunction;
};

class LineChart {
public:
    virtual ~LineChart() = default;
    virtual ChartAxis* FirstXAxis() = 0;
    virtual ChartAxis* FirstYAxis() = 0;
    // The series of that name, or null.
    virtual ChartSerie* GetSerie(std::string_view name) = 0;
    // Empties the data of every series (the axis labels stay).
    virtual void ClearData() = 0;
    virtual void OnDataZoomRangeChanged(DataZoom& zoom) = 0;
    virtual void RefreshChart() = 0;
};

// An in-memory chart: an x axis of labels, a y axis whose maximum is NiceAxisMaximum of the
// largest y value of all series, and the series it was made with.
class HeadlessLineChart final : public LineChart {
public:
    explicit HeadlessLineChart(const std::vector<std::string>& serieNames);
    ~HeadlessLineChart() override;

    ChartAxis* FirstXAxis() override;
    ChartAxis* FirstYAxis() override;
    ChartSerie* GetSerie(std::string_view name) override;
    void ClearData() override;
    void OnDataZoomRangeChanged(DataZoom& zoom) override;
    void RefreshChart() override;

    struct Point {
        double x;
        double y;
        friend bool operator==(const Point&, const Point&) = default;
    };
    const std::vector<std::string>& Labels() const;
    const std::vector<Point>& Data(std::string_view serieName) const;
    int RefreshCount() const { return refreshCount_; }
    int ZoomChangeCount() const { return zoomChangeCount_; }
    DataZoom dataZoom;

private:
    class Axis;
    class Serie;
    double LargestY() const;

    std::unique_ptr<Axis> xAxis_;
    std::unique_ptr<Axis> yAxis_;
    std::vector<std::unique_ptr<Serie>> series_;
    int refreshCount_ = 0;
    int zoomChangeCount_ = 0;
};

}  // namespace footstation
