#pragma once
// Posturographic measures of a span of a recording: the sway of each foot's centre of pressure and
// of both feet's, and the load split, as clinicians report them for a trial. All arithmetic is in
// double precision; a measure that the span cannot give (too few samples, no load) is absent,
// never NaN.
//
// Of N points p_i = (x_i, y_i) in cm (plate_geometry.h gives the frames), i in the span:
//
//   measure                 definition                                                needs
//   mean x, y               Σ x_i / N                                                 N ≥ 1
//   sd x, y                 √(Σ (x_i − mean)² / (N − 1))                              N ≥ 2
//   range x, y              max − min                                                 N ≥ 1
//   mean distance           Σ |p_i − mean point| / N                                  N ≥ 1
//   RMS distance            √(Σ |p_i − mean point|² / N)                              N ≥ 1
//   path length             Σ |p_{i+1} − p_i| over consecutive samples                N ≥ 2
//   mean velocity           path length / (N / rate), cm/s; sideways and front-back   N ≥ 2
//                           alike with Σ |x_{i+1} − x_i| and Σ |y_{i+1} − y_i|
//   95 % ellipse area       π √(λ1 λ2) · 2 (N + 1)(N − 1) / (N (N − 2)) · F, cm²       N ≥ 3
//                           λ1 ≥ λ2 the eigenvalues of the sample covariance (N − 1),
//                           F = ((N − 2) / 2)(0.05^(−2 / (N − 2)) − 1), the 95 % quantile of
//                           the F distribution with 2 and N − 2 degrees of freedom
//   ellipse semi-axes       √(λ · 2 (N + 1)(N − 1) / (N (N − 2)) · F), cm              N ≥ 3
//   ellipse angle           of the major axis from +x towards +y, degrees, (−90, 90]; absent
//                           when the spread is the same in every direction (λ1 = λ2)
//   sway area per second, mean frequency and the power spectrum's measures: sway_measures.h
//
// Only samples in which the foot carries load (CarriesLoad: a total of at least kMinFootLoad)
// count, for both feet those in which either does; a step of the path joins two consecutive
// samples that both count, so stepping off and on again adds no jump. Load: the left share
// L / (L + R) in percent over the span's samples in which either foot carries load (a foot
// without load counting 0; mean and sd, N − 1), and the mean left, right and total loads (total
// units) over all of the span's samples.
//
// Samples that a plate did not measure are left out as a lifted foot's are: where the plate was
// silent or its journal damaged (storage/silent_spans.h) a sample holds the last values the plate
// sent, so it counts for neither that foot nor both feet, and the load measures leave out every
// sample in which either plate's is left out. Each measure says how many of the span's samples it
// left out (`leftOut`).

#include <cstddef>
#include <optional>
#include <vector>

#include "review/plate_geometry.h"
#include "review/recording_samples.h"
#include "review/sway_measures.h"
#include "storage/silent_spans.h"

