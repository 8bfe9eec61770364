// The sway's spectrum and its measures: series whose spectrum is known, the same figures from
// scipy's Welch estimate (the real trial's published mean frequency: balance_measures_test.cpp).

#include "review/sway_measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <random>
#include <sstream>
#include <string>

#include "review/balance_measures.h"
#include "support/run_command.h"
#include "support/test_support.h"

namespace footstation {
namespace {

constexpr double kPi = std::numbers::pi;

CopPath Series(std::size_t n, const std::function<CopCm(std::size_t)>& point) {
    CopPath path;
    for (std::size_t i = 0; i < n; ++i) path.emplace_back(point(i));
    return path;
}

TEST(SwayMeasures, SeriesWithAKnownSpectrum) {
    // 20 s at 50 Hz: L = 500, bins 0.1 Hz apart. A sine on a bin leaks through the Hann window into
    // its two neighbours alike, so its frequency is the mean and the median exactly.
    for (const double f : {0.5, 2.0, 7.3}) {
        SCOPED_TRACE(f);
        const CopPath path = Series(1000, [&](std::size_t i) {
            const double t = static_cast<double>(i) / 50.0;
            return CopCm{0.4 * std::sin(2 * kPi * f * t), 0.0};
        });
        const CopMeasures m = MeasureCopPath(path, {0, path.size()}, 50.0);
        EXPECT_NEAR(*m.spectralMeanFrequencyHz, f, 1e-9);
        EXPECT_NEAR(*m.medianFrequencyHz, f, 1e-9);
        EXPECT_NEAR(*m.medianFrequencyXHz, f, 1e-9);
        EXPECT_FALSE(m.medianFrequencyYHz);  // y does not move
        // The window's power 3/8 · L over L: the density integrates to the sine's variance A²/2.
        EXPECT_NEAR(*m.totalPowerCm2, 0.4 * 0.4 / 2, 1e-9);
        EXPECT_LT(*m.frequencyDispersion, 0.1 / f);
        EXPECT_GT(*m.powerFrequency95Hz, f);
        EXPECT_LE(*m.powerFrequency95Hz, f + 0.2);  // the trapezoid down to the empty bin after
    }
    // A circle of radius 1 at 1.5 Hz: each step a chord of θ = 2π · 1.5 / 50, sweeping sin θ / 2.
    const CopPath circle = Series(5000, [](std::size_t i) {
        const double a = 2 * kPi * 1.5 * static_cast<double>(i) / 50.0;
        return CopCm{std::cos(a), std::sin(a)};
    });
    const CopMeasures c = MeasureCopPath(circle, {0, circle.size()}, 50.0);
    const double theta = 2 * kPi * 1.5 / 50, perSecond = 4999.0 / 5000 * 50;  // N − 1 steps in N / fs
    EXPECT_NEAR(*c.meanFrequencyHz, perSecond * 2 * std::sin(theta / 2) / (2 * kPi), 1e-9);
    EXPECT_NEAR(*c.swayAreaCm2PerS, perSecond * std::sin(theta) / 2, 1e-9);
    EXPECT_NEAR(*c.medianFrequencyYHz, 1.5, 1e-9);

    // White noise spreads its power evenly up to fs / 2: mean and median near fs / 4, 95 % near
    // 0.95 · fs / 2, dispersion near √(1 − (1/2)² / (1/3)) = 0.5.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    const CopPath white = Series(20000, [&](std::size_t) { return CopCm{noise(random), noise(random)}; });
    const CopMeasures w = MeasureCopPath(white, {0, white.size()}, 50.0);
    EXPECT_NEAR(*w.spectralMeanFrequencyHz, 12.5, 0.5);
    EXPECT_NEAR(*w.medianFrequencyHz, 12.5, 0.5);
    EXPECT_NEAR(*w.powerFrequency95Hz, 23.75, 0.5);
    EXPECT_NEAR(*w.frequencyDispersion, 0.5, 0.02);
    EXPECT_NEAR(*w.totalPowerCm2, 2.0 / 3, 0.02);  // two axes of variance 1/3

    // Too few points: no spectrum; a lifted foot's samples do not count.
    EXPECT_FALSE(WelchSpectrum(std::vector<double>{1, 2, 3}, std::vector<double>{1, 2, 3}, 50.0));
    EXPECT_FALSE(WelchSpectrum(std::vector<double>{1, 2, 3, 4}, std::vector<double>{1, 2, 3}, 50.0));
    const CopMeasures lifted = MeasureCopPath(CopPath{CopCm{0, 0}, std::nullopt, CopCm{1, 0}, std::nullopt, CopCm{0, 1}},
                                              {0, 5}, 50.0);
    EXPECT_EQ(lifted.samples, 3u);
    EXPECT_FALSE(lifted.totalPowerCm2);
    EXPECT_EQ(*lifted.swayAreaCm2PerS, 0.0);  // no two consecutive samples count
}

// scipy.signal.welch with the same parameters, and numpy's trapezoidal rule, on odd and even
// segment lengths and a point count that leaves samples after the last segment. Debian's python3
// (python3-numpy, python3-scipy), not whichever python3 comes first on the path.
TEST(SwayMeasures, SameAsScipy) {
    test::TempDir dir;
    std::mt19937 random(3);
    std::normal_distribution<double> step(0.0, 0.05);
    for (const std::size_t n : {std::size_t{4}, std::size_t{5}, std::size_t{9}, std::size_t{1003}, std::size_t{3000}}) {
        SCOPED_TRACE(n);
        // A random walk pulled back to the centre, like a standing person's sway.
        double x = 0.0, y = 0.0;
        const CopPath path = Series(n, [&](std::size_t) {
            x = 0.97 * x + step(random);
            y = 0.99 * y + step(random);
            return CopCm{x, y};
        });
        const std::string file = (dir.path() / "series.txt").string();
        {
            std::ofstream out(file);
            out.precision(17);
            for (const auto& p : path) out << p->x << " " << p->y << "\n";
        }
        const std::string script = R"(
import sys, numpy as np
from scipy import signal, integrate
d = np.loadtxt(sys.argv[1], ndmin=2); fs = 50.0; L = len(d) // 2
f, px = signal.welch(d[:, 0], fs, window="hann", nperseg=L, noverlap=L - L // 2, detrend="constant")
f, py = signal.welch(d[:, 1], fs, window="hann", nperseg=L, noverlap=L - L // 2, detrend="constant")
p = px + py
m0, m1, m2 = (np.trapz(f**j * p, f) for j in range(3))
def at(q, frac):
    c = integrate.cumulative_trapezoid(q, f, initial=0); k = np.argmax(c >= frac * c[-1])
    return f[k - 1] + (frac * c[-1] - c[k - 1]) / (c[k] - c[k - 1]) * (f[k] - f[k - 1])
for name, v in [("totalPowerCm2", m0), ("spectralMeanFrequencyHz", m1 / m0), ("centroidalFrequencyHz", np.sqrt(m2 / m0)),
                ("frequencyDispersion", np.sqrt(1 - m1**2 / (m0 * m2))), ("medianFrequencyHz", at(p, 0.5)),
                ("powerFrequency95Hz", at(p, 0.95)), ("medianFrequencyXHz", at(px, 0.5)), ("medianFrequencyYHz", at(py, 0.5))]:
    print(name, repr(float(v)))
)";
        const test::CommandResult python = test::RunCommand("/usr/bin/python3 -c " + test::ShellQuote(script) + " " + test::ShellQuote(file) + " 2>&1");
        ASSERT_EQ(python.exitCode, 0) << python.output;
        std::map<std::string, double> expected;
        std::istringstream lines(python.output);
        std::string name;
        double value = 0.0;
        while (lines >> name >> value) expected[name] = value;
        ASSERT_EQ(expected.size(), 8u) << python.output;
        const CopMeasures m = MeasureCopPath(path, {0, path.size()}, 50.0);
        for (const NamedMeasure& measure : NamedMeasures(m)) {
            if (!IsFrequencyMeasure(measure)) continue;
            ASSERT_TRUE(measure.value) << measure.name;
            EXPECT_NEAR(*measure.value, expected.at(measure.name), 1e-9 * std::max(1.0, std::abs(expected.at(measure.name))))
                << measure.name;
        }
    }
}

}  // namespace
}  // namespace footstation
