/*
 * Turns a recording's plate samples into balance measures for any stretch of it. The
 * `RecordingMeasures` constructor works out once, per sample, the left, right and combined centre
 * of pressure and the loads, and marks the samples that silent spans leave out. `Measure` then
 * runs `MeasureCopPath` over the three paths for the asked span and adds the load figures, so
 * another window costs no new geometry. The two `SpanFrom…` functions turn seconds or percent into
 * such spans, and `NamedMeasures` gives the results in a fixed order that the ratio and frequency
 * helpers rely on.
 */
#include "review/balance_measures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

namespace footstation {

namespace {

// Cuts a span to the samples there are, without adding first and count, which could overflow. With
// 100 samples, {90, 50} becomes {90, 10} and {120, 5} becomes {100, 0}.
SampleSpan Limited(SampleSpan span, std::size_t total) {
    const std::size_t first = std::min(span.first, total);
    return {first, std::min(span.count, total - first)};
}

// Whether a foot's sample counts: it carries load and its position is a number.
bool Counts(const WeighingScaleCapture& s, const CopCm& cm) {
    return CarriesLoad(s) && std::isfinite(cm.x) && std::isfinite(cm.y);
}

// The points of a span that count, in order; joined[i]: a step of the path leads from point i to i + 1.
struct CountingPoints {
    // x and y have equal length; `joined` is one shorter once there is a point.
    std::vector<double> x, y;
    std::vector<bool> joined;
};

// Filled into buffers kept for the next span (a moving zoom window measures again and again).
const CountingPoints& Gather(const CopPath& path, std::size_t begin, std::size_t end) {
    // The returned reference is to this thread's one buffer, so the next call on the same thread
    // overwrites it; use the points up before gathering others. Clearing keeps the capacity.
    thread_local CountingPoints c;
    c.x.clear();
    c.y.clear();
    c.joined.clear();
    bool previous = false;
    for (std::size_t i = begin; i < end; ++i) {
        const std::optional<CopCm>& p = path[i];
        if (!p) {
            previous = false;
            continue;
        }
        // Written when the later point arrives, so no step follows the last one. Two points, a gap
        // and a third point give {true, false}.
        if (!c.x.empty()) c.joined.push_back(previous);
        c.x.push_back(p->x);
        c.y.push_back(p->y);
        previous = true;
    }
    return c;
}

// A load as the load measures add it up: one that is not a number counts as none.
float Load(const WeighingScaleCapture& s) { return std::isfinite(s.sum) ? s.sum : 0.0f; }

}  // namespace

// The end is exclusive, so windows that meet share no sample: at 100 Hz, 1.0 s to 2.5 s gives
// first 100 and count 150. A missing bound means the recording's start or end.
SampleSpan SpanFromSeconds(std::optional<double> fromS, std::optional<double> toS, double rateHz, std::size_t total) {
    // The first index whose time is at or after t: ⌈t × rate⌉, within 0 … total.
    auto index = [&](double t) -> std::size_t {
        // The small allowance absorbs rounding in the product: 0.07 × 100 comes out a hair above 7
        // and would otherwise round up to 8.
        const double i = std::ceil(t * rateHz - 1e-9);
        // Written as a negation so that NaN also lands here; with the next test it keeps the cast
        // below within range.
        if (!(i > 0.0)) return 0;
        if (i >= static_cast<double>(total)) return total;
        return static_cast<std::size_t>(i);
    };
    const std::size_t first = fromS ? index(*fromS) : 0;
    const std::size_t end = toS ? index(*toS) : total;
    if (end <= first) return {first, 0};
    return {first, end - first};
}

// Percent runs over the steps between samples, so 0 is the first sample and 100 the last, and both
// ends are inclusive. With 11 samples, 25 to 50 gives the positions 2.5 and 5, hence samples 3 to
// 5.
SampleSpan SpanFromPercent(double startPercent, double endPercent, std::size_t total) {
    if (total == 0) return {};
    const double start = std::clamp(std::isfinite(startPercent) ? startPercent : 0.0, 0.0, 100.0);
    // Using `start` as the lower bound makes a reversed window collapse onto its start.
    const double end = std::clamp(std::isfinite(endPercent) ? endPercent : 100.0, start, 100.0);
    const double last = static_cast<double>(total - 1);
    // Indices on the axis inside the window; a window between two indices shows the nearer one.
    auto first = static_cast<std::size_t>(std::ceil(start / 100.0 * last - 1e-9));
    auto final = static_cast<std::size_t>(std::floor(end / 100.0 * last + 1e-9));
    // With 11 samples, 41 to 44 gives first 5 and final 4; the start, 4.1, rounds to sample 4, so
    // the span still holds one sample.
    if (final < first) first = final = static_cast<std::size_t>(std::lround(start / 100.0 * last));
    return {first, final - first + 1};
}

// What can be measured depends on the number of points: none sets only the count, one adds mean,
// range and distances, two add deviations, path, velocities and the spectrum, three add the
// ellipse. The rest is left as `CopMeasures` starts out.
CopMeasures MeasureCopPath(const CopPath& path, SampleSpan span, double rateHz) {
    span = Limited(span, path.size());
    const std::size_t begin = span.first, end = span.first + span.count;
    CopMeasures m;

    // First pass: counts, sums, extremes and the path.
    double sx = 0.0, sy = 0.0;
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
    double path2 = 0.0, pathX = 0.0, pathY = 0.0;
    std::size_t n = 0;
    // Points at the last sample if that one had a point. A gap resets it, so the path never
    // bridges missing samples with a straight line.
    const std::optional<CopCm>* previous = nullptr;
    for (std::size_t i = begin; i < end; ++i) {
        const std::optional<CopCm>& p = path[i];
        if (!p) {
            previous = nullptr;
            continue;
        }
        if (n == 0) {
            minX = maxX = p->x;
            minY = maxY = p->y;
        } else {
            minX = std::min(minX, p->x);
            maxX = std::max(maxX, p->x);
            minY = std::min(minY, p->y);
            maxY = std::max(maxY, p->y);
        }
        if (previous) {
            const double dx = p->x - (*previous)->x, dy = p->y - (*previous)->y;
            // `path2` is the length travelled in the plane, not a square; `pathX` and `pathY` add
            // up the movement along each axis alone.
            path2 += std::sqrt(dx * dx + dy * dy);
            pathX += std::abs(dx);
            pathY += std::abs(dy);
        }
        sx += p->x;
        sy += p->y;
        ++n;
        previous = &p;
    }
    m.samples = n;
    if (n == 0) return m;
    const double N = static_cast<double>(n);
    const double mx = sx / N, my = sy / N;
    m.meanXCm = mx;
    m.meanYCm = my;
    m.rangeXCm = maxX - minX;
    m.rangeYCm = maxY - minY;

    // Second pass: spread about the mean point.
    double cxx = 0.0, cyy = 0.0, cxy = 0.0, distance = 0.0;
    for (std::size_t i = begin; i < end; ++i) {
        const std::optional<CopCm>& p = path[i];
        if (!p) continue;
        const double dx = p->x - mx, dy = p->y - my;
        cxx += dx * dx;
        cyy += dy * dy;
        cxy += dx * dy;
        distance += std::sqrt(dx * dx + dy * dy);
    }
    m.meanDistanceCm = distance / N;
    // Divides by N, whereas the standard deviations further down divide by N − 1, so the two don't
    // agree exactly on short spans.
    m.rmsDistanceCm = std::sqrt((cxx + cyy) / N);
    if (n < 2) return m;

    {
        const CountingPoints& points = Gather(path, begin, end);
        // Only the sway area is told which points are joined; the spectrum gets the points as one
        // unbroken series.
        m.swayAreaCm2PerS = SwayAreaCm2PerS(points.x, points.y, points.joined, mx, my, rateHz);
        if (const std::optional<SwaySpectrum> spectrum = WelchSpectrum(points.x, points.y, rateHz)) {
            const SpectrumMeasures s = MeasureSpectrum(*spectrum);
            m.totalPowerCm2 = s.totalPowerCm2;
            m.spectralMeanFrequencyHz = s.spectralMeanFrequencyHz;
            m.centroidalFrequencyHz = s.centroidalFrequencyHz;
            m.frequencyDispersion = s.frequencyDispersion;
            m.medianFrequencyHz = s.medianFrequencyHz;
            m.powerFrequency95Hz = s.powerFrequency95Hz;
            m.medianFrequencyXHz = s.medianFrequencyXHz;
            m.medianFrequencyYHz = s.medianFrequencyYHz;
        }
    }

    // Time covered by the counting points, not by the span: 1000 points at 100 Hz are 10 s however
    // many samples between them are missing.
    const double duration = N / rateHz;
    m.sdXCm = std::sqrt(cxx / (N - 1.0));
    m.sdYCm = std::sqrt(cyy / (N - 1.0));
    m.pathLengthCm = path2;
    m.meanVelocityCmPerS = path2 / duration;
    m.meanVelocityXCmPerS = pathX / duration;
    m.meanVelocityYCmPerS = pathY / duration;
    // The rate at which a circle with the mean distance as radius would be travelled at the mean
    // velocity: 2π cm/s at 0.5 cm gives 2 Hz. It has no value when all points coincide.
    if (*m.meanDistanceCm > 0.0) m.meanFrequencyHz = *m.meanVelocityCmPerS / (2.0 * std::numbers::pi * *m.meanDistanceCm);
    if (n < 3) return m;

    // The covariance's eigenvalues, λ1 ≥ λ2 ≥ 0 (rounding may take λ2 a hair below 0).
    const double vxx = cxx / (N - 1.0), vyy = cyy / (N - 1.0), vxy = cxy / (N - 1.0);
    // Half the trace plus and minus `spread` are the eigenvalues of a symmetric 2 × 2 matrix.
    // Variances 5 and 2 with covariance 2 give 3.5 ± 2.5, so 6 and 1.
    const double half = 0.5 * (vxx + vyy);
    const double spread = std::hypot(0.5 * (vxx - vyy), vxy);
    const double l1 = half + spread;
    const double l2 = std::max(0.0, half - spread);
    const double df = N - 2.0;
    // The 95 % point of the F distribution with 2 and N − 2 degrees of freedom, which has this
    // closed form when the first is 2. Three points give 0.5 × (400 − 1) = 199.5.
    const double f = df / 2.0 * (std::pow(0.05, -2.0 / df) - 1.0);
    // Scales the variances to the ellipse expected to hold a further point with 95 % probability,
    // not the one for the mean. It is large for few points and falls towards 5.99 as N grows.
    const double scale = 2.0 * (N + 1.0) * (N - 1.0) / (N * df) * f;
    m.ellipseArea95Cm2 = std::numbers::pi * std::sqrt(l1 * l2) * scale;
    m.ellipseMajorSemiAxisCm = std::sqrt(l1 * scale);
    m.ellipseMinorSemiAxisCm = std::sqrt(l2 * scale);
    // With equal spread in all directions, or none at all, there is no major axis to give an angle
    // for. The limit is relative, so it works at any size of sway.
    if (spread > 1e-12 * half) {
        double angle = 0.5 * std::atan2(2.0 * vxy, vxx - vyy) * 180.0 / std::numbers::pi;
        // Halving `atan2` can give exactly −90, the same axis as 90; the angle therefore stays
        // above −90 and up to 90.
        if (angle <= -90.0) angle += 180.0;
        m.ellipseAngleDeg = angle;
    }
    return m;
}

// The order matters: `MeasureRatios` pairs two lists by position, and `IsFrequencyMeasure` takes
// everything from "totalPowerCm2" to the end as spectral.
std::vector<NamedMeasure> NamedMeasures(const CopMeasures& m) {
    return {{"meanXCm", "mean x", "cm", m.meanXCm},
            {"meanYCm", "mean y", "cm", m.meanYCm},
            {"sdXCm", "sd x", "cm", m.sdXCm},
            {"sdYCm", "sd y", "cm", m.sdYCm},
            {"rangeXCm", "range x", "cm", m.rangeXCm},
            {"rangeYCm", "range y", "cm", m.rangeYCm},
            {"meanDistanceCm", "mean distance", "cm", m.meanDistanceCm},
            {"rmsDistanceCm", "RMS distance", "cm", m.rmsDistanceCm},
            {"pathLengthCm", "path length", "cm", m.pathLengthCm},
            {"meanVelocityCmPerS", "mean velocity", "cm/s", m.meanVelocityCmPerS},
            {"meanVelocityXCmPerS", "velocity x", "cm/s", m.meanVelocityXCmPerS},
            {"meanVelocityYCmPerS", "velocity y", "cm/s", m.meanVelocityYCmPerS},
            {"ellipseArea95Cm2", "95% ellipse area", "cm²", m.ellipseArea95Cm2},
            {"ellipseMajorSemiAxisCm", "ellipse major semi-axis", "cm", m.ellipseMajorSemiAxisCm},
            {"ellipseMinorSemiAxisCm", "ellipse minor semi-axis", "cm", m.ellipseMinorSemiAxisCm},
            {"ellipseAngleDeg", "ellipse angle", "°", m.ellipseAngleDeg},
            {"swayAreaCm2PerS", "sway area per second", "cm²/s", m.swayAreaCm2PerS},
            {"meanFrequencyHz", "mean frequency", "Hz", m.meanFrequencyHz},
            {"totalPowerCm2", "total power", "cm²", m.totalPowerCm2},
            {"spectralMeanFrequencyHz", "spectral mean frequency", "Hz", m.spectralMeanFrequencyHz},
            {"centroidalFrequencyHz", "centroidal frequency", "Hz", m.centroidalFrequencyHz},
            {"frequencyDispersion", "frequency dispersion", "", m.frequencyDispersion},
            {"medianFrequencyHz", "median frequency", "Hz", m.medianFrequencyHz},
            {"powerFrequency95Hz", "95% power frequency", "Hz", m.powerFrequency95Hz},
            {"medianFrequencyXHz", "median frequency x", "Hz", m.medianFrequencyXHz},
            {"medianFrequencyYHz", "median frequency y", "Hz", m.medianFrequencyYHz}};
}

// Looks the name up in a list built on the first call. "meanFrequencyHz" isn't among them, as it
// comes from the path and stands before the total power. The stored views outlive the list they
// are made from, so `name` must refer to storage that lasts.
bool IsFrequencyMeasure(const NamedMeasure& n) {
    // The spectrum's measures, from "totalPowerCm2" to "medianFrequencyYHz".
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> found;
        bool spectrum = false;
        for (const NamedMeasure& f : NamedMeasures(CopMeasures{})) {
            spectrum = spectrum || std::string_view(f.name) == "totalPowerCm2";
            if (spectrum) found.emplace_back(f.name);
        }
        return found;
    }();
    return std::find(names.begin(), names.end(), std::string_view(n.name)) != names.end();
}

