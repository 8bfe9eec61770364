/*
 * Draws a trial, and if asked a comparison of several, with cairo into memory, and creates the
 * files on disk only after that. RenderPdf and RenderPng open a surface and give its context to
 * DrawPages, which wraps it in a Painter for the pages. The blocks of a page hand on a y position,
 * so each starts below the one before. Drawing is in points on either surface. Colour, font, line
 * width and dash belong to the shared context and stay until changed. WriteTrialReport takes fixed
 * file names; ExportTrialReport looks for a free one.
 */
#include "report/trial_report.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <numbers>
#include <sstream>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX  // std::min and std::max, not windows.h's macros (mingw's C++ library says so itself)
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "core/number_format.h"
#include "platform/folders.h"
#include "storage/new_file.h"

namespace footstation {

namespace {

// A4 in points.
constexpr double kPageWidth = 595.28, kPageHeight = 841.89, kMargin = 36.0;
constexpr double kPngDpi = 150.0;
constexpr const char* kFont = "DejaVu Sans";
// For the characters the report's font lacks (a subject's name in Chinese, Japanese or Korean).
constexpr const char* kFallbackFont = "WenQuanYi Micro Hei";

// A Windows PC need not have the report's fonts: the program brings them in fonts\ beside it,
// registered here for this process alone (cairo's Win32 fonts are GDI's).
void RegisterProgramFonts() {
#ifdef _WIN32
    static std::once_flag once;
    std::call_once(once, [] {
        std::error_code ec;
        // With the error code, a missing fonts folder gives an empty range instead of an
        // exception, and the report goes on with the installed fonts. The test of the extension is
        // case-sensitive: a file ending in .TTF is passed over.
        for (const auto& entry : std::filesystem::directory_iterator(ExecutablePath().parent_path() / "fonts", ec)) {
            const auto ext = entry.path().extension();
            if (ext == ".ttf" || ext == ".ttc") AddFontResourceExW(entry.path().c_str(), FR_PRIVATE, nullptr);
        }
    });
#endif
}

struct Colour {
    double r, g, b;
};
constexpr Colour kLeft{0.12, 0.40, 0.78}, kRight{0.85, 0.33, 0.10}, kCombined{0.15, 0.15, 0.15};
constexpr Colour kCompare{0.10, 0.60, 0.30}, kGrid{0.85, 0.85, 0.85}, kMuted{0.40, 0.40, 0.40};

// Samples drawn of one path at most: a one-hour path is an ink blot at any density beyond this.
constexpr std::size_t kMaxPathPoints = 12000;

// `text` as valid UTF-8 (cairo draws nothing more after an invalid string): each byte that does
// not belong to a well-formed sequence becomes "?".
std::string ValidUtf8(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length, 0 for a byte that cannot start a character. 0xC0 and
        // 0xC1 are shut out because they could only start overlong two-byte forms, bytes above
        // 0xF4 because they would lie beyond U+10FFFF.
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 && c >= 0xC2 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E && c <= 0xF4 ? 4 : 0;
        bool ok = n > 0 && i + n <= text.size();
        for (std::size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (ok && n == 3) {  // no overlong forms, no surrogates
            const auto d = static_cast<unsigned char>(text[i + 1]);
            ok = !(c == 0xE0 && d < 0xA0) && !(c == 0xED && d >= 0xA0);
        }
        if (ok && n == 4) {
            const auto d = static_cast<unsigned char>(text[i + 1]);
            // After 0xF0 a second byte below 0x90 would make an overlong form; after 0xF4 one from
            // 0x90 up would pass U+10FFFF.
            ok = !(c == 0xF0 && d < 0x90) && !(c == 0xF4 && d >= 0x90);
        }
        out += ok ? text.substr(i, n) : "?";
        i += ok ? n : 1;
    }
    return out;
}

// The first `count` characters of UTF-8 text.
std::string Utf8Prefix(const std::string& text, std::size_t count) {
    // Counts the bytes that are not continuation bytes and stops at the one that begins character
    // count + 1, so no character is split. With count 2, "aéb" stops at byte 3 and gives "aé"; a
    // shorter text comes back whole.
    std::size_t i = 0;
    for (std::size_t shown = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && shown++ == count) break;
    return text.substr(0, i);
}

// Drawing on a cairo context in points.
class Painter {
public:
    explicit Painter(cairo_t* cr) : cr_(cr) {}

