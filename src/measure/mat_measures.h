#pragma once
// What a recording's mat frames tell of each foot (one mat a foot: the first under the left, the
// second under the right). Values are the mat's own cell values, 0 … 255 ("cell units": the mats
// carry no calibration to kPa); places are in millimetres from the mat's front left corner, x to
// the right along a row, y backwards along a column (row 0 is the mat's front edge, where the toes
// stand).
//
// - A cell is in contact when its value is above `contactThreshold` (2, as the pressure image
//   shows values 0 … 2 as nothing).
// - Contact area: contact cells × the cell's area (cellSizeMm², in cm²).
// - Centre of pressure: the contact cells' centres weighted by their values.
// - Peak pressure: the largest cell value, and its cell.
// - Regions: the foot's outline over the trial is the span of rows from its front to its back
//   contact row in the peak-pressure image; its length is cut into three equal parts from the
//   front, forefoot, midfoot and rearfoot (the thirds of the footprint's length). Each region's
//   load is the sum of its contact cells over every frame, given as a share of the foot's.

#include <cstdint>
#include <optional>
#include <vector>

#include "storage/mat_frames.h"

namespace footstation {

struct MatGeometry {
    double cellSizeMm = 10.0;  // side of a cell (an installation setting)
    int contactThreshold = 2;
};

struct MatFrameMeasures {
    int peak = 0;                        // cell units
    int peakRow = -1, peakColumn = -1;   // of the peak; -1 without contact
    int contactCells = 0;
    double contactAreaCm2 = 0.0;
    double load = 0.0;                   // the contact cells' values summed
    std::optional<double> copXMm, copYMm;  // none without contact
};

MatFrameMeasures MeasureMatFrame(const MatCells& cells, const MatGeometry& geometry = {});

struct MatTrialMeasures {
    std::size_t frames = 0;
    int peakPressure = 0;                  // the largest cell value of the trial
    int peakRow = -1, peakColumn = -1;
    double meanContactAreaCm2 = 0.0, maxContactAreaCm2 = 0.0;
    std::optional<double> meanCopXMm, meanCopYMm;  // over the frames with contact
    int outlineFrontRow = -1, outlineBackRow = -1;  // the foot's outline, rows
    // Shares of the foot's load, percent; none without contact.
    std::optional<double> forefootPercent, midfootPercent, rearfootPercent;
    MatCells peakImage{};                  // each cell's largest value over the trial
};

// The measures of mat `mat`'s frames among `frames`.
MatTrialMeasures MeasureMatTrial(const std::vector<MatFrame>& frames, int mat, const MatGeometry& geometry = {});

// The frame of mat `mat` nearest `timeUs` (its index in `frames`); none when that mat has none.
std::optional<std::size_t> MatFrameNearest(const std::vector<MatFrame>& frames, int mat, std::int64_t timeUs);

}  // namespace footstation