// Gives b over a: a path of 40 cm in `a` and 60 cm in `b` yields 1.5. The ratio stays empty when
// either value is missing, the base is 0 or the quotient isn't finite.
std::vector<NamedMeasure> MeasureRatios(const CopMeasures& a, const CopMeasures& b) {
    std::vector<NamedMeasure> ratios = NamedMeasures(a);
    const std::vector<NamedMeasure> over = NamedMeasures(b);
    for (std::size_t k = 0; k < ratios.size(); ++k) {
        const std::optional<double> base = ratios[k].value, value = over[k].value;
        ratios[k].unit = "";
        ratios[k].value.reset();
        if (base && value && *base != 0.0) {
            const double r = *value / *base;
            if (std::isfinite(r)) ratios[k].value = r;
        }
    }
    return ratios;
}

// Gathers the points just as `MeasureCopPath` does, so a drawn spectrum matches the measures of
// the same span.
std::optional<SwaySpectrum> CopSpectrum(const CopPath& path, SampleSpan span, double rateHz) {
    span = Limited(span, path.size());
    const CountingPoints& points = Gather(path, span.first, span.first + span.count);
    return WelchSpectrum(points.x, points.y, rateHz);
}

std::vector<NamedMeasure> NamedMeasures(const LoadMeasures& m) {
    return {{"meanLeftSharePercent", "left share", "%", m.meanLeftSharePercent},
            {"sdLeftSharePercent", "sd left share", "%", m.sdLeftSharePercent},
            {"meanLeft", "mean left load", "total units", m.meanLeft},
            {"meanRight", "mean right load", "total units", m.meanRight},
            {"meanTotal", "mean total load", "total units", m.meanTotal}};
}