    // The word struct is needed: inside the class the method's name hides the type of the same
    // name.
    void Colour(const struct Colour& c) { cairo_set_source_rgb(cr_, c.r, c.g, c.b); }
    void Font(double size, bool bold = false) {
        // Set before Face, which reads it, and kept because Text and RunAdvance change faces later
        // and must come back to the same weight.
        bold_ = bold;
        Face(kFont);
        cairo_set_font_size(cr_, size);
    }
    double TextWidth(const std::string& text) {
        // Measured through the same cleaning and the same runs as Text, so the width found is the
        // width drawn. It holds for the font set now, so Font must have been called first.
        double width = 0.0;
        for (const Run& run : Runs(ValidUtf8(text))) width += RunAdvance(run);
        return width;
    }
    // Text with its baseline at y: from x (align 0), centred on x (0.5) or ending at x (1). The
    // characters the report's font has no glyph for are drawn in the fallback font.
    void Text(double x, double y, const std::string& text, double align = 0.0) {
        const std::vector<Run> runs = Runs(ValidUtf8(text));
        double width = 0.0;
        for (const Run& run : runs) width += RunAdvance(run);
        // The start depends on the whole width: a text 40 points wide at x 100 starts at 80 with
        // align 0.5 and at 60 with align 1.
        cairo_move_to(cr_, x - align * width, y);
        for (const Run& run : runs) {
            if (run.fallback) Face(kFallbackFont);
            // This leaves the current point at the end of the run, so the next run follows on
            // without a move. The report's font is then put back, because Runs looks glyphs up in
            // whatever face is set.
            cairo_show_text(cr_, run.text.c_str());
            if (run.fallback) Face(kFont);
        }
    }
    void Line(double x0, double y0, double x1, double y1, double width = 0.5) {
        cairo_set_line_width(cr_, width);
        cairo_move_to(cr_, x0, y0);
        cairo_line_to(cr_, x1, y1);
        cairo_stroke(cr_);
    }
    void Rect(double x, double y, double w, double h, double width = 0.5) {
        cairo_set_line_width(cr_, width);
        cairo_rectangle(cr_, x, y, w, h);
        cairo_stroke(cr_);
    }
    cairo_t* Context() { return cr_; }

private:
    struct Run {
        std::string text;
        bool fallback;
    };
    void Face(const char* family) {
        cairo_select_font_face(cr_, family, CAIRO_FONT_SLANT_NORMAL, bold_ ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }
    // Valid UTF-8 cut into runs of characters the report's font draws and runs it lacks (glyph 0).
    std::vector<Run> Runs(const std::string& valid) {
        std::vector<Run> runs;
        // Belongs to the context and must not be destroyed here. It stands for the face and size
        // set now, which must be the report's font.
        cairo_scaled_font_t* font = cairo_get_scaled_font(cr_);
        for (std::size_t i = 0; i < valid.size();) {
            std::size_t n = 1;
            while (i + n < valid.size() && (static_cast<unsigned char>(valid[i + n]) & 0xC0) == 0x80) ++n;
            bool missing = false;
            if (static_cast<unsigned char>(valid[i]) >= 0x80) {
                cairo_glyph_t* glyphs = nullptr;
                int count = 0;
                // Cairo allocates the glyph array, since the pointer goes in as null; it is freed
                // below whatever the status. If the lookup fails, the character stays with the
                // report's font.
                if (cairo_scaled_font_text_to_glyphs(font, 0, 0, valid.data() + i, static_cast<int>(n), &glyphs, &count, nullptr,
                                                     nullptr, nullptr) == CAIRO_STATUS_SUCCESS)
                    missing = count == 1 && glyphs[0].index == 0;
                cairo_glyph_free(glyphs);
            }
            // A new run begins only where the font changes: "ab", two characters the font lacks
            // and "c" make three runs.
            if (runs.empty() || runs.back().fallback != missing) runs.push_back({"", missing});
            runs.back().text.append(valid, i, n);
            i += n;
        }
        return runs;
    }
    double RunAdvance(const Run& run) {
        if (run.fallback) Face(kFallbackFont);
        cairo_text_extents_t e;
        cairo_text_extents(cr_, run.text.c_str(), &e);
        if (run.fallback) Face(kFont);
        return e.x_advance;
    }

    cairo_t* cr_;
    bool bold_ = false;
};

// Ticks for an axis from lo to hi: a step of 1, 2 or 5 times a power of ten, about `count` of them.
double TickStep(double lo, double hi, int count) {
    const double span = hi - lo;
    // An empty, reversed, NaN or infinite range gets step 1, so that log10 never sees it and the
    // loops in Axes have a step above 0.
    if (!(span > 0.0) || !std::isfinite(span)) return 1.0;
    // For 0 to 10 with count 6, raw is 1.67 and power 1; 1 is too small and 2 is enough, so the
    // ticks stand 2 apart. For raw 7 none of 1, 2 and 5 reaches, and the step is 10.
    const double raw = span / count, power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * power >= raw) return m * power;
    return 10.0 * power;
}

std::string TickText(double v, double step) {
    // As many decimals as the step needs: 0.05 gives 1.3, rounded up to 2. The 1e-9 keeps rounding
    // noise from giving a power of ten such as 0.1 one decimal too many.
    const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    // Ticks are summed step by step, so the one at zero can come out as a tiny number on either
    // side; it is shown as 0.
    return FormatFixed(std::abs(v) < step * 1e-6 ? 0.0 : v, decimals);
}

// The UTF-8 characters of a text, each as its bytes.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// Text in lines of at most `width` in the present font: broken at spaces, inside a word only where
// the word alone is wider than a line.
std::vector<std::string> WrapLines(Painter& p, const std::string& text, double width) {
    // One empty line from the start, so lines.back() always exists and an empty text counts as one
    // line.
    std::vector<std::string> lines(1);
    auto fits = [&](const std::string& t) { return p.TextWidth(t) <= width; };
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        const std::string joined = lines.back().empty() ? word : lines.back() + " " + word;
        if (fits(joined)) {
            lines.back() = joined;
            continue;
        }
        if (!lines.back().empty()) lines.emplace_back();
        // A word that fits a line of its own passes through here uncut. A longer one is filled in
        // character by character; a line's first character is taken even if it is too wide, so the
        // loop always moves on.
        for (const std::string& c : Characters(word)) {
            if (!lines.back().empty() && !fits(lines.back() + c)) lines.emplace_back();
            lines.back() += c;
        }
    }
    return lines;
}

// Draws text wrapped to `width` (WrapLines), the first baseline at y, the next `lineHeight` apart;
// returns the number of lines.
int WrappedText(Painter& p, double x, double y, const std::string& text, double width, double lineHeight) {
    const std::vector<std::string> lines = WrapLines(p, text, width);
    for (std::size_t k = 0; k < lines.size(); ++k) p.Text(x, y + static_cast<double>(k) * lineHeight, lines[k]);
    // At least 1, so callers can add (lines - 1) line heights to a row that already has room for
    // one.
    return static_cast<int>(lines.size());
}

// The text as it fits `width` in the present font: whole, or cut and ended with "…".
std::string Elided(Painter& p, const std::string& text, double width) {
    if (p.TextWidth(text) <= width) return text;
    std::string out;
    for (const std::string& c : Characters(text)) {
        // The mark's width is counted with the text, so the cut text still fits with it. Where not
        // even one character fits beside it, "…" alone is returned.
        if (p.TextWidth(out + c + "…") > width) break;
        out += c;
    }
    return out + "…";
}

// A chart's frame: data ranges mapped onto a box of the page.
struct Frame {
    double x, y, w, h;           // box on the page
    // x1 must differ from x0 and y1 from y0, since X and Y divide by the difference; the charts
    // see to that before they draw.
    double x0, x1, y0, y1;       // data ranges
    double X(double v) const { return x + (v - x0) / (x1 - x0) * w; }
    // Turned over, because the page's y grows downwards: y0 lies on the bottom edge and y1 on the
    // top.
    double Y(double v) const { return y + h - (v - y0) / (y1 - y0) * h; }
};

void Axes(Painter& p, const Frame& f, const std::string& xLabel, const std::string& yLabel) {
    p.Font(6.5);
    const double xs = TickStep(f.x0, f.x1, 6), ys = TickStep(f.y0, f.y1, 5);
    // Starts at the first multiple of the step inside the range: from -1.3 with step 0.5,
    // ceil(-2.6) is -2 and the first tick is -1. The small allowance at the end keeps a tick on
    // the upper edge that summing has pushed a hair beyond it.
    for (double v = std::ceil(f.x0 / xs) * xs; v <= f.x1 + xs * 1e-9; v += xs) {
        p.Colour(kGrid);
        p.Line(f.X(v), f.y, f.X(v), f.y + f.h, 0.4);
        p.Colour(kMuted);
        p.Text(f.X(v), f.y + f.h + 8, TickText(v, xs), 0.5);
    }
    for (double v = std::ceil(f.y0 / ys) * ys; v <= f.y1 + ys * 1e-9; v += ys) {
        p.Colour(kGrid);
        p.Line(f.x, f.Y(v), f.x + f.w, f.Y(v), 0.4);
        p.Colour(kMuted);
        p.Text(f.x - 3, f.Y(v) + 2.2, TickText(v, ys), 1.0);
    }
    p.Colour(kCombined);
    p.Rect(f.x, f.y, f.w, f.h, 0.6);
    p.Font(6.5);
    p.Colour(kMuted);
    p.Text(f.x + f.w, f.y + f.h + 17, xLabel, 1.0);
    // The current point keeps its place on the page when the axes are rotated, so the relative
    // move runs along the turned baseline and centres the label. Restore undoes the rotation for
    // what is drawn next.
    cairo_save(p.Context());
    cairo_move_to(p.Context(), f.x - 24, f.y + f.h / 2);
    cairo_rotate(p.Context(), -std::numbers::pi / 2);
    cairo_rel_move_to(p.Context(), -p.TextWidth(yLabel) / 2, 0);
    cairo_show_text(p.Context(), yLabel.c_str());
    cairo_restore(p.Context());
}

// The points of a path in a span, every k-th for a long one.
std::vector<CopCm> PathPoints(const CopPath& path, SampleSpan span) {
    // Samples without a centre are left out, so the drawn line runs straight from the point before
    // a gap to the one after it.
    std::vector<CopCm> points;
    const std::size_t end = std::min(path.size(), span.first + span.count);
    // 36000 samples give step 3 and 12000 points; below 12000 the quotient is 0 and the step stays
    // 1.
    const std::size_t step = std::max<std::size_t>(1, span.count / kMaxPathPoints);
    for (std::size_t i = span.first; i < end; i += step)
        if (path[i]) points.push_back(*path[i]);
    return points;
}

// The 95 % ellipse's outline: 96 points about the mean point.
std::vector<CopCm> EllipsePoints(const CopMeasures& m) {
    std::vector<CopCm> points;
    // Without axes or a mean the list stays empty and the trace is drawn without an ellipse. A
    // missing angle counts as 0.
    if (!m.ellipseMajorSemiAxisCm || !m.ellipseMinorSemiAxisCm || !m.meanXCm || !m.meanYCm) return points;
    const double a = *m.ellipseMajorSemiAxisCm, b = *m.ellipseMinorSemiAxisCm;
    const double angle = m.ellipseAngleDeg.value_or(0.0) * std::numbers::pi / 180.0;
    // Up to 96 inclusive: the last point falls on the first and closes the outline.
    for (int k = 0; k <= 96; ++k) {
        const double t = 2.0 * std::numbers::pi * k / 96.0;
        const double u = a * std::cos(t), v = b * std::sin(t);
        points.push_back({*m.meanXCm + u * std::cos(angle) - v * std::sin(angle), *m.meanYCm + u * std::sin(angle) + v * std::cos(angle)});
    }
    return points;
}

struct Trace {
    std::vector<CopCm> path, ellipse;
    struct Colour colour;
};

// A stabilogram: the paths and ellipses in a square box, the same scale on both axes.
void Stabilogram(Painter& p, double x, double y, double size, const std::string& title, const std::vector<Trace>& traces) {
    // Started inside out, so the first point sets all four. Without any point the minimum stays
    // above the maximum, which is the test for "no load" below.
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const Trace& t : traces)
        for (const auto* points : {&t.path, &t.ellipse})
            for (const CopCm& c : *points) {
                minX = std::min(minX, c.x);
                maxX = std::max(maxX, c.x);
                minY = std::min(minY, c.y);
                maxY = std::max(maxY, c.y);
            }
    p.Font(7.5, true);
    p.Colour(kCombined);
    p.Text(x, y - 4, title);
    if (!(minX <= maxX)) {
        p.Rect(x, y, size, size);
        p.Font(7);
        p.Colour(kMuted);
        p.Text(x + size / 2, y + size / 2, "no load", 0.5);
        return;
    }
    // One half-width, from the larger range, serves both axes: a path 2 cm wide and 1 cm high gets
    // 1 * 1.12 = 1.12 cm to each side of its middle. The least half-width of 0.05 cm keeps a
    // single point from making an empty range.
    const double half = std::max({(maxX - minX) / 2, (maxY - minY) / 2, 0.05}) * 1.12;
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    const Frame f{x, y, size, size, cx - half, cx + half, cy - half, cy + half};
    Axes(p, f, "x (cm)", "y (cm)");
    cairo_t* cr = p.Context();
    // The clip holds until the restore; without that, whatever is drawn later outside this box
    // would vanish.
    cairo_save(cr);
    cairo_rectangle(cr, f.x, f.y, f.w, f.h);
    cairo_clip(cr);
    for (const Trace& t : traces) {
        cairo_set_source_rgba(cr, t.colour.r, t.colour.g, t.colour.b, 0.55);
        cairo_set_line_width(cr, 0.35);
        for (std::size_t i = 0; i < t.path.size(); ++i)
            (i == 0 ? cairo_move_to : cairo_line_to)(cr, f.X(t.path[i].x), f.Y(t.path[i].y));
        // cairo_stroke also clears the path, so the ellipse starts anew and is not joined to the
        // last sample.
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, t.colour.r, t.colour.g, t.colour.b);
        cairo_set_line_width(cr, 1.1);
        for (std::size_t i = 0; i < t.ellipse.size(); ++i)
            (i == 0 ? cairo_move_to : cairo_line_to)(cr, f.X(t.ellipse[i].x), f.Y(t.ellipse[i].y));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// A legend entry: a short line in the colour and the text.
void Legend(Painter& p, double x, double y, const struct Colour& c, const std::string& text, bool dashed = false) {
    p.Colour(c);
    if (dashed) {
        const double dash[] = {2.0, 1.5};
        cairo_set_dash(p.Context(), dash, 2, 0);
    }
    p.Line(x, y - 2.2, x + 12, y - 2.2, 1.2);
    // The dash stays in the context until changed; it is cleared so that later lines are solid.
    cairo_set_dash(p.Context(), nullptr, 0, 0);
    p.Font(6.5);
    p.Colour(kCombined);
    p.Text(x + 15, y, text);
}

// The loads over time: per column of the chart the lowest and highest of the samples it covers.
// In kg (each plate's total times its factor) when both plates were calibrated, else in total units.
void LoadChart(Painter& p, const Frame& box, const RecordingMeasures& r, SampleSpan span, const StationCalibration& calibration) {
    const std::vector<float>&left = r.LeftLoads(), &right = r.RightLoads();
    // One unit for the whole chart: with a single calibrated plate the total could not be formed
    // in kg, so both plates then stay in units.
    const bool inKg = calibration.Complete();
    const double kL = inKg ? calibration.left->kgPerUnit : 1.0, kR = inKg ? calibration.right->kgPerUnit : 1.0;
    // The length of left bounds the loops and right is read at the same indices, so right must be
    // at least as long.
    const std::size_t end = std::min(left.size(), span.first + span.count);
    const std::function<double(std::size_t)> series[] = {[&](std::size_t i) { return left[i] * kL; },
                                                         [&](std::size_t i) { return right[i] * kR; },
                                                         [&](std::size_t i) { return left[i] * kL + right[i] * kR; }};
    // A floor for the scale: empty plates would otherwise give a range of no height, by which
    // Frame divides. The total sets the top, being at least as high as either plate while no load
    // is negative.
    double hi = inKg ? 0.1 : 1.0;
    for (std::size_t i = span.first; i < end; ++i) hi = std::max(hi, series[2](i));
    Frame f = box;
    f.x0 = static_cast<double>(span.first) / r.RateHz();
    // At least one sample wide, for an empty span too.
    f.x1 = std::max(f.x0 + 1.0 / r.RateHz(), static_cast<double>(end) / r.RateHz());
    f.y0 = 0.0;
    f.y1 = hi * 1.08;
    p.Font(7.5, true);
    p.Colour(kCombined);
    p.Text(f.x, f.y - 4, "Load");
    Axes(p, f, "time (s)", inKg ? "load (kg)" : "load (total units)");
    // Two columns for each point of width: a chart 493 points wide has 986, so 98600 samples come
    // to 100 a column. Drawing the lowest and highest of them keeps short peaks that picking every
    // 100th sample would lose.
    const int columns = static_cast<int>(f.w * 2);
    cairo_t* cr = p.Context();
    const struct Colour colours[] = {kLeft, kRight, kCombined};
    for (int s = 0; s < 3; ++s) {
        p.Colour(colours[s]);
        cairo_set_line_width(cr, 0.6);
        const std::size_t n = end > span.first ? end - span.first : 0;
        bool started = false;
        for (int c = 0; c < columns && n > 0; ++c) {
            // With more samples than columns, the end of one column is the start of the next,
            // without gap or overlap. With fewer, b is raised to a + 1, and neighbouring columns
            // repeat the same sample.
            const std::size_t a = span.first + n * static_cast<std::size_t>(c) / static_cast<std::size_t>(columns);
            const std::size_t b = std::max(a + 1, span.first + n * static_cast<std::size_t>(c + 1) / static_cast<std::size_t>(columns));
            double lo = INFINITY, top = -INFINITY;
            for (std::size_t i = a; i < std::min(b, end); ++i) {
                lo = std::min(lo, series[s](i));
                top = std::max(top, series[s](i));
            }
            // NaN never replaces lo or top in the comparisons above, so a column of nothing else
            // is passed over.
            if (!(lo <= top)) continue;
            const double x = f.x + (c + 0.5) / columns * f.w;
            if (!started) cairo_move_to(cr, x, f.Y(lo));
            started = true;
            cairo_line_to(cr, x, f.Y(lo));
            if (top > lo) cairo_line_to(cr, x, f.Y(top));
        }
        cairo_stroke(cr);
    }
    Legend(p, f.x + f.w - 150, f.y - 4, kLeft, "left");
    Legend(p, f.x + f.w - 100, f.y - 4, kRight, "right");
    Legend(p, f.x + f.w - 50, f.y - 4, kCombined, "total");
}

// The combined centre's power spectrum P = Px + Py and its two parts, with the median and the
// 95 % power frequency marked.
void SpectrumChart(Painter& p, const Frame& box, const std::optional<SwaySpectrum>& s, const CopMeasures& m) {
    p.Font(7.5, true);
    p.Colour(kCombined);
    p.Text(box.x, box.y - 4, "Power spectrum, both feet");
    // A single bin spans no frequency range to draw an axis for, and with none Bins() - 1 below
    // would wrap round.
    if (!s || s->Bins() < 2) {
        p.Rect(box.x, box.y, box.w, box.h);
        p.Font(7);
        p.Colour(kMuted);
        p.Text(box.x + box.w / 2, box.y + box.h / 2, "too few samples for a spectrum", 0.5);
        return;
    }
    const double nyquist = s->FrequencyHz(s->Bins() - 1);
    // Twice the 95 % frequency rounded up, at least 2 Hz and at most the last bin: 0.7 Hz gives
    // ceil(1.4) = 2, 1.8 Hz gives ceil(3.6) = 4. Without the measure 1 Hz stands in, which gives
    // 2.
    const double shown = std::min(nyquist, std::max(2.0, std::ceil(2.0 * m.powerFrequency95Hz.value_or(1.0))));
    double hi = 0.0;
    // The height comes from the bins shown, so a peak beyond the axis does not flatten the part in
    // view.
    for (std::size_t k = 0; k < s->Bins() && s->FrequencyHz(k) <= shown; ++k) hi = std::max(hi, s->Total(k));
    Frame f = box;
    f.x0 = 0.0;
    f.x1 = shown;
    f.y0 = 0.0;
    f.y1 = hi > 0.0 ? hi * 1.08 : 1.0;
    Axes(p, f, "frequency (Hz)", "PSD (cm²/Hz)");
    cairo_t* cr = p.Context();
    cairo_save(cr);
    cairo_rectangle(cr, f.x, f.y, f.w, f.h);
    cairo_clip(cr);
    const std::function<double(std::size_t)> series[] = {[&](std::size_t k) { return s->x[k]; },
                                                         [&](std::size_t k) { return s->y[k]; },
                                                         [&](std::size_t k) { return s->Total(k); }};
    const struct Colour colours[] = {kLeft, kRight, kCombined};
    for (int j = 0; j < 3; ++j) {
        p.Colour(colours[j]);
        cairo_set_line_width(cr, j == 2 ? 1.0 : 0.6);
        for (std::size_t k = 0; k < s->Bins(); ++k) {
            (k == 0 ? cairo_move_to : cairo_line_to)(cr, f.X(s->FrequencyHz(k)), f.Y(series[j](k)));
            // Tested after the point is added: the line goes on to the first bin beyond the axis
            // and the clip cuts it at the edge, instead of ending short of it.
            if (s->FrequencyHz(k) > shown) break;
        }
        cairo_stroke(cr);
    }
    const double dash[] = {2.0, 1.5};
    cairo_set_dash(cr, dash, 2, 0);
    p.Colour(kMuted);
    for (const std::optional<double>& mark : {m.medianFrequencyHz, m.powerFrequency95Hz})
        if (mark) p.Line(f.X(*mark), f.y, f.X(*mark), f.y + f.h, 0.8);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_restore(cr);
    Legend(p, f.x + f.w - 250, f.y - 4, kLeft, "x (sideways)");
    Legend(p, f.x + f.w - 185, f.y - 4, kRight, "y (forwards)");
    Legend(p, f.x + f.w - 120, f.y - 4, kCombined, "x + y");
    Legend(p, f.x + f.w - 80, f.y - 4, kMuted, "median, 95 %", true);
}

// The header of a recording; returns the y below it.
double Header(Painter& p, const std::string& title, const ReportRecording& r, double y) {
    p.Colour(kCombined);
    p.Font(15, true);
    p.Text(kMargin, y, title);
    y += 18;
    const BalanceMeasures& m = r.measures;
    const double rate = m.rateHz;
    // The length of the whole recording when its samples are at hand, otherwise that of the
    // measured span. Both are divided by the rate, which must be above 0.
    const std::size_t total = r.prepared ? r.prepared->Samples() : m.span.count;
    const std::pair<std::string, std::string> lines[] = {
        {"Recording", r.name},
        {"Date", r.date.empty() ? "-" : r.date},
        {"Duration", FormatF2(static_cast<double>(total) / rate) + " s (" + std::to_string(total) + " samples at " +
                         FormatF0(rate) + " a second)"},
        {"Span", FormatF2(static_cast<double>(m.span.first) / rate) + " s to " +
                     FormatF2(static_cast<double>(m.span.first + m.span.count) / rate) + " s"},
        {"Subject", r.subject.value_or("-")},
        {"Condition", r.condition.value_or("-")},
        {"Calibration", r.calibration.value_or("not calibrated")},
        {"Plates", FormatF1(r.geometry.plateWidthCm) + " cm x " + FormatF1(r.geometry.plateLengthCm) + " cm, centres " +
                       FormatF1(r.geometry.plateDistanceCm) + " cm apart"},
    };
    // Two columns; a value too long for its column wraps onto more lines, and the row below
    // starts under the longer of the two.
    constexpr double kColumn = 270.0, kLabel = 52.0, kGap = 10.0, kLine = 9.5;
    // Each step takes two entries, the left and right cell of a row, so the list must hold an even
    // number.
    for (std::size_t k = 0; k < std::size(lines); k += 2) {
        int rowLines = 1;
        for (std::size_t c = 0; c < 2; ++c) {
            const double lx = kMargin + static_cast<double>(c) * kColumn;
            const double width = c == 0 ? kColumn - kLabel - kGap : kPageWidth - kMargin - (lx + kLabel);
            p.Font(7.5, true);
            p.Colour(kMuted);
            p.Text(lx, y, lines[k + c].first);
            p.Font(7.5);
            p.Colour(kCombined);
            rowLines = std::max(rowLines, WrappedText(p, lx + kLabel, y, lines[k + c].second, width, kLine));
        }
        // 11 points for a row of one line and 9.5 for each further line: a value on three lines
        // moves y on by 30.
        y += (rowLines - 1) * kLine + 11.0;
    }
    // The spans whose samples the measures leave out (a plate silent or damaged), one a line.
    std::vector<SilentSpan> shown;
    // At most four lines, so that many spans cannot crowd out the rest of the page; with 7 of them
    // the fourth line ends in " and 3 more spans".
    for (const SilentSpan& s : m.leftOutSpans) {
        if (shown.size() == 4) break;
        shown.push_back(s);
    }
    for (std::size_t k = 0; k < shown.size(); ++k) {
        if (k == 0) {
            p.Font(7.5, true);
            p.Colour(kRight);
            p.Text(kMargin, y, "Left out");
        }
        p.Font(7.5);
        p.Colour(kCombined);
        std::string line = LeftOutText({shown[k]}, m.span.first, m.span.first + m.span.count);
        if (k + 1 == shown.size() && m.leftOutSpans.size() > shown.size())
            line += " and " + std::to_string(m.leftOutSpans.size() - shown.size()) + " more spans";
        p.Text(kMargin + 52, y, line);
        y += 11.0;
    }
    return y + 6;
}

// A table of text cells under column headings; returns the y below it. `rows` names each row's
// measure: rows of `domain` headings split the time and the frequency domain.
struct TextColumn {
    std::string heading;
    std::vector<std::string> cells;
    struct Colour colour = kCombined;
};
// Cells end at x + labelWidth + (c + 1) * cellWidth, so numbers with equal decimals line up. They
// are matched to rows by position alone: each column must follow the order of `rows`, and one that
// is too short is filled with "-". An empty `samples` leaves its line out.
double TextTable(Painter& p, double x, double y, double labelWidth, double cellWidth, const std::vector<TextColumn>& columns,
                 const std::vector<NamedMeasure>& rows, const std::vector<std::size_t>& samples, bool units) {
    const double row = 9.2;
    p.Font(7, true);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        p.Colour(columns[c].colour);
        p.Text(x + labelWidth + (c + 1) * cellWidth, y, columns[c].heading, 1.0);
    }
    p.Colour(kCombined);
    p.Line(x, y + 2.5, x + labelWidth + columns.size() * cellWidth, y + 2.5, 0.6);
    y += row + 1;
    p.Font(7);
    if (!samples.empty()) {
        p.Text(x, y, "samples");
        for (std::size_t c = 0; c < samples.size(); ++c) p.Text(x + labelWidth + (c + 1) * cellWidth, y, std::to_string(samples[c]), 1.0);
        y += row;
    }
    bool frequency = false, first = true;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // A heading goes in at the first row and wherever the domain changes, so the measures of a
        // domain must stand together to share one heading.
        if (first || IsFrequencyMeasure(rows[k]) != frequency) {
            frequency = IsFrequencyMeasure(rows[k]);
            p.Font(7, true);
            p.Colour(kMuted);
            p.Text(x, y + 1, frequency ? "frequency domain" : "time domain");
            y += row + 1;
            first = false;
        }
        // The grey band is painted before the row's text, which it would otherwise cover.
        if (k % 2 == 1) {
            cairo_set_source_rgb(p.Context(), 0.95, 0.95, 0.95);
            cairo_rectangle(p.Context(), x, y - 6.8, labelWidth + columns.size() * cellWidth, row);
            cairo_fill(p.Context());
        }
        p.Font(7);
        p.Colour(kCombined);
        p.Text(x, y, rows[k].label + std::string(units && *rows[k].unit ? std::string(" (") + rows[k].unit + ")" : ""));
        for (std::size_t c = 0; c < columns.size(); ++c)
            p.Text(x + labelWidth + (c + 1) * cellWidth, y, k < columns[c].cells.size() ? columns[c].cells[k] : "-", 1.0);
        y += row;
    }
    return y;
}

