/*
 * Turns the bytes of a C3D file or of a text table into the station's own 50 Hz recording of two
 * plates, then saves it as a new data file. ReadForImport picks the reader; FromC3d and FromTable
 * each reduce their source to a Tracks, and FromTracks checks, centres and resamples it, Sample
 * shaping each plate reading. Problems travel in the result's error string, so a caller tests that
 * before using the samples. SaveImport comes last: it takes a finished recording, picks an unused
 * name and writes a calibration side file when the loads came from real forces.
 */
#include "exchange/recording_import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "core/recording_session.h"
#include "exchange/c3d_file.h"
#include "exchange/force_platform.h"
#include "exchange/recording_export.h"
#include "platform/folders.h"
#include "recordings/trial_keeper.h"
#include "storage/data_file.h"
#include "storage/new_file.h"
#include "storage/storage_layout.h"

namespace footstation {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kNominalLoad = 10.0;  // total units a foot gets from a table without forces

// One foot's track at the source's rate: vertical force (N, NaN: none) and centre of pressure
// about its plate's centre (m, x to the person's right, y forwards; NaN: none).
struct FootTrack {
    // Parallel to Tracks::time, one entry per source row. `force` stays empty when Tracks::forces
    // is false, so it must not be indexed then.
    std::vector<double> force, x, y;
};

struct Tracks {
    std::vector<double> time;  // s
    FootTrack left, right;
    // For tables this is true only when the forces of both feet, or of the one platform, are
    // present; otherwise kNominalLoad stands in for them.
    bool forces = true;
    bool single = false;       // one platform under both feet: `left` holds it
    bool centred = false;      // the positions are about a known plate centre (else each foot's mean is)
};

// Skips NaN entries, so moments without a centre of pressure don't shift the mean; with no finite
// value at all it gives 0 and Centre then changes nothing.
double Mean(const std::vector<double>& v) {
    double s = 0;
    std::size_t n = 0;
    for (const double x : v)
        if (std::isfinite(x)) {
            s += x;
            ++n;
        }
    return n ? s / static_cast<double>(n) : 0.0;
}

void Centre(std::vector<double>& v) {
    const double m = Mean(v);
    for (double& x : v) x -= m;
}

// One plate's reading from a load in kg and a position in metres about the plate's centre. A NaN
// load gives a default capture; a load of zero or less, or a missing position, keeps only `sum`,
// because the position and the four corners can't be derived from it.
WeighingScaleCapture Sample(double kg, double xr, double yr, bool right, const PlateGeometry& geometry) {
    WeighingScaleCapture s;
    if (!std::isfinite(kg)) return s;
    s.sum = static_cast<float>(kg);
    if (!std::isfinite(xr) || !std::isfinite(yr) || kg <= 0.0) return s;
    // Towards the plate's outer side, as the plate's own position counts.
    const double a = (right ? xr : -xr) * 100.0 / (geometry.plateWidthCm / 2.0);
    // Both a and b are fractions of the plate's half size: 0 at the centre, 1 at the edge. On a
    // plate 20 cm wide, a right foot at xr = 0.05 m gives a = 5 / 10 = 0.5, and so does a left
    // foot at xr = -0.05 m.
    const double b = yr * 100.0 / (geometry.plateLengthCm / 2.0);
    s.posX = static_cast<float>(a * geometry.widthMax);
    s.posY = static_cast<float>(b * geometry.heighMax);
    // The readings (0.1 kg each) shared bilinearly: the outer pair takes (1 + a) / 2.
    const double q = kg * 10.0 / 4.0;
    // The four shares always add up to 4q, the whole load. With 40 kg, q is 100; at a = 0.5, b = 0
    // the outer corners get 150 each and the inner ones 50 each, 400 readings of 0.1 kg together.
    const float outerFront = static_cast<float>(q * (1 + a) * (1 + b)), outerBack = static_cast<float>(q * (1 + a) * (1 - b));
    const float innerFront = static_cast<float>(q * (1 - a) * (1 + b)), innerBack = static_cast<float>(q * (1 - a) * (1 - b));
    // The outer side is the right edge of the right plate but the left edge of the left plate, so
    // the corners are mirrored here just as the sign of a is above.
    if (right) {
        s.TopRight = outerFront, s.BottomRight = outerBack, s.TopLeft = innerFront, s.BottomLeft = innerBack;
    } else {
        s.TopLeft = outerFront, s.BottomLeft = outerBack, s.TopRight = innerFront, s.BottomRight = innerBack;
    }
    return s;
}

// Value at fraction f of the way from row i to row i + 1; i must be a valid index. The last row
// has no successor and is returned as it is.
double Interpolate(const std::vector<double>& v, std::size_t i, double f) {
    if (f <= 0.0 || i + 1 >= v.size()) return v[i];
    const double a = v[i], b = v[i + 1];
    // A gap is not bridged: blending with NaN would spread it, so the nearer row decides, NaN or
    // not. At f = 0.5 the later row is taken.
    if (!std::isfinite(a) || !std::isfinite(b)) return f < 0.5 ? a : b;
    return a + (b - a) * f;
}

// Common end of both readers. Validation runs first because the resampling below relies on a
// finite, strictly increasing time column; the tracks are taken by value since centring changes
// them.
ImportedRecording FromTracks(Tracks t, const PlateGeometry& geometry, const LocalDateTime& now, std::string source) {
    ImportedRecording r;
    r.source = std::move(source);
    const std::size_t rows = t.time.size();
    if (rows == 0) {
        r.error = "no samples to import";
        return r;
    }
    if (!std::isfinite(t.time.front())) {
        r.error = "the time column's first value is not a number";
        return r;
    }
    // Written as a negated comparison so that a NaN time fails too. Strict increase also keeps the
    // division for f away from zero. Data row i is reported as i + 2, counting from 1 with the
    // header as row 1, as ReadTable's messages do.
    for (std::size_t i = 1; i < rows; ++i)
        if (!(t.time[i] > t.time[i - 1]) || !std::isfinite(t.time[i])) {
            r.error = "the time column does not increase at row " + std::to_string(i + 2);
            return r;
        }
    // Without a known plate centre the absolute position means nothing for our plates, so each
    // foot's average becomes its plate's centre and only the movement about it is kept. `right` is
    // empty for a single platform.
    if (!t.centred) {
        Centre(t.left.x), Centre(t.left.y);
        if (!t.single) Centre(t.right.x), Centre(t.right.y);
    }
    const double t0 = t.time.front(), end = t.time.back();
    // Whole 20 ms steps that fit in the recording. The small addend keeps rounding from losing the
    // last one: 0.06 s × 50 may come out just below 3, yet must give 3 steps and so 4 samples.
    const double steps = std::floor((end - t0) * 50.0 + 1e-6);
    // 4320000 is 24 × 3600 × 50. The check stands before the cast and the reserve, so an absurd
    // time span neither overflows the count nor asks for huge memory.
    if (!(steps < 4320000)) {
        r.error = "the recording is longer than 24 hours, the longest a station recording holds";
        return r;
    }
    const std::size_t n = static_cast<std::size_t>(steps) + 1;
    r.samples.zuoList.reserve(n);
    r.samples.youList.reserve(n);
    // The last source row at or before the current output time. It only moves forwards, so the
    // whole resampling passes over the source once, whatever its rate.
    std::size_t i = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double tk = t0 + static_cast<double>(k) / 50.0;
        while (i + 1 < rows && t.time[i + 1] <= tk + 1e-9) ++i;
        // Can come out a hair below 0 when the tolerance above accepted a row slightly later than
        // tk; Interpolate treats that as the row itself.
        const double f = i + 1 < rows ? (tk - t.time[i]) / (t.time[i + 1] - t.time[i]) : 0.0;
        // Forces are read as newtons, and dividing by standard gravity makes them kilograms:
        // 392.266 N becomes 40 kg.
        const double lf = t.forces ? Interpolate(t.left.force, i, f) / kStandardGravity : kNominalLoad;
        const double lx = Interpolate(t.left.x, i, f), ly = Interpolate(t.left.y, i, f);
        // With one platform lf is the load of both feet together, hence the halving; a table
        // without forces so gets half of kNominalLoad on each plate.
        if (t.single) {
            // Half the load on each plate, at the platform's centre of pressure on each.
            r.samples.zuoList.push_back(Sample(lf / 2.0, lx, ly, false, geometry));
            r.samples.youList.push_back(Sample(lf / 2.0, lx, ly, true, geometry));
            continue;
        }
        const double rf = t.forces ? Interpolate(t.right.force, i, f) / kStandardGravity : kNominalLoad;
        r.samples.zuoList.push_back(Sample(lf, lx, ly, false, geometry));
        r.samples.youList.push_back(Sample(rf, Interpolate(t.right.x, i, f), Interpolate(t.right.y, i, f), true, geometry));
    }
    // Without forces the calibration stays unset, as the nominal load is no measurement, and
    // SaveImport then writes no side file.
    if (t.forces) {
        const std::string date = IsoDateTime(now);
        // The loads are kilograms already: the side file says so, so that no plate's range applies.
        r.calibration.left = PlateCalibration{1.0, date, true};
        r.calibration.right = PlateCalibration{1.0, date, true};
    }
    return r;
}