RecordingMeasures::RecordingMeasures(RecordingSamples recording, const PlateGeometry& geometry, double rateHz,
                                     std::vector<SilentSpan> spans)
    : rateHz_(rateHz) {
    // Every list gets one entry per pair, so an index means the same sample in all of them.
    const std::size_t n = recording.Pairs();
    left_.resize(n);
    right_.resize(n);
    combined_.resize(n);
    leftLoad_.resize(n);
    rightLoad_.resize(n);
    leftOut_.assign(n, false);
    rightOut_.assign(n, false);
    for (SilentSpan& s : spans) {
        if (!LeavesOutSamples(s) || s.first >= n) continue;
        // The end is exclusive and must be cut before the marking loop, which would otherwise
        // write past the lists.
        s.end = static_cast<std::uint32_t>(std::min<std::size_t>(s.end, n));
        std::vector<bool>& out = s.right ? rightOut_ : leftOut_;
        for (std::size_t i = s.first; i < s.end; ++i) out[i] = true;
        // Holds the spans left out on either plate, not only the left one, with their ends already
        // cut.
        leftOutSpans_.push_back(std::move(s));
    }
    for (std::size_t i = 0; i < n; ++i) {
        const bool out = leftOut_[i] || rightOut_[i];
        const WeighingScaleCapture& l = recording.left[i];
        const WeighingScaleCapture& r = recording.right[i];
        const CopCm lcm = FootCopCm(l, geometry), rcm = FootCopCm(r, geometry);
        // Points are set in place, as the lists start with none.
        if (!leftOut_[i] && Counts(l, lcm)) left_[i].emplace(lcm);
        if (!rightOut_[i] && Counts(r, rcm)) right_[i].emplace(rcm);
        // Both feet's centre needs both plates' readings; the loads stay as recorded (the charts show them).
        if (!out)
            if (const std::optional<CopCm> both = CombinedCopCm(l.sum, lcm, r.sum, rcm, geometry)) combined_[i].emplace(*both);
        leftLoad_[i] = Load(l);
        rightLoad_[i] = Load(r);
    }
}