// A table of named measures in columns, `decimals` fixed decimals ("-" where absent).
struct Column {
    std::string heading;
    std::vector<NamedMeasure> measures;
    int decimals;
};
double Table(Painter& p, double x, double y, double labelWidth, double cellWidth, const std::vector<Column>& columns,
             const std::vector<std::size_t>& samples, bool units) {
    std::vector<TextColumn> text;
    for (const Column& c : columns) {
        TextColumn& t = text.emplace_back();
        t.heading = c.heading;
        for (const NamedMeasure& n : c.measures) t.cells.push_back(n.value ? FormatFixed(*n.value, c.decimals) : "-");
    }
    // The labels come from the first column, so there must be one, and the others must list the
    // same measures in the same order.
    return TextTable(p, x, y, labelWidth, cellWidth, text, columns.front().measures, samples, units);
}

double MeasuresTable(Painter& p, double x, double y, const BalanceMeasures& m, const CalibratedLoads& kg) {
    y = Table(p, x, y, 140, 52,
              {{"left", NamedMeasures(m.left), 3}, {"right", NamedMeasures(m.right), 3}, {"combined", NamedMeasures(m.combined), 3}},
              {m.left.samples, m.right.samples, m.combined.samples}, true);
    y += 6;
    p.Font(7, true);
    p.Colour(kMuted);
    p.Text(x, y, "load (" + std::to_string(m.load.loadedSamples) + " of " + std::to_string(m.load.samples) + " samples with load" +
                     (m.load.leftOut ? ", " + std::to_string(m.load.leftOut) + " left out" : std::string()) + ")");
    y += 10;
    p.Font(7);
    p.Colour(kCombined);
    // Each load once: in kg where its plate (both plates, for the total) was calibrated, else in
    // total units.
    for (NamedMeasure n : NamedMeasures(m.load)) {
        // These three names alone can have a value in kg; other measures, and a load without one,
        // keep their own value and unit. n is a copy, so the change touches this line of the
        // report alone.
        const std::string_view name = n.name;
        const std::optional<double> inKg = name == "meanLeft" ? kg.leftMeanKg : name == "meanRight" ? kg.rightMeanKg
                                         : name == "meanTotal" ? kg.bothMeanKg : std::nullopt;
        if (inKg) {
            n.value = inKg;
            n.unit = "kg";
        }
        p.Text(x, y, n.label + std::string(" (") + n.unit + ")");
        p.Text(x + 140 + 52, y, n.value ? FormatFixed(*n.value, 2) : "-", 1.0);
        y += 9.2;
    }
    return y;
}