// ---- C3D ----

ImportedRecording FromC3d(const C3dFile& file, const PlateGeometry& geometry, const LocalDateTime& now) {
    // Platform positions become offsets from each platform's own centre, so Tracks::centred is set
    // and FromTracks leaves them alone. The time column is made from the analog rate: at 1000 Hz,
    // sample 20 lies at 0.02 s, the second output sample.
    ImportedRecording r;
    const ForcePlatformsRead read = ReadForcePlatforms(file);
    if (!read.error.empty()) {
        r.error = read.error;
        return r;
    }
    std::vector<const PlatformSamples*> p;
    for (const PlatformSamples& platform : read.platforms) p.push_back(&platform);
    if (p.size() > 2) {
        r.error = "the C3D file has " + std::to_string(p.size()) + " force platforms: the station has one plate per foot, two in all";
        return r;
    }
    if (!(read.rateHz > 0)) {
        r.error = "the C3D file gives no analog rate";
        return r;
    }
    // The order in the file doesn't tell the feet apart: the platform whose centre has the smaller
    // x becomes the left foot. Everything after this line counts on p[0] being the left one.
    if (p.size() == 2 && p[1]->centre.x < p[0]->centre.x) std::swap(p[0], p[1]);
    Tracks t;
    t.centred = true;
    t.single = p.size() == 1;
    const std::size_t samples = p[0]->force.size();
    for (std::size_t s = 0; s < samples; ++s) t.time.push_back(static_cast<double>(s) / read.rateHz);
    for (std::size_t k = 0; k < p.size(); ++k) {
        FootTrack& foot = k == 0 ? t.left : t.right;
        // The person's load, whichever way the file's platforms count their z.
        double sum = 0;
        for (const Vec3& f : p[k]->force) sum += f.z;
        // Chosen once per platform from the sum over the whole recording, so single samples of the
        // opposite sign, such as noise on an unloaded plate, keep their sign relative to the load.
        const double sign = sum < 0 ? -1.0 : 1.0;
        for (std::size_t s = 0; s < samples; ++s) {
            foot.force.push_back(sign * p[k]->force[s].z);
            foot.x.push_back(p[k]->cop[s].x - p[k]->centre.x);
            foot.y.push_back(p[k]->cop[s].y - p[k]->centre.y);
        }
    }
    std::string source = "C3D, " + std::to_string(p.size()) + " force platform" + (p.size() == 1 ? "" : "s") + " of type " +
                         std::to_string(p[0]->type);
    if (p.size() == 2 && p[1]->type != p[0]->type) source += " and " + std::to_string(p[1]->type);
    return FromTracks(std::move(t), geometry, now, source);
}