namespace footstation {

// Samples a second of a recording: one per fixed step of 0.02 s.
constexpr double kRecordingRateHz = 50.0;

// A run of samples: `count` samples from index `first`.
struct SampleSpan {
    std::size_t first = 0;
    std::size_t count = 0;
};

// The samples of a recording of `total` samples whose time index / rate lies in [from, to)
// seconds; from defaults to the start, to to the end. Clamped to the recording; empty when
// from ≥ to.
SampleSpan SpanFromSeconds(std::optional<double> fromS, std::optional<double> toS, double rateHz, std::size_t total);

// The samples a chart's zoom window shows, start and end in percent of the x axis over sample
// indices 0 … total − 1 (both ends included; limited to 0 … 100, end ≥ start).
SampleSpan SpanFromPercent(double startPercent, double endPercent, std::size_t total);

struct CopMeasures {
    std::size_t samples = 0;  // N: the span's samples that count
    std::size_t leftOut = 0;  // the span's samples left out: the plate silent or damaged
    std::optional<double> meanXCm, meanYCm;
    std::optional<double> sdXCm, sdYCm;
    std::optional<double> rangeXCm, rangeYCm;
    std::optional<double> meanDistanceCm, rmsDistanceCm;
    std::optional<double> pathLengthCm;
    std::optional<double> meanVelocityCmPerS, meanVelocityXCmPerS, meanVelocityYCmPerS;
    std::optional<double> ellipseArea95Cm2;
    std::optional<double> ellipseMajorSemiAxisCm, ellipseMinorSemiAxisCm;
    std::optional<double> ellipseAngleDeg;
    std::optional<double> swayAreaCm2PerS, meanFrequencyHz;
    std::optional<double> totalPowerCm2, spectralMeanFrequencyHz, centroidalFrequencyHz, frequencyDispersion;
    std::optional<double> medianFrequencyHz, powerFrequency95Hz, medianFrequencyXHz, medianFrequencyYHz;
};

struct LoadMeasures {
    std::size_t samples = 0;        // the span's samples
    std::size_t loadedSamples = 0;  // of them, those in which either foot carries load
    std::size_t leftOut = 0;        // of them, those left out (either plate silent or damaged)
    std::optional<double> meanLeftSharePercent, sdLeftSharePercent;
    // The mean loads, total units, over the samples with load (a foot without load counting 0, as
    // in the share): meanLeft + meanRight = meanTotal. Absent without a sample with load.
    std::optional<double> meanLeft, meanRight, meanTotal;
};

struct BalanceMeasures {
    SampleSpan span;
    double rateHz = kRecordingRateHz;
    CopMeasures left, right, combined;
    LoadMeasures load;
    std::vector<SilentSpan> leftOutSpans;  // the recording's spans left out that meet the span
};

// The measures by the names footctl's JSON and the review screen use, in the order above
// ("meanXCm", …, "ellipseAngleDeg", "swayAreaCm2PerS", …, "medianFrequencyYHz"; "meanLeftSharePercent",
// …, "meanTotal"); samples not included. IsFrequencyMeasure tells the spectrum's from the others.
struct NamedMeasure {
    const char* name;   // "meanVelocityCmPerS"
    const char* label;  // "mean velocity"
    const char* unit;   // "cm/s", "cm²", "°", "%", "total units"
    std::optional<double> value;
};
std::vector<NamedMeasure> NamedMeasures(const CopMeasures& m);
std::vector<NamedMeasure> NamedMeasures(const LoadMeasures& m);
bool IsFrequencyMeasure(const NamedMeasure& n);

// The ratio b / a of every measure of NamedMeasures() (as a Romberg quotient puts eyes closed over
// eyes open), without a unit; absent where a's is absent or 0 or b's is absent.
std::vector<NamedMeasure> MeasureRatios(const CopMeasures& a, const CopMeasures& b);

// One sample's centre of pressure; absent for a sample that does not count (no load).
using CopPath = std::vector<std::optional<CopCm>>;

// The measures of the points [first, first + count) of `path` at `rateHz` samples a second.
CopMeasures MeasureCopPath(const CopPath& path, SampleSpan span, double rateHz);

// The power spectrum (sway_measures.h) of the points of `path` in `span` that count.
std::optional<SwaySpectrum> CopSpectrum(const CopPath& path, SampleSpan span, double rateHz);

// A recording prepared once for measuring many spans (as a chart's zoom window moves): each
// foot's and both feet's centres of pressure in cm, for the pairs of samples.
class RecordingMeasures {
public:
    RecordingMeasures() = default;
    // `spans`: the recording's silent spans (those that LeavesOutSamples() are left out of the measures).
    RecordingMeasures(RecordingSamples recording, const PlateGeometry& geometry, double rateHz = kRecordingRateHz,
                      std::vector<SilentSpan> spans = {});

    std::size_t Samples() const { return leftLoad_.size(); }
    double RateHz() const { return rateHz_; }
    const CopPath& LeftPath() const { return left_; }
    const CopPath& RightPath() const { return right_; }
    const CopPath& CombinedPath() const { return combined_; }
    // Each sample's load, total units (one that is not a number as 0).
    const std::vector<float>& LeftLoads() const { return leftLoad_; }
    const std::vector<float>& RightLoads() const { return rightLoad_; }
    // The spans left out of the measures (LeavesOutSamples), within the recording, in the file's order.
    const std::vector<SilentSpan>& LeftOutSpans() const { return leftOutSpans_; }
    // Whether sample i of the left (right) foot is left out.
    bool LeftOut(bool right, std::size_t i) const { return (right ? rightOut_ : leftOut_)[i]; }

    // The measures of `span` (limited to the recording).
    BalanceMeasures Measure(SampleSpan span) const;
    BalanceMeasures MeasureAll() const { return Measure({0, Samples()}); }

private:
    double rateHz_ = kRecordingRateHz;
    CopPath left_, right_, combined_;
    std::vector<float> leftLoad_, rightLoad_;
    std::vector<bool> leftOut_, rightOut_;
    std::vector<SilentSpan> leftOutSpans_;
};

}  // namespace footstation