// A foot's or both feet's trace. The left foot's x counts outwards (to the person's left): drawn
// mirrored, as the review's stabilogram draws it, x counts to the person's right in every plot.
Trace TraceOf(const CopPath& path, const CopMeasures& m, SampleSpan span, const struct Colour& c, bool mirrored = false) {
    Trace t{PathPoints(path, span), EllipsePoints(m), c};
    // Both lists are turned: the ellipse comes from the measures, whose x counts the same way as
    // the path's, and would otherwise lie on the wrong side.
    if (mirrored)
        for (std::vector<CopCm>* points : {&t.path, &t.ellipse})
            for (CopCm& p : *points) p.x = -p.x;
    return t;
}

void FirstPage(Painter& p, const ReportRecording& r) {
    const double y = Header(p, "Trial report", r, kMargin + 14);
    const BalanceMeasures& m = r.measures;
    double below = MeasuresTable(p, kMargin, y + 10, m, r.kg);
    // Without the samples there are no paths, loads or spectrum to draw; the page then ends with
    // its header and tables.
    if (!r.prepared) return;
    const RecordingMeasures& rec = *r.prepared;
    // The table on the left ends at 36 + 140 + 3 * 52 = 332, which leaves room before 400 for the
    // plots' y labels.
    const double sx = 400, big = 150, small = 70, feetY = y + 14 + big + 40;
    Stabilogram(p, sx, y + 14, big, "Both feet", {TraceOf(rec.CombinedPath(), m.combined, m.span, kCombined)});
    Stabilogram(p, sx, feetY, small, "Left foot", {TraceOf(rec.LeftPath(), m.left, m.span, kLeft, true)});
    Stabilogram(p, sx + small + 20, feetY, small, "Right foot", {TraceOf(rec.RightPath(), m.right, m.span, kRight)});
    p.Font(6.5);
    p.Colour(kMuted);
    p.Text(sx, feetY + small + 24, "x to the right, y forwards; lines: 95 % ellipses");
    // The two charts share what is left of the page, each with its title above and axis labels below.
    below = std::max(below, feetY + small + 24) + 30;
    // With `below` at 500 this is (841.89 - 36 - 500 - 44 - 14) / 2, about 124 points for each
    // chart; a longer header leaves them less.
    const double chart = (kPageHeight - kMargin - below - 2 * 22 - 14) / 2;
    const double cx = kMargin + 30, cw = kPageWidth - 2 * kMargin - 30;
    // The ranges 0 to 1 are fillers: each chart sets its own in a copy of the frame.
    LoadChart(p, {cx, below, cw, chart, 0, 1, 0, 1}, rec, m.span, r.plates);
    SpectrumChart(p, {cx, below + chart + 22 + 14 + 12, cw, chart, 0, 1, 0, 1},
                  CopSpectrum(rec.CombinedPath(), m.span, rec.RateHz()), m.combined);
}