// ---- tables ----

struct Table {
    // Index c means the same column in `names`, `units` and `columns`. "COPx [mm]" is stored as
    // name "copx" and unit "mm".
    std::vector<std::string> names;  // lower case, unit removed
    std::vector<std::string> units;  // lower case, "" when not given
    std::vector<std::vector<double>> columns;
};

// Changes ASCII letters only, independent of the locale; other bytes, such as those of UTF-8 text,
// pass through untouched.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string Trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '"' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '"' || s[b - 1] == '\r')) --b;
    return std::string(s.substr(a, b - a));
}

// Gives one cell more than there are separators, empty ones included: "1,,3" yields three cells
// and an empty line one. The views point into `line`, so its text must outlive them.
std::vector<std::string_view> Split(std::string_view line, char separator) {
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i)
        if (i == line.size() || line[i] == separator) {
            cells.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    return cells;
}

// The first kept line is the header. Empty lines and lines starting with # are dropped before
// counting, so row numbers in the errors count kept lines only. One bad cell refuses the whole
// table, and `error` is set whenever nothing is returned.
std::optional<Table> ReadTable(std::string_view text, std::string& error) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && line[0] != '#') lines.push_back(line);
        start = end + 1;
    }
    if (lines.size() < 2) {
        error = "not a table: a header row and at least one row of numbers are needed";
        return std::nullopt;
    }
    // The header alone decides, tab before comma before semicolon. A header with none of them is a
    // single column, for which the tab left here does no harm.
    char separator = '\t';
    for (const char c : {'\t', ',', ';'})
        if (lines[0].find(c) != std::string_view::npos) {
            separator = c;
            break;
        }
    Table table;
    for (const std::string_view cell : Split(lines[0], separator)) {
        std::string name = Lower(Trim(cell)), unit;
        // Either bracket style is accepted, and a unit whose bracket is never closed runs to the
        // end of the cell.
        if (const std::size_t open = name.find_first_of("[("); open != std::string::npos) {
            const std::size_t close = name.find_first_of("])", open);
            unit = Trim(name.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
            name = Trim(name.substr(0, open));
        }
        table.names.push_back(name);
        table.units.push_back(unit);
    }
    table.columns.resize(table.names.size());
    for (std::size_t l = 1; l < lines.size(); ++l) {
        const std::vector<std::string_view> cells = Split(lines[l], separator);
        // Too few cells would leave the columns unequal in length, which later indexing relies on;
        // surplus cells at the end of a row are ignored.
        if (cells.size() < table.names.size()) {
            error = "row " + std::to_string(l + 1) + " has " + std::to_string(cells.size()) + " cells, the header " +
                    std::to_string(table.names.size());
            return std::nullopt;
        }
        for (std::size_t c = 0; c < table.names.size(); ++c) {
            const std::string cell = Trim(cells[c]);
            double v = kNaN;
            if (cell != "n/a" && cell != "NaN" && !cell.empty()) {
                const auto r = std::from_chars(cell.data(), cell.data() + cell.size(), v);
                // The number must fill the whole cell, so "1.5x" is refused, and so is "1,5" in a
                // semicolon table: from_chars reads a decimal point whatever the locale.
                if (r.ec != std::errc() || r.ptr != cell.data() + cell.size()) {
                    error = "row " + std::to_string(l + 1) + ", column " + table.names[c] + ": \"" + cell + "\" is not a number";
                    return std::nullopt;
                }
            }
            table.columns[c].push_back(v);
        }
    }
    return table;
}

