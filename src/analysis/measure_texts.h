#pragma once
// A span's measures as the review's measures panel shows them: the rows of its table (a cell per
// foot, fixed decimals, "–" where the span cannot give the measure), its load line, its span line
// and the summary over the chart. The screen shows these texts; it formats no number itself.

#include <array>
#include <string>
#include <vector>

#include "review/balance_measures.h"
#include "review/calibrated_load.h"

namespace footstation {

struct MeasureRowText {
    std::string key;                  // "meanVelocityCmPerS"; "samples" for the count
    std::string label, unit;          // "Mean velocity", "cm/s"
    std::array<std::string, 3> cells; // left, right, both feet
};

// The panel's table: samples, the velocities, path, ellipse, distances, sd and ranges.
std::vector<MeasureRowText> MeasuresPanelRows(const BalanceMeasures& m);
// "Left share 52.1 % ± 1.3 %   ·   mean total 65.0 (left 34.0, right 31.0)   ·   in kg: left …" or
// "…   ·   not calibrated".
std::string LoadLine(const LoadMeasures& load, const CalibratedLoads& kg, bool calibrated);
// "4.00 s – 8.00 s · 200 samples".
std::string SpanLine(const BalanceMeasures& m);
// What the span's measures leave out: "⚠ Left out of the measures: left plate silent 12.00 s –
// 18.40 s (320 samples)"; empty when nothing is.
std::string LeftOutLine(const BalanceMeasures& m);
// The same in short, for beside the summary: "⚠ left 320 samples left out"; empty when nothing is.
std::string LeftOutShort(const BalanceMeasures& m);
// "95% ellipse 1.23 cm²\nvelocity 0.45 cm/s" of both feet.
std::string SummaryLine(const BalanceMeasures& m);
// A measure with `decimals` fixed decimals, "–" when absent.
std::string MeasureCell(const std::optional<double>& value, int decimals);

}  // namespace footstation