// The colour of a condition group on the comparison page.
struct Colour GroupColour(std::size_t group) {
    constexpr struct Colour colours[] = {kLeft, kRight, kCompare, {0.55, 0.30, 0.65}, {0.65, 0.55, 0.10}, kCombined};
    // After six colours they start again: group 6 has the colour of group 0.
    return colours[group % std::size(colours)];
}

void ComparePage(Painter& p, const Comparison& c) {
    double y = kMargin + 14;
    p.Colour(kCombined);
    p.Font(15, true);
    p.Text(kMargin, y, "Trial report: comparison");
    y += 16;
    p.Font(7.5);
    const std::string subject = c.Subject();
    // Subject() decides whether anyone is named; the text is taken from the last recording that
    // carries one.
    std::string who = "-";
    for (const AnalysedRecording& r : c.recordings)
        if (!subject.empty() && r.subject) who = *r.subject;
    const int lines = WrappedText(p, kMargin, y,
                                  (who == "-" ? std::string() : "Subject " + who + " · ") + std::to_string(c.recordings.size()) +
                                      " recordings in " + std::to_string(c.groups.size()) +
                                      (c.groups.size() == 1 ? " condition" : " conditions"),
                                  kPageWidth - 2 * kMargin, 9.5);
    y += 16 + (lines - 1) * 9.5;
    // The recordings compared, each in its condition's colour.
    const double listX = kMargin, listW = 350;
    p.Font(7, true);
    p.Colour(kCombined);
    // Left edges at 36, 50, 132 and 352: a date gets 132 - 50 - 4 = 78 points before it is cut, a
    // condition 352 - 132 - 4 = 216.
    const double columnsX[] = {listX, listX + 14, listX + 96, listX + listW - 34};
    p.Text(columnsX[0], y, "#");
    p.Text(columnsX[1], y, "date");
    p.Text(columnsX[2], y, "condition");
    p.Text(columnsX[3], y, "length");
    p.Line(listX, y + 2.5, listX + listW, y + 2.5, 0.6);
    double ly = y + 11;
    for (std::size_t i = 0; i < c.recordings.size(); ++i) {
        const AnalysedRecording& r = c.recordings[i];
        p.Font(7);
        p.Colour(GroupColour(c.groupOf[i]));
        p.Text(columnsX[0], ly, std::to_string(i + 1));
        p.Colour(kCombined);
        // Each cell ends in "…" before the next column.
        p.Text(columnsX[1], ly, Elided(p, r.date.empty() ? r.name : r.date, columnsX[2] - columnsX[1] - 4));
        p.Text(columnsX[2], ly, Elided(p, r.condition.value_or("-"), columnsX[3] - columnsX[2] - 4));
        p.Text(columnsX[3], ly, r.durationS ? FormatF1(*r.durationS) + " s" : "-");
        ly += 9.2;
    }
    // Both feet's stabilograms overlaid, in the colours of their conditions.
    std::vector<Trace> traces;
    for (std::size_t i = 0; i < c.recordings.size(); ++i) {
        const AnalysedRecording& r = c.recordings[i];
        // A recording without its samples stays in the list but has no trace; if none has them,
        // the plot says "no load".
        if (r.prepared) traces.push_back(TraceOf(r.prepared->CombinedPath(), r.measures.combined, r.measures.span, GroupColour(c.groupOf[i])));
    }
    const double plotX = 420, plotSize = 140;
    Stabilogram(p, plotX, y, plotSize, "Both feet, all recordings", traces);
    // Six entries at most, as many as GroupColour has colours, so no two entries look alike.
    double legendY = y + plotSize + 26;
    for (std::size_t g = 0; g < c.groups.size() && g < 6; ++g, legendY += 9)
        Legend(p, plotX, legendY, GroupColour(g), Utf8Prefix(c.ShortLabel(g), 30) + " (" + std::to_string(c.groups[g].members.size()) + ")");

    // Each condition's mean ± SD, both feet.
    y = std::max(ly, legendY) + 22;
    p.Font(9, true);
    p.Colour(kCombined);
    p.Text(kMargin, y - 12, "Both feet by condition: mean ± SD of the recordings");
    // Asked of empty measures, because only labels, units and order are used; the cells below are
    // matched to them by position.
    const std::vector<NamedMeasure> rows = ComparedMeasures(CopMeasures{});
    const double labelWidth = 120;
    // The cells share 595.28 - 72 - 120 = 403.28 points: three groups get 120 each, the cap, and
    // five get 80.7. At 4.2 points a character their headings are cut to 28 and 19 characters.
    const double cell = std::min(120.0, (kPageWidth - 2 * kMargin - labelWidth) / static_cast<double>(std::max<std::size_t>(1, c.groups.size())));
    std::vector<TextColumn> byCondition;
    for (std::size_t g = 0; g < c.groups.size(); ++g) {
        TextColumn& t = byCondition.emplace_back();
        t.heading = Utf8Prefix(c.ShortLabel(g), static_cast<std::size_t>(cell / 4.2)) + " (" + std::to_string(c.groups[g].members.size()) + ")";
        t.colour = GroupColour(g);
        for (const MeanSd& m : c.groups[g].stats[static_cast<std::size_t>(Foot::Both)]) t.cells.push_back(MeanSdText(m, "-"));
    }
    y = TextTable(p, kMargin, y, labelWidth, cell, byCondition, rows, {}, true) + 26;

    // The quotient of the means: closed over open, else each condition over the first.
    if (c.groups.size() < 2) return;
    p.Font(9, true);
    p.Colour(kCombined);
    p.Text(kMargin, y - 12, c.romberg ? c.Heading() + " of the means" : c.Heading() + " (of the means)");
    p.Font(6.5);
    p.Colour(kMuted);
    p.Text(kMargin + 260, y - 12, "\"-\" where the mean divided by is 0 or absent");
    std::vector<TextColumn> quotients;
    auto cells = [](const std::vector<NamedMeasure>& q) {
        std::vector<std::string> out;
        for (const NamedMeasure& n : q) out.push_back(n.value ? FormatFixed(*n.value, 3) : "-");
        return out;
    };
    // The base is the group divided by, so it gets no column of its own.
    std::vector<std::size_t> others;
    for (std::size_t g = 0; g < c.groups.size(); ++g)
        if (g != c.base) others.push_back(g);
    // With one group against the base there is room for a column per entry of kFeet. With more,
    // each group has one column for both feet, headed by numbers from 1: group 2 over base 0 reads
    // "both feet 3 / 1".
    if (others.size() == 1) {
        for (const Foot foot : kFeet) quotients.push_back({FootKey(foot), cells(c.quotients[others.front()][static_cast<std::size_t>(foot)])});
    } else {
        for (const std::size_t g : others)
            quotients.push_back({"both feet " + std::to_string(g + 1) + " / " + std::to_string(c.base + 1),
                                 cells(c.quotients[g][static_cast<std::size_t>(Foot::Both)]), GroupColour(g)});
    }
    // No units, since a quotient has none. The division needs at least one column, which two or
    // more groups give.
    TextTable(p, kMargin, y, labelWidth, std::min(90.0, (kPageWidth - 2 * kMargin - labelWidth) / static_cast<double>(quotients.size())),
              quotients, rows, {}, false);
}