// The column of one of these names (already lower case), in metres (positions) or as it is;
// null when there is none.
const std::vector<double>* Column(const Table& table, std::initializer_list<std::string_view> names, std::vector<double>& scaled,
                                  bool position) {
    // Earlier names win over later ones wherever their columns stand, and of columns with the same
    // name the first is used.
    for (const std::string_view name : names)
        for (std::size_t c = 0; c < table.names.size(); ++c)
            if (table.names[c] == name) {
                // This pointer goes into the table itself, so the table must stay alive; for
                // positions the result is `scaled` instead, and a caller needs a separate vector
                // for each column it holds at the same time.
                if (!position) return &table.columns[c];
                const std::string& u = table.units[c];
                // A missing or unknown unit counts as metres.
                const double k = u == "cm" ? 0.01 : u == "mm" ? 0.001 : 1.0;
                scaled = table.columns[c];
                for (double& v : scaled) v *= k;
                return &scaled;
            }
    return nullptr;
}

// Recognises three layouts by their column names and takes the first that fits, so the most
// specific is tried first. Once a layout is recognised, a missing position column is an error, not
// a reason to try the next.
ImportedRecording FromTable(std::string_view text, const PlateGeometry& geometry, const LocalDateTime& now) {
    ImportedRecording r;
    std::string error;
    const std::optional<Table> table = ReadTable(text, error);
    if (!table) {
        r.error = error;
        return r;
    }
    std::vector<double> scratch[8];
    const std::vector<double>* time = Column(*table, {"time", "t", "time_s"}, scratch[0], false);
    if (!time) {
        r.error = "the table has no time column (\"time\" in seconds)";
        return r;
    }
    Tracks t;
    t.time = *time;
    const auto need = [&](const char* what) {
        r.error = std::string("the table has no ") + what;
        return r;
    };
    // The station's TSV.
    if (Column(*table, {"left_cop_x"}, scratch[1], true)) {
        const auto* lx = Column(*table, {"left_cop_x"}, scratch[1], true);
        const auto* ly = Column(*table, {"left_cop_y"}, scratch[2], true);
        const auto* rx = Column(*table, {"right_cop_x"}, scratch[3], true);
        const auto* ry = Column(*table, {"right_cop_y"}, scratch[4], true);
        if (!ly || !rx || !ry) return need("left_cop_y, right_cop_x or right_cop_y column beside left_cop_x");
        const auto* lf = Column(*table, {"left_force_z"}, scratch[5], false);
        const auto* rf = Column(*table, {"right_force_z"}, scratch[6], false);
        // Forces count only when both feet have them: measured load on one plate beside a nominal
        // one would give a false balance between the feet.
        t.forces = lf && rf;
        t.centred = true;
        const double half = geometry.plateDistanceCm / 200.0;  // m
        t.left = {t.forces ? *lf : std::vector<double>(), *lx, *ly};
        t.right = {t.forces ? *rf : std::vector<double>(), *rx, *ry};
        // In the lab frame the left plate's centre lies at -half, the right one's at +half. With
        // plates 20 cm apart, left_cop_x = -0.08 m becomes 0.02 m to the right of the left plate's
        // centre.
        for (double& x : t.left.x) x += half;  // about the left plate's centre
        for (double& x : t.right.x) x -= half;
        std::string source = std::string("a table of both feet") + (t.forces ? " with forces" : "");
        return FromTracks(std::move(t), geometry, now, std::move(source));
    }
    // A two-plate table: vertical Y, X forwards, Z to the right.
    if (Column(*table, {"lgrf_y", "rgrf_y", "lcop_x", "rcop_x"}, scratch[1], false)) {
        const auto* lf = Column(*table, {"lgrf_y"}, scratch[1], false);
        const auto* rf = Column(*table, {"rgrf_y"}, scratch[2], false);
        // The axes are swapped on purpose: this layout's Z is our sideways x and its X our forward
        // y. Where the plates stand is not known, so `centred` stays false.
        const auto* lx = Column(*table, {"lcop_z"}, scratch[3], true);
        const auto* ly = Column(*table, {"lcop_x"}, scratch[4], true);
        const auto* rx = Column(*table, {"rcop_z"}, scratch[5], true);
        const auto* ry = Column(*table, {"rcop_x"}, scratch[6], true);
        if (!lx || !ly || !rx || !ry) return need("LCOP_X, LCOP_Z, RCOP_X and RCOP_Z columns (each foot's centre of pressure)");
        t.forces = lf && rf;
        t.left = {t.forces ? *lf : std::vector<double>(), *lx, *ly};
        t.right = {t.forces ? *rf : std::vector<double>(), *rx, *ry};
        std::string source = std::string("a two-plate table") + (t.forces ? " with forces" : "");
        return FromTracks(std::move(t), geometry, now, std::move(source));
    }
    // One platform under both feet.
    const auto* x = Column(*table, {"copx", "cop_x"}, scratch[1], true);
    // Both columns are needed, since a position along one axis can't be placed on a plate.
    const auto* y = Column(*table, {"copy", "cop_y"}, scratch[2], true);
    if (!x || !y)
        return need("centre of pressure: left_cop_x … right_cop_y (both feet), LCOP_X … RCOP_Z (two plates) or "
                    "COPx, COPy (one platform)");
    const auto* f = Column(*table, {"fz", "force_z"}, scratch[3], false);
    t.single = true;
    t.forces = f != nullptr;
    t.left = {t.forces ? *f : std::vector<double>(), *x, *y};
    std::string source = std::string("a one-platform table") + (t.forces ? " with forces" : "");
        return FromTracks(std::move(t), geometry, now, std::move(source));
}

}  // namespace

