#pragma once
// A recording's data: one sample per foot and fixed step. The data file holds exactly these
// records (see data_file.h for their form on disk).

#include <vector>

namespace footstation {

// One sample of one foot, as the centre-of-pressure engine had it at that fixed step.
//
//   member       unit            meaning
//   posX         screen units    centre of pressure, horizontal: normalised (-1..1) × widthMax;
//                                mirrored for the right foot
//   posY         screen units    centre of pressure, vertical: normalised × heighMax
//   sum          total units     the foot's total after zeroing (a tenth of the reading sum)
//   TopLeft …    reading units   the four corner loads after zeroing
//   textureX/Y   panel units     anchored position of the foot image at that moment
struct WeighingScaleCapture {
    float posX = 0.0f;
    float posY = 0.0f;
    float sum = 0.0f;
    float TopLeft = 0.0f;
    float TopRight = 0.0f;
    float BottomLeft = 0.0f;
    float BottomRight = 0.0f;
    float textureX = 0.0f;
    float textureY = 0.0f;

    friend bool operator==(const WeighingScaleCapture&, const WeighingScaleCapture&) = default;
};

// The recording: left-foot and right-foot samples, oldest first; sample i of both lists was taken
// in the same fixed step.
struct Pressure1 {
    std::vector<WeighingScaleCapture> zuoList;
    std::vector<WeighingScaleCapture> youList;
};

}  // namespace footstation