void DrawPages(cairo_t* cr, const ReportRecording& trial, const Comparison* compare, bool firstOnly) {
    RegisterProgramFonts();
    Painter p(cr);
    // The image surface starts out black, so the PNG needs a white ground.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    FirstPage(p, trial);
    if (firstOnly || !compare) return;
    // Ends the first page. The last page is left to the caller: RenderPdf ends it, and the PNG's
    // image needs no such call.
    cairo_show_page(cr);
    ComparePage(p, *compare);
}

// Cairo hands over its output in pieces, for the PDF and the PNG alike; closure is the string that
// collects them.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

struct SurfaceDestroy {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDestroy {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// The PDF's bytes, or empty with `error` set.
std::string RenderPdf(const ReportRecording& trial, const Comparison* compare, std::string& error) {
    // Declared before the surface and so destroyed after it: a surface not yet finished still
    // writes into the string while it is destroyed.
    std::string pdf;
    const std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
        cairo_pdf_surface_create_for_stream(Append, &pdf, kPageWidth, kPageHeight));
    // A failed surface still gives a context, one in an error state that ignores drawing, so the
    // check after the drawing catches it.
    const std::unique_ptr<cairo_t, ContextDestroy> cr(cairo_create(surface.get()));
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, ValidUtf8("Trial report " + trial.name).c_str());
    DrawPages(cr.get(), trial, compare, false);
    cairo_show_page(cr.get());
    // Cairo keeps its first error and ignores what follows, so one check covers all the drawing.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        error = "cannot draw the report: " + std::string(cairo_status_to_string(cairo_status(cr.get())));
        return {};
    }
    // The end of the PDF is written only here: the string is complete after this call, and the
    // surface has to be checked once more.
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        error = "cannot draw the report: " + std::string(cairo_status_to_string(cairo_surface_status(surface.get())));
        return {};
    }
    return pdf;
}