ImportedRecording ReadForImport(std::string_view bytes, const PlateGeometry& geometry, const LocalDateTime& now) {
    // A C3D file starts with a 512-byte header block whose second byte is the key 0x50. Anything
    // shorter or without that key is read as a table.
    if (bytes.size() >= 512 && static_cast<std::uint8_t>(bytes[1]) == 0x50) {
        const C3dRead c3d = ReadC3d(bytes);
        if (!c3d.file) {
            ImportedRecording r;
            r.error = c3d.error;
            return r;
        }
        return FromC3d(*c3d.file, geometry, now);
    }
    return FromTable(bytes, geometry, now);
}

ImportSave SaveImport(const ImportedRecording& recording, const std::filesystem::path& dataRoot, LocalDateTime now) {
    ImportSave save;
    if (!recording.ok()) {
        save.error = recording.error;
        return save;
    }
    if (dataRoot.empty()) {
        save.error = "there is no data root to import into";
        return save;
    }
    const std::filesystem::path folder = dataRoot / std::string(StorageLayout::kDataFolderName);
    std::error_code ec;
    // The result isn't looked at here: if the folder can't be made, creating the data file in it
    // fails and that error is reported.
    std::filesystem::create_directories(folder, ec);
    const std::string text = WriteDataFileText(recording.samples);
    const std::string base = RecordingSession::BaseName(now, "");
    // The first try is the plain name, then -2, -3 and so on up to -1000. A name is skipped when
    // either its data file or its side file is taken; any other failure ends the search at once.
    for (int n = 1; n <= 1000; ++n) {
        save.baseName = n == 1 ? base : base + "-" + std::to_string(n);
        save.dataFile = folder / PathFromUtf8(save.baseName + std::string(StorageLayout::kDataFileExtension));
        // The side file first: a data file is never left with another recording's calibration.
        const std::filesystem::path side = CalibrationSideFile(save.dataFile);
        // symlink_status looks at the link itself, so a dangling link also counts as taken.
        if (std::filesystem::exists(std::filesystem::symlink_status(side, ec))) continue;
        const NewFileResult r = CreateNewFile(save.dataFile, text);
        if (r.status == NewFileStatus::Exists) continue;
        if (!r.ok()) {
            save.error = r.error;
            return save;
        }
        if (recording.calibration.left || recording.calibration.right) {
            const NewFileResult s = CreateNewFile(side, CalibrationFileText(recording.calibration));
            if (!s.ok()) {
                // The data file is taken back, since without its side file nothing would say that
                // its loads are already kilograms.
                std::filesystem::remove(save.dataFile, ec);
                save.error = s.error;
            }
        }
        return save;
    }
    save.error = "no free name for the recording in " + PathToUtf8(folder);
    return save;
}

}  // namespace footstation
