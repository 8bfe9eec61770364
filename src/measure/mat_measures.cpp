/*
 * Reduces 32 × 32 mat frames to contact, load, centre and peak figures, for one frame and for a
 * whole trial. The trial pass runs the frame pass on each frame of its mat and gathers a peak
 * image and row loads beside it. The outline and the three regions come afterwards, because they
 * need the finished peak image.
 */
#include "measure/mat_measures.h"

#include <algorithm>
#include <cstdlib>

namespace footstation {
namespace {
constexpr int kSide = 32;
}

MatFrameMeasures MeasureMatFrame(const MatCells& cells, const MatGeometry& geometry) {
    MatFrameMeasures m;
    double sx = 0.0, sy = 0.0;
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            const int v = cells[static_cast<std::size_t>(row * kSide + column)];
            if (v <= geometry.contactThreshold) continue;
            ++m.contactCells;
            m.load += v;
            // The half puts the weight at the cell's centre: a lone contact in column 3 of 10 mm
            // cells gives 35 mm.
            sx += v * (column + 0.5);
            sy += v * (row + 0.5);
            // Strictly greater, so among equal peaks the first in row order keeps its place.
            if (v > m.peak) {
                m.peak = v;
                m.peakRow = row;
                m.peakColumn = column;
            }
        }
    }
    m.contactAreaCm2 = m.contactCells * geometry.cellSizeMm * geometry.cellSizeMm / 100.0;
    if (m.load > 0.0) {
        m.copXMm = sx / m.load * geometry.cellSizeMm;
        m.copYMm = sy / m.load * geometry.cellSizeMm;
    }
    return m;
}

MatTrialMeasures MeasureMatTrial(const std::vector<MatFrame>& frames, int mat, const MatGeometry& geometry) {
    MatTrialMeasures t;
    double areaSum = 0.0, copX = 0.0, copY = 0.0;
    std::size_t withContact = 0;
    std::vector<double> rowLoad(kSide, 0.0);
    for (const MatFrame& f : frames) {
        if (f.mat != mat) continue;
        ++t.frames;
        const MatFrameMeasures m = MeasureMatFrame(f.cells, geometry);
        areaSum += m.contactAreaCm2;
        t.maxContactAreaCm2 = std::max(t.maxContactAreaCm2, m.contactAreaCm2);
        // Frames without contact have no centre and stay out of this mean, though they do count in
        // the mean area.
        if (m.copXMm) {
            ++withContact;
            copX += *m.copXMm;
            copY += *m.copYMm;
        }
        if (m.peak > t.peakPressure) {
            t.peakPressure = m.peak;
            t.peakRow = m.peakRow;
            t.peakColumn = m.peakColumn;
        }
        for (std::size_t i = 0; i < f.cells.size(); ++i) {
            t.peakImage[i] = std::max(t.peakImage[i], f.cells[i]);
            if (f.cells[i] > geometry.contactThreshold) rowLoad[i / kSide] += f.cells[i];
        }
    }
    if (t.frames == 0) return t;
    t.meanContactAreaCm2 = areaSum / static_cast<double>(t.frames);
    if (withContact > 0) {
        t.meanCopXMm = copX / static_cast<double>(withContact);
        t.meanCopYMm = copY / static_cast<double>(withContact);
    }
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            if (t.peakImage[static_cast<std::size_t>(row * kSide + column)] <= geometry.contactThreshold) continue;
            if (t.outlineFrontRow < 0) t.outlineFrontRow = row;
            t.outlineBackRow = row;
        }
    }
    // Without an outline there is no length to divide by, so the region shares stay unset.
    if (t.outlineFrontRow < 0) return t;
    const double length = t.outlineBackRow - t.outlineFrontRow + 1;
    double region[3] = {0.0, 0.0, 0.0}, all = 0.0;
    for (int row = t.outlineFrontRow; row <= t.outlineBackRow; ++row) {
        // The row's centre picks its third: in an outline of 10 rows, the first 3 go to the front,
        // the next 4 to the middle and the last 3 to the back.
        const int third = std::min(2, static_cast<int>(3.0 * (row - t.outlineFrontRow + 0.5) / length));
        region[third] += rowLoad[static_cast<std::size_t>(row)];
        all += rowLoad[static_cast<std::size_t>(row)];
    }
    if (all > 0.0) {
        t.forefootPercent = 100.0 * region[0] / all;
        t.midfootPercent = 100.0 * region[1] / all;
        t.rearfootPercent = 100.0 * region[2] / all;
    }
    return t;
}

std::optional<std::size_t> MatFrameNearest(const std::vector<MatFrame>& frames, int mat, std::int64_t timeUs) {
    std::optional<std::size_t> best;
    std::int64_t bestDistance = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].mat != mat) continue;
        const std::int64_t d = std::llabs(frames[i].timeUs - timeUs);
        // Of two frames equally far away, the one earlier in the list wins.
        if (!best || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace footstation
