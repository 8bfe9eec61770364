/*
 * Turns the ordered points of a sway path into a power spectrum, frequency measures and a swept
 * area per second. WelchSpectrum averages the densities of overlapping, windowed segments
 * transformed by FFTW; MeasureSpectrum integrates them and asks PowerFrequencyHz for the median
 * and 95 % points. SwayAreaCm2PerS works straight from the points and needs no spectrum. Each
 * thread keeps its own window and transform, while one mutex guards the planner they share.
 */
#include "review/sway_measures.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>

namespace footstation {

namespace {

// FFTW's planner is not thread-safe (its plans, once made, are): one plan at a time.
std::mutex& PlannerMutex() {
    static std::mutex m;
    return m;
}

struct FftwFree {
    void operator()(void* p) const { fftw_free(p); }
};
// Destroying a plan touches the planner's shared state too, so it takes the same lock as making
// one.
struct PlanDestroy {
    void operator()(fftw_plan p) const {
        const std::lock_guard lock(PlannerMutex());
        fftw_destroy_plan(p);
    }
};

// A real-to-complex transform of length n, with its own aligned buffers.
class RealFft {
public:
    explicit RealFft(std::size_t n)
        : n_(n),
          in_(static_cast<double*>(fftw_malloc(sizeof(double) * n))),
          out_(static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * (n / 2 + 1)))) {
        const std::lock_guard lock(PlannerMutex());
        plan_.reset(fftw_plan_dft_r2c_1d(static_cast<int>(n), in_.get(), out_.get(), FFTW_ESTIMATE));
    }
    double* In() { return in_.get(); }
    // |X_k|² for k = 0 … n / 2 of what In() holds.
    void AddPowers(std::vector<double>& sums) {
        fftw_execute(plan_.get());
        // Adds to the sums instead of setting them, so segments can be gathered one after another;
        // `sums` must hold n / 2 + 1 entries.
        for (std::size_t k = 0; k <= n_ / 2; ++k) sums[k] += out_.get()[k][0] * out_.get()[k][0] + out_.get()[k][1] * out_.get()[k][1];
    }

private:
    std::size_t n_;
    std::unique_ptr<double, FftwFree> in_;
    std::unique_ptr<fftw_complex, FftwFree> out_;
    // Declared after the buffers so that it is destroyed before them: the plan holds their
    // addresses.
    std::unique_ptr<std::remove_pointer_t<fftw_plan>, PlanDestroy> plan_;
};

// The trapezoidal integrals μ0, μ1, μ2 of f^j · p(f) over bins `binHz` apart from 0 Hz.
struct Moments {
    double m0 = 0.0, m1 = 0.0, m2 = 0.0;
};
Moments TrapezoidalMoments(std::span<const double> p, double binHz) {
    Moments m;
    for (std::size_t k = 1; k < p.size(); ++k) {
        const double f0 = static_cast<double>(k - 1) * binHz, f1 = static_cast<double>(k) * binHz;
        m.m0 += 0.5 * (p[k - 1] + p[k]) * binHz;
        m.m1 += 0.5 * (f0 * p[k - 1] + f1 * p[k]) * binHz;
        m.m2 += 0.5 * (f0 * f0 * p[k - 1] + f1 * f1 * p[k]) * binHz;
    }
    return m;
}

// The periodic Hann window of `length` points, kept for the next spectrum of that length (a
// moving zoom window asks for the same length again and again), with its transform.
struct Segment {
    std::vector<double> window;
    double windowPower = 0.0;
    std::unique_ptr<RealFft> fft;
};
// The reference is to this thread's single segment: a later call on the same thread with another
// length replaces the window and the transform behind it.
Segment& SegmentOfLength(std::size_t length) {
    thread_local Segment s;
    if (s.window.size() != length) {
        s.window.resize(length);
        s.windowPower = 0.0;
        for (std::size_t i = 0; i < length; ++i) {
            // Dividing by length, not length - 1, makes the window periodic: length 4 gives 0,
            // 0.5, 1, 0.5 and a windowPower of 1.5.
            s.window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(length));
            s.windowPower += s.window[i] * s.window[i];
        }
        s.fft = std::make_unique<RealFft>(length);
    }
    return s;
}

}  // namespace

