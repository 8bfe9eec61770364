#pragma once
// The sway measures beside the centre of pressure's spread and path (balance_measures.h): the
// area swept per second, the mean frequency, and the measures of the sway's power spectrum. All
// arithmetic is in double precision; a measure that the points cannot give is absent, never NaN.
//
// Of N points (x_i, y_i) in cm relative to their mean point, at fs samples a second, T = N / fs:
//
//   measure                    definition                                              needs
//   sway area per second       Σ |x_i·y_{i+1} − x_{i+1}·y_i| / (2T), cm²/s, over the   N ≥ 2
//                              steps that join two consecutive points
//   mean frequency             mean velocity / (2π · mean distance), Hz                 distance > 0
//
// The spectrum: Welch's method on x and on y separately. Segments of L = ⌊N/2⌋ points start
// every ⌊L/2⌋ points (as many as fit); each segment's mean is removed, then it is multiplied by
// the periodic Hann window w_n = ½ − ½ cos(2πn / L) and transformed (FFT length L). The one-sided
// power spectral density in cm²/Hz at f_k = k·fs / L, k = 0 … ⌊L/2⌋, is |X_k|² / (fs · Σ w²),
// doubled for every bin but 0 and, for even L, the last; the segments' densities are averaged.
// P(f) = Px(f) + Py(f). With μ_j the trapezoidal integral of f^j·P(f) over all those bins:
//
//   total power                μ0, cm²                                                  N ≥ 4
//   spectral mean frequency    μ1 / μ0, Hz                                              μ0 > 0
//   centroidal frequency       √(μ2 / μ0), Hz                                           μ0 > 0
//   frequency dispersion       √(1 − μ1² / (μ0 μ2)), 0 … 1                              μ2 > 0
//   median frequency           where the cumulative trapezoidal integral from 0 reaches μ0 > 0
//                              50 % of μ0, linear between the two bins around it
//   95 % power frequency       the same at 95 %                                         μ0 > 0
//   median frequency x, y      the median frequency of Px and of Py alone               its μ0 > 0
//
// The points are a foot's samples that count (balance_measures.h), in order: a span in which the
// foot is lifted for a while is measured as if the samples before and after it followed each other.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace footstation {

// Welch's power spectral densities of the two axes, cm²/Hz, at k · binHz for k = 0 … L / 2.
struct SwaySpectrum {
    double binHz = 0.0;
    std::size_t segmentLength = 0;  // L
    std::size_t segments = 0;
    std::vector<double> x, y;

    std::size_t Bins() const { return x.size(); }
    double FrequencyHz(std::size_t k) const { return static_cast<double>(k) * binHz; }
    double Total(std::size_t k) const { return x[k] + y[k]; }  // P(f_k)
};

// The spectrum of the points (xs[i], ys[i]) at `rateHz` samples a second; absent for fewer than
// 4 points, a rate that is not positive, or xs and ys of different lengths.
std::optional<SwaySpectrum> WelchSpectrum(std::span<const double> xs, std::span<const double> ys, double rateHz);

struct SpectrumMeasures {
    std::optional<double> totalPowerCm2;
    std::optional<double> spectralMeanFrequencyHz, centroidalFrequencyHz, frequencyDispersion;
    std::optional<double> medianFrequencyHz, powerFrequency95Hz;
    std::optional<double> medianFrequencyXHz, medianFrequencyYHz;
};

// The measures of a spectrum, as defined above.
SpectrumMeasures MeasureSpectrum(const SwaySpectrum& spectrum);

// Where the cumulative trapezoidal integral of `density` (bins `binHz` apart, from 0 Hz) reaches
// `fraction` (0 … 1) of the whole; absent when the whole is not positive.
std::optional<double> PowerFrequencyHz(std::span<const double> density, double binHz, double fraction);

// The sway area per second of points relative to their mean point (mx, my); `joined[i]` says
// whether point i + 1 follows point i (a step of the path). Absent for fewer than 2 points.
std::optional<double> SwayAreaCm2PerS(std::span<const double> xs, std::span<const double> ys,
                                      const std::vector<bool>& joined, double mx, double my, double rateHz);

}  // namespace footstation