std::string RenderPng(const ReportRecording& trial, std::string& error) {
    std::string png;
    // 150 / 72 = 2.083 pixels a point, which makes the image 1240 by 1754. The context is scaled
    // by the same factor, so the drawing code goes on in points.
    const double scale = kPngDpi / 72.0;
    const std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, static_cast<int>(std::lround(kPageWidth * scale)), static_cast<int>(std::lround(kPageHeight * scale))));
    const std::unique_ptr<cairo_t, ContextDestroy> cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), scale, scale);
    DrawPages(cr.get(), trial, nullptr, true);
    cairo_surface_flush(surface.get());
    if (cairo_surface_write_to_png_stream(surface.get(), Append, &png) != CAIRO_STATUS_SUCCESS) {
        error = "cannot draw the report's first page as PNG";
        return {};
    }
    return png;
}

}  // namespace

std::string WriteTrialReport(const ReportRecording& trial, const Comparison* compare, const TrialReportFiles& files) {
    std::string error;
    // Both files are rendered before the disk is touched, so a drawing error leaves no file.
    const std::string pdf = RenderPdf(trial, compare, error);
    if (!error.empty()) return error;
    const std::string png = files.png ? RenderPng(trial, error) : std::string();
    if (!error.empty()) return error;
    // Both files are checked before either is written, so a taken PNG name leaves no PDF behind.
    for (const std::filesystem::path* path : {&files.pdf, files.png ? &*files.png : nullptr})
        if (path && std::filesystem::symlink_status(*path).type() != std::filesystem::file_type::not_found)
            return "cannot write " + path->string() + ": it exists already";
    // A refusal is still possible here, as a name can be taken after the test above. The PDF goes
    // first and stays if the PNG then fails.
    if (const NewFileResult r = CreateNewFile(files.pdf, pdf); !r.ok()) return r.error;
    if (files.png)
        if (const NewFileResult r = CreateNewFile(*files.png, png); !r.ok()) return r.error;
    return {};
}