std::optional<SwaySpectrum> WelchSpectrum(std::span<const double> xs, std::span<const double> ys, double rateHz) {
    const std::size_t n = xs.size();
    // Four points are the least that give length 2 and hop 1; with fewer, hop would be 0 and the
    // division below fail. The negated comparison also turns away a NaN rate.
    if (n < 4 || ys.size() != n || !(rateHz > 0.0) || !std::isfinite(rateHz)) return std::nullopt;
    const std::size_t length = n / 2, hop = length / 2;
    SwaySpectrum s;
    s.segmentLength = length;
    s.binHz = rateHz / static_cast<double>(length);
    // Only whole segments count. With n = 10, length is 5 and hop 2, so 3 segments start at 0, 2
    // and 4, and the tenth point is in none.
    s.segments = (n - length) / hop + 1;
    const std::size_t bins = length / 2 + 1;
    s.x.assign(bins, 0.0);
    s.y.assign(bins, 0.0);

    Segment& segment = SegmentOfLength(length);
    const std::vector<double>& window = segment.window;
    RealFft& fft = *segment.fft;
    for (const auto& [axis, sums] : {std::pair{xs, &s.x}, std::pair{ys, &s.y}}) {
        for (std::size_t seg = 0; seg < s.segments; ++seg) {
            const std::span<const double> part = axis.subspan(seg * hop, length);
            double mean = 0.0;
            for (const double v : part) mean += v;
            mean /= static_cast<double>(length);
            for (std::size_t i = 0; i < length; ++i) fft.In()[i] = (part[i] - mean) * window[i];
            fft.AddPowers(*sums);
        }
    }
    const double scale = 1.0 / (rateHz * segment.windowPower * static_cast<double>(s.segments));
    for (std::vector<double>* density : {&s.x, &s.y})
        for (std::size_t k = 0; k < bins; ++k) {
            // Bin 0 and, for even lengths, the last bin have no mirrored twin at a negative
            // frequency, so they are not doubled. Length 4 leaves bin 2 single; length 5 doubles
            // it.
            const bool single = k == 0 || (length % 2 == 0 && k == bins - 1);
            (*density)[k] *= single ? scale : 2.0 * scale;
        }
    return s;
}

std::optional<double> PowerFrequencyHz(std::span<const double> density, double binHz, double fraction) {
    double whole = 0.0;
    for (std::size_t k = 1; k < density.size(); ++k) whole += 0.5 * (density[k - 1] + density[k]) * binHz;
    if (!(whole > 0.0) || !std::isfinite(whole)) return std::nullopt;
    const double target = fraction * whole;
    double cumulative = 0.0;
    // Walks the same trapezoids as above until the target falls inside one, then goes linearly
    // into that bin. Density {1, 1, 1} with bins 0.5 Hz apart has a whole of 1: at 0.95 the second
    // step starts from 0.5, and 0.45 / 0.5 = 0.9 of it gives 0.95 Hz. The test for step > 0
    // prevents 0 / 0 at a fraction of 0.
    for (std::size_t k = 1; k < density.size(); ++k) {
        const double step = 0.5 * (density[k - 1] + density[k]) * binHz;
        if (cumulative + step >= target && step > 0.0) {
            const double f0 = static_cast<double>(k - 1) * binHz;
            return f0 + std::clamp((target - cumulative) / step, 0.0, 1.0) * binHz;
        }
        cumulative += step;
    }
    // Rounding left the last step a hair short of the whole: the last bin.
    return static_cast<double>(density.size() - 1) * binHz;
}

SpectrumMeasures MeasureSpectrum(const SwaySpectrum& spectrum) {
    SpectrumMeasures m;
    std::vector<double> total(spectrum.Bins());
    for (std::size_t k = 0; k < total.size(); ++k) total[k] = spectrum.Total(k);
    const Moments mu = TrapezoidalMoments(total, spectrum.binHz);
    const double mu0 = mu.m0;
    if (!std::isfinite(mu0)) return m;
    m.totalPowerCm2 = mu0;
    m.medianFrequencyXHz = PowerFrequencyHz(spectrum.x, spectrum.binHz, 0.5);
    m.medianFrequencyYHz = PowerFrequencyHz(spectrum.y, spectrum.binHz, 0.5);
    // Points that do not move have a total power of 0, which is reported; the ratios below would
    // divide by it and stay absent.
    if (!(mu0 > 0.0)) return m;
    const double mu1 = mu.m1, mu2 = mu.m2;
    m.spectralMeanFrequencyHz = mu1 / mu0;
    m.centroidalFrequencyHz = std::sqrt(mu2 / mu0);
    // For densities that are not negative μ1² cannot exceed μ0 · μ2, but rounding can push the
    // difference just below 0, where the root would be NaN.
    if (mu2 > 0.0) m.frequencyDispersion = std::sqrt(std::max(0.0, 1.0 - mu1 * mu1 / (mu0 * mu2)));
    m.medianFrequencyHz = PowerFrequencyHz(total, spectrum.binHz, 0.5);
    m.powerFrequency95Hz = PowerFrequencyHz(total, spectrum.binHz, 0.95);
    return m;
}

std::optional<double> SwayAreaCm2PerS(std::span<const double> xs, std::span<const double> ys,
                                      const std::vector<bool>& joined, double mx, double my, double rateHz) {
    const std::size_t n = xs.size();
    if (n < 2 || ys.size() != n || !(rateHz > 0.0)) return std::nullopt;
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (i < joined.size() && !joined[i]) continue;
        const double x0 = xs[i] - mx, y0 = ys[i] - my, x1 = xs[i + 1] - mx, y1 = ys[i + 1] - my;
        // The cross product is twice the area of the triangle between the mean point and the step.
        // Points (1, 0) and (0, 1) about (0, 0) at 2 Hz give 1 / (2 · 1 s) = 0.5 cm²/s. A step
        // that is not joined adds no area, yet its points still count in the duration.
        sum += std::abs(x0 * y1 - x1 * y0);
    }
    const double duration = static_cast<double>(n) / rateHz;
    return sum / (2.0 * duration);
}

}  // namespace footstation
