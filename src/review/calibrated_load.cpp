#include "review/calibrated_load.h"

#include <algorithm>
#include <cmath>

#include "core/number_format.h"
#include "review/plate_geometry.h"

namespace footstation {

CalibratedLoads MeasureLoadsKg(const LoadMeasures& load, const StationCalibration& calibration) {
    CalibratedLoads out;
    if (calibration.left && load.meanLeft) out.leftMeanKg = *load.meanLeft * calibration.left->kgPerUnit;
    if (calibration.right && load.meanRight) out.rightMeanKg = *load.meanRight * calibration.right->kgPerUnit;
    if (out.leftMeanKg && out.rightMeanKg) out.bothMeanKg = *out.leftMeanKg + *out.rightMeanKg;
    return out;
}

std::string LoadText(double totalUnits, std::optional<double> kgPerUnit, std::optional<double> bodyMassKg) {
    if (!kgPerUnit) return FormatF1(totalUnits) + " total units";
    const double kg = totalUnits * *kgPerUnit;
    std::string text = FormatF1(kg) + " kg · " + FormatF0(kg * 9.80665) + " N";
    if (bodyMassKg && *bodyMassKg > 0) text += " · " + FormatF0(kg / *bodyMassKg * 100.0) + " %";
    return text;
}

std::string ZeroQuestionDetail(double leftUnits, double rightUnits, const StationCalibration& calibration) {
    const std::string load = calibration.Complete()
                                 ? FormatF1(leftUnits * calibration.left->kgPerUnit + rightUnits * calibration.right->kgPerUnit) + " kg"
                                 : FormatF1(leftUnits + rightUnits) + " total units";
    return "The plates carry " + load +
           ". Zeroing now makes that load the new zero: every load and centre of pressure after it counts from there.";
}

}  // namespace footstation