BalanceMeasures RecordingMeasures::Measure(SampleSpan span) const {
    BalanceMeasures m;
    m.span = Limited(span, Samples());
    m.rateHz = rateHz_;
    m.left = MeasureCopPath(left_, m.span, rateHz_);
    m.right = MeasureCopPath(right_, m.span, rateHz_);
    m.combined = MeasureCopPath(combined_, m.span, rateHz_);

    LoadMeasures& load = m.load;
    load.samples = m.span.count;
    const std::size_t begin = m.span.first, end = m.span.first + m.span.count;
    // Each foot counts its own samples, while the load counts a sample once even if both plates
    // are silent: left 10–19 and right 15–24 give 10, 10 and 15.
    for (std::size_t i = begin; i < end; ++i) {
        m.left.leftOut += leftOut_[i] ? 1 : 0;
        m.right.leftOut += rightOut_[i] ? 1 : 0;
        load.leftOut += leftOut_[i] || rightOut_[i] ? 1 : 0;
    }
    m.combined.leftOut = load.leftOut;
    // Keeps each span that overlaps the window, at its full extent rather than cut to the window.
    for (const SilentSpan& s : leftOutSpans_)
        if (s.first < end && s.end > begin) m.leftOutSpans.push_back(s);
    auto kept = [&](std::size_t i) { return !leftOut_[i] && !rightOut_[i]; };
    // The left share counts the feet as the combined centre weighs them (a foot without load as 0).
    auto share = [&](std::size_t i) -> std::optional<double> {
        if (!kept(i)) return std::nullopt;
        const double l = CarriesLoad(leftLoad_[i]) ? leftLoad_[i] : 0.0;
        const double r = CarriesLoad(rightLoad_[i]) ? rightLoad_[i] : 0.0;
        // The negated test also turns away NaN. Loads of 30 and 10 give a share of 75.
        if (!(l + r > 0.0) || !std::isfinite(l + r)) return std::nullopt;
        return l / (l + r) * 100.0;
    };
    // The mean loads over the same samples, weighed the same way: left + right is the total, and
    // a foot's load in kg is its mean times its plate's factor (calibrated_load.h).
    double sumL = 0.0, sumR = 0.0, shares = 0.0;
    std::size_t loaded = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (const std::optional<double> s = share(i)) {
            sumL += CarriesLoad(leftLoad_[i]) ? leftLoad_[i] : 0.0;
            sumR += CarriesLoad(rightLoad_[i]) ? rightLoad_[i] : 0.0;
            // Averages the shares sample by sample, which differs from the share of the mean
            // loads: 30/10 and 10/90 give shares of 75 and 10, mean 42.5, though the left carries
            // 40 of 140 in total.
            shares += *s;
            ++loaded;
        }
    }
    load.loadedSamples = loaded;
    if (loaded > 0) {
        const double N = static_cast<double>(loaded);
        load.meanLeft = sumL / N;
        load.meanRight = sumR / N;
        load.meanTotal = (sumL + sumR) / N;
        const double mean = shares / N;
        load.meanLeftSharePercent = mean;
        // A sample deviation divides by the count less one, so a single loaded sample has none.
        if (loaded > 1) {
            double squares = 0.0;
            for (std::size_t i = begin; i < end; ++i)
                if (const std::optional<double> s = share(i)) squares += (*s - mean) * (*s - mean);
            load.sdLeftSharePercent = std::sqrt(squares / static_cast<double>(loaded - 1));
        }
    }
    return m;
}

}  // namespace footstation
