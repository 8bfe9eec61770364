#pragma once
// A recording's loads in kilograms, with the calibration it was made with (measure/
// plate_calibration.h): a foot's total in total units × its plate's factor.
//
//   leftMeanKg   mean of the left foot's loaded samples (CarriesLoad) × the left factor
//   rightMeanKg  the same for the right foot
//   bothMeanKg   mean of left × kL + right × kR over the samples in which either foot carries load
//
// Absent without a calibration of the plates concerned, or without loaded samples. With the
// recording `prepared`, the samples it leaves out (a plate silent or damaged) do not count.

#include <optional>
#include <string>

#include "measure/plate_calibration.h"
#include "review/balance_measures.h"
#include "review/recording_samples.h"

namespace footstation {

struct CalibratedLoads {
    std::optional<double> leftMeanKg, rightMeanKg, bothMeanKg;
};

CalibratedLoads MeasureLoadsKg(RecordingSamples recording, SampleSpan span, const StationCalibration& calibration,
                               const RecordingMeasures* prepared = nullptr);

// A load shown to the operator: "61.5 kg" with a calibration, else "615.0 total units"; with the body
// mass known, also the share of body weight ("61.5 kg · 603 N · 100 %").
std::string LoadText(double totalUnits, std::optional<double> kgPerUnit, std::optional<double> bodyMassKg = {});

}  // namespace footstation
