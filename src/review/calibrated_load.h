#pragma once
// A recording's loads in kilograms, with the calibration it was made with (measure/
// plate_calibration.h): the span's mean loads (LoadMeasures, over the samples with load) each
// times its plate's factor, so that a figure in kg and the same figure in total units are one:
//
//   leftMeanKg   meanLeft × the left factor
//   rightMeanKg  meanRight × the right factor
//   bothMeanKg   leftMeanKg + rightMeanKg (both plates calibrated)
//
// Absent without a calibration of the plates concerned, or without loaded samples. With the
// recording `prepared`, the samples it leaves out (a plate silent or damaged) do not count.

#include <optional>
#include <string>

#include "measure/plate_calibration.h"
#include "review/balance_measures.h"

namespace footstation {

struct CalibratedLoads {
    std::optional<double> leftMeanKg, rightMeanKg, bothMeanKg;
};

CalibratedLoads MeasureLoadsKg(const LoadMeasures& load, const StationCalibration& calibration);

// A load shown to the operator: "61.5 kg" with a calibration, else "615.0 total units"; with the body
// mass known, also the share of body weight ("61.5 kg · 603 N · 100 %").
std::string LoadText(double totalUnits, std::optional<double> kgPerUnit, std::optional<double> bodyMassKg = {});

// What the Zero question says the plates carry: both feet's load in kg (each plate's total × its
// own factor) when both plates are calibrated, else the sum in total units ("87.6 kg",
// "799.4 total units"), in the sentence the question shows.
std::string ZeroQuestionDetail(double leftUnits, double rightUnits, const StationCalibration& calibration);

}  // namespace footstation
