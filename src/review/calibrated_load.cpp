/*
 * Averages a span's foot loads in one pass and scales them to kilograms by each plate's factor,
 * then separately words a single load for display. A figure whose calibration or loaded samples
 * are lacking stays absent rather than zero.
 */
#include "review/calibrated_load.h"

#include <algorithm>
#include <cmath>

#include "core/number_format.h"
#include "review/plate_geometry.h"

namespace footstation {

CalibratedLoads MeasureLoadsKg(RecordingSamples recording, SampleSpan span, const StationCalibration& calibration,
                               const RecordingMeasures* prepared) {
    CalibratedLoads out;
    const std::size_t end = std::min(span.first + span.count, recording.Pairs());
    const bool haveL = calibration.left.has_value(), haveR = calibration.right.has_value();
    const double kL = haveL ? calibration.left->kgPerUnit : 0.0;
    const double kR = haveR ? calibration.right->kgPerUnit : 0.0;
    double sumL = 0, sumR = 0, sumBoth = 0;
    std::size_t nL = 0, nR = 0, nBoth = 0;
    for (std::size_t i = span.first; i < end; ++i) {
        // A sample left out for either plate is dropped for both feet; the bound check comes first
        // because LeftOut indexes without one.
        if (prepared && i < prepared->Samples() && (prepared->LeftOut(false, i) || prepared->LeftOut(true, i))) continue;
        const bool l = CarriesLoad(recording.left[i]), r = CarriesLoad(recording.right[i]);
        if (l) {
            sumL += recording.left[i].sum;
            ++nL;
        }
        if (r) {
            sumR += recording.right[i].sum;
            ++nR;
        }
        // Each foot's mean divides by its own loaded samples, this one by those with either foot
        // loaded. With 30 + 30 kg, then 60 kg on the left alone, the means are 45, 30 and 60.
        if ((l || r) && haveL && haveR) {
            sumBoth += (l ? recording.left[i].sum * kL : 0.0) + (r ? recording.right[i].sum * kR : 0.0);
            ++nBoth;
        }
    }
    if (haveL && nL) out.leftMeanKg = sumL / static_cast<double>(nL) * kL;
    if (haveR && nR) out.rightMeanKg = sumR / static_cast<double>(nR) * kR;
    if (nBoth) out.bothMeanKg = sumBoth / static_cast<double>(nBoth);
    return out;
}

std::string LoadText(double totalUnits, std::optional<double> kgPerUnit, std::optional<double> bodyMassKg) {
    if (!kgPerUnit) return FormatF1(totalUnits) + " total units";
    const double kg = totalUnits * *kgPerUnit;
    std::string text = FormatF1(kg) + " kg · " + FormatF0(kg * 9.80665) + " N";
    // A zero or negative body mass drops the share, which avoids dividing by zero.
    if (bodyMassKg && *bodyMassKg > 0) text += " · " + FormatF0(kg / *bodyMassKg * 100.0) + " %";
    return text;
}

}  // namespace footstation
