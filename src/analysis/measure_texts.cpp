/*
 * Turns finished measures into the strings of the measures panel and keeps no state of its own.
 * Values that may be absent pass through MeasureCell, so a missing one shows as a dash while the
 * text around it stays the same. The table is driven by kRows: its order is the row order, and its
 * keys pick the values out of NamedMeasures by name.
 */
#include "analysis/measure_texts.h"

#include "core/number_format.h"

namespace footstation {

namespace {

// The key has to equal a NamedMeasures name exactly. A key without a match raises no error: Named
// finds nothing and the row shows "–" for each foot.
struct PanelRow {
    const char* key;
    const char* label;
    const char* unit;
    int decimals;
};

// The panel's rows and their decimals.
constexpr PanelRow kRows[] = {
    {"meanVelocityCmPerS", "Mean velocity", "cm/s", 2}, {"meanVelocityXCmPerS", "Sideways velocity", "cm/s", 2},
    {"meanVelocityYCmPerS", "Front-back velocity", "cm/s", 2}, {"pathLengthCm", "Path length", "cm", 1},
    {"ellipseArea95Cm2", "95% ellipse area", "cm²", 2}, {"ellipseAngleDeg", "Ellipse angle", "°", 1},
    {"rmsDistanceCm", "RMS distance", "cm", 2}, {"meanDistanceCm", "Mean distance", "cm", 2},
    {"sdXCm", "SD sideways", "cm", 2}, {"sdYCm", "SD front-back", "cm", 2},
    {"rangeXCm", "Range sideways", "cm", 2}, {"rangeYCm", "Range front-back", "cm", 2},
};

std::optional<double> Named(const std::vector<NamedMeasure>& measures, const char* key) {
    for (const NamedMeasure& n : measures)
        if (std::string_view(n.name) == key) return n.value;
    return std::nullopt;
}

}  // namespace

std::string MeasureCell(const std::optional<double>& value, int decimals) { return value ? FormatFixed(*value, decimals) : "–"; }

std::vector<MeasureRowText> MeasuresPanelRows(const BalanceMeasures& m) {
    const std::array<const CopMeasures*, 3> feet{&m.left, &m.right, &m.combined};
    std::vector<MeasureRowText> rows;
    // This reference is good only until the loop below grows the vector, so the sample row is
    // filled completely first.
    MeasureRowText& samples = rows.emplace_back();
    samples.key = "samples";
    samples.label = "Samples";
    for (std::size_t f = 0; f < 3; ++f) samples.cells[f] = std::to_string(feet[f]->samples);
    for (const PanelRow& r : kRows) {
        MeasureRowText& row = rows.emplace_back();
        row.key = r.key;
        row.label = r.label;
        row.unit = r.unit;
        for (std::size_t f = 0; f < 3; ++f) row.cells[f] = MeasureCell(Named(NamedMeasures(*feet[f]), r.key), r.decimals);
    }
    return rows;
}

std::string LoadLine(const LoadMeasures& load, const CalibratedLoads& kg, bool calibrated) {
    std::string t = "Left share " + MeasureCell(load.meanLeftSharePercent, 1) + " % ± " + MeasureCell(load.sdLeftSharePercent, 1) +
                    " %   ·   mean total " + MeasureCell(load.meanTotal, 1) + " (left " + MeasureCell(load.meanLeft, 1) + ", right " +
                    MeasureCell(load.meanRight, 1) + ")";
    if (!calibrated) return t + "   ·   not calibrated";
    return t + "   ·   in kg: left " + MeasureCell(kg.leftMeanKg, 1) + ", right " + MeasureCell(kg.rightMeanKg, 1) + ", both " +
           MeasureCell(kg.bothMeanKg, 1);
}

std::string SpanLine(const BalanceMeasures& m) {
    return FormatF2(static_cast<double>(m.span.first) / m.rateHz) + " s – " +
           FormatF2(static_cast<double>(m.span.first + m.span.count) / m.rateHz) + " s · " + std::to_string(m.span.count) + " samples";
}

std::string LeftOutLine(const BalanceMeasures& m) {
    const std::string spans = LeftOutText(m.leftOutSpans, m.span.first, m.span.first + m.span.count);
    return spans.empty() ? std::string() : "⚠ Left out of the measures: " + spans;
}

// A foot with a count of 0 is not named, and the comma comes only before a second foot: 320 and 12
// give "⚠ left 320, right 12 samples left out". The combined measures' own count is not consulted.
std::string LeftOutShort(const BalanceMeasures& m) {
    std::string feet;
    for (const auto& [foot, n] : {std::pair{"left ", m.left.leftOut}, std::pair{"right ", m.right.leftOut}})
        if (n) feet += (feet.empty() ? "" : ", ") + std::string(foot) + std::to_string(n);
    return feet.empty() ? std::string() : "⚠ " + feet + " samples left out";
}

std::string SummaryLine(const BalanceMeasures& m) {
    return "95% ellipse " + MeasureCell(m.combined.ellipseArea95Cm2, 2) + " cm²\nvelocity " + MeasureCell(m.combined.meanVelocityCmPerS, 2) +
           " cm/s";
}

}  // namespace footstation