TrialReportExport ExportTrialReport(const ReportRecording& trial, const Comparison* compare,
                                    const std::filesystem::path& folder, const std::string& baseName) {
    TrialReportExport e;
    if (folder.empty()) {
        e.error = "there is no folder to write the report into (no data root)";
        return e;
    }
    const std::string pdf = RenderPdf(trial, compare, e.error);
    if (!e.error.empty()) return e;
    std::error_code ec;
    // The result is not looked at: a folder that could not be made shows up as a failure of
    // CreateNewFile below.
    std::filesystem::create_directories(folder, ec);
    // A name is tried by creating the file, with no separate look beforehand that could be out of
    // date by then. For "trial" the names are trial.pdf, trial-2.pdf and so on to trial-1000.pdf;
    // the bytes are the same for each and were rendered once.
    for (int n = 1; n <= 1000; ++n) {
        e.pdf = folder / PathFromUtf8(n == 1 ? baseName + ".pdf" : baseName + "-" + std::to_string(n) + ".pdf");
        const NewFileResult r = CreateNewFile(e.pdf, pdf);
        if (r.ok()) return e;
        // Only a taken name leads on to the next; another failure, such as a full disk, would most
        // likely meet the next name too. After an error e.pdf still holds the last name tried, so
        // callers must look at e.error first.
        if (r.status != NewFileStatus::Exists) {
            e.error = r.error;
            return e;
        }
    }
    e.error = "no free name for the report in " + folder.string();
    return e;
}

}  // namespace footstation
