/*
 * Renders a two-plate recording as C3D, .mot, TSV with a JSON sidecar, or CSV, and puts the result
 * on disk. ExportTrialOf gathers what is stored about the trial, ExportRecording refuses or picks
 * the builder, and the builders work in memory only, so nothing touches the disk until WriteExport
 * or ExportRecordingInto gets the finished content. C3D carries the load of every plate corner,
 * while .mot and TSV take one force and centre of pressure per foot from LabForce. firstIndex is
 * the position of the first sample in the whole recording and shifts the times, so an excerpt
 * keeps the recording's clock.
 */
#include "exchange/recording_export.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/json_text.h"
#include "exchange/c3d_file.h"
#include "platform/folders.h"
#include "recordings/trial_keeper.h"
#include "review/balance_measures.h"
#include "review/trial_csv.h"

namespace footstation {

namespace {

// to_chars writes the shortest text that reads back as the same double, with a point as decimal
// sign whatever the locale. It adds no terminating zero, hence the append up to r.ptr; 32
// characters hold the longest double.
void AppendNumber(std::string& out, double value) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
}

// Returns 0 for a plate without calibration, which LabForce takes as "leave the load in total
// units".
double NewtonsPerUnit(const std::optional<PlateCalibration>& plate) {
    return plate ? plate->kgPerUnit * kStandardGravity : 0.0;
}

// ---- C3D ----

ExportContent C3dOf(RecordingSamples recording, const PlateGeometry& geometry, const ExportTrial& trial,
                    std::size_t firstIndex) {
    // Each plate becomes a type 3 platform with eight channels, of which only the four vertical
    // ones carry data. ExportRecording has checked the calibration before it calls this, so both
    // factors come from a calibrated plate.
    ExportContent content;
    const std::size_t n = recording.Pairs();
    C3dFile file;
    file.frames = n;
    file.pointRate = kRecordingRateHz;
    file.analogChannels = 16;
    file.analogPerFrame = 1;
    file.analog.resize(n * 16);
    const double cellLeft = NewtonsPerUnit(trial.calibration.left) / 10.0;  // a reading is a tenth of a total unit
    const double cellRight = NewtonsPerUnit(trial.calibration.right) / 10.0;
    for (std::size_t i = 0; i < n; ++i) {
        float* frame = file.analog.data() + i * 16;
        for (int plate = 0; plate < 2; ++plate) {
            const WeighingScaleCapture& s = plate == 0 ? recording.left[i] : recording.right[i];
            const double k = plate == 0 ? cellLeft : cellRight;
            // The left plate fills indices 4 to 7 of the frame and the right plate 12 to 15. The
            // resize above zeroed the rest.
            float* fz = frame + plate * 8 + 4;  // FX12, FX34, FY14, FY23 stay 0
            // FZ1 … FZ4 at (+a, +b), (−a, +b), (−a, −b), (+a, −b): front right, front left, back
            // left, back right (x to the person's right, y forwards) on either plate.
            fz[0] = static_cast<float>(s.TopRight * k);
            fz[1] = static_cast<float>(s.TopLeft * k);
            fz[2] = static_cast<float>(s.BottomLeft * k);
            fz[3] = static_cast<float>(s.BottomRight * k);
        }
    }
    // Half of a size in cm, in mm, is the size × 10 / 2: a plate 30 cm wide gives a = 150.
    const double a = geometry.plateWidthCm * 5.0, b = geometry.plateLengthCm * 5.0;  // mm, half of each
    const double half = geometry.plateDistanceCm * 5.0;
    std::vector<double> corners;
    // The corner order must match FZ1 to FZ4 and the frame that ReadForcePlatforms derives: corner
    // 1 − corner 2 points right, corner 1 − corner 4 forwards. With plates 30 cm wide and 40 cm
    // between centres, the first corner is at x = −200 + 150 = −50 on the left plate and at 350 on
    // the right.
    for (const double cx : {-half, half})
        for (const auto& [x, y] : {std::pair{a, b}, {-a, b}, {-a, -b}, {a, -b}}) {
            corners.push_back(cx + x);
            corners.push_back(y);
            corners.push_back(0.0);
        }
    file.Set("POINT", C3dParameter::Strings("LABELS", {}));
    file.Set("POINT", C3dParameter::Strings("DESCRIPTIONS", {}));
    file.Set("POINT", C3dParameter::Text("UNITS", "mm"));
    std::vector<std::string> labels, descriptions;
    for (const char* side : {"L", "R"})
        for (const char* channel : {"FX12", "FX34", "FY14", "FY23", "FZ1", "FZ2", "FZ3", "FZ4"}) {
            labels.push_back(std::string(channel) + side);
            descriptions.push_back(std::string(side[0] == 'L' ? "left" : "right") + " plate " + channel);
        }
    file.Set("ANALOG", C3dParameter::Strings("LABELS", labels));
    file.Set("ANALOG", C3dParameter::Strings("DESCRIPTIONS", descriptions));
    // GEN_SCALE 1, SCALE 1 and OFFSET 0 make the stored floats the newtons themselves. These lists
    // need one entry for each of the 16 channels.
    file.Set("ANALOG", C3dParameter::Floats("GEN_SCALE", {1.0}));
    file.Set("ANALOG", C3dParameter::Floats("SCALE", std::vector<double>(16, 1.0)));
    file.Set("ANALOG", C3dParameter::Ints("OFFSET", std::vector<double>(16, 0.0)));
    file.Set("ANALOG", C3dParameter::Strings("UNITS", std::vector<std::string>(16, "N")));
    file.Set("ANALOG", C3dParameter::Text("FORMAT", "SIGNED"));
    file.Set("FORCE_PLATFORM", C3dParameter::Ints("USED", {2}));
    file.Set("FORCE_PLATFORM", C3dParameter::Ints("TYPE", {3, 3}));
    file.Set("FORCE_PLATFORM", C3dParameter::Ints("ZERO", {0, 0}));
    file.Set("FORCE_PLATFORM", C3dParameter::Floats("CORNERS", corners, {3, 4, 2}));
    // The transducers are placed at the plate's corners, (±a, ±b), with no depth below the
    // surface, so a reader has no vertical offset to correct for.
    file.Set("FORCE_PLATFORM", C3dParameter::Floats("ORIGIN", {a, b, 0.0, a, b, 0.0}, {3, 2}));
    std::vector<double> channels;
    // The numbers are 1-based: 1 to 8 belong to the left plate and 9 to 16 to the right, in the
    // order of the labels above.
    for (int c = 1; c <= 16; ++c) channels.push_back(c);
    file.Set("FORCE_PLATFORM", C3dParameter::Ints("CHANNEL", channels, {8, 2}));
    std::vector<double> identity(8 * 8 * 2, 0.0);
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < 8; ++i) identity[static_cast<std::size_t>(p * 64 + i * 9)] = 1.0;
    file.Set("FORCE_PLATFORM", C3dParameter::Floats("CAL_MATRIX", identity, {8, 8, 2}));
    file.Set("FORCE_PLATFORM", C3dParameter::Text("UNITS", "N"));

    // The trial's start and stop (its first and last frame) and the spans a plate was silent.
    struct Event {
        std::string context, label, description;
        double seconds;
    };
    std::vector<Event> events;
    const double first = static_cast<double>(firstIndex) / kRecordingRateHz;
    events.push_back({"General", "Start", "first sample of the trial", first});
    // n − 1 would wrap around for an empty recording, so Stop then falls on Start.
    events.push_back({"General", "Stop", "last sample of the trial",
                      first + static_cast<double>(n > 0 ? n - 1 : 0) / kRecordingRateHz});
    for (const SilentSpan& span : trial.silentSpans) {
        const char* side = span.right ? "Right" : "Left";
        // Spans are half-open, [first, end), and only those wholly outside the trial are dropped.
        // For samples 100 to 149, a span of 90 to 110 stays, with its real start before the Start
        // event, and one that begins at 150 goes.
        if (span.end <= firstIndex || span.first >= firstIndex + n) continue;
        events.push_back({side, "Plate silent", "the plate sent nothing from here", span.first / kRecordingRateHz});
        events.push_back({side, "Plate back", "the plate sent readings again", span.end / kRecordingRateHz});
    }
    std::vector<std::string> contexts, eventLabels, eventDescriptions;
    std::vector<double> times, zeros;
    for (const Event& e : events) {
        contexts.push_back(e.context);
        eventLabels.push_back(e.label);
        eventDescriptions.push_back(e.description);
        // TIMES holds a pair per event, minutes then seconds. The whole time goes into the
        // seconds, so the minutes stay 0.
        times.push_back(0.0);  // minutes
        times.push_back(e.seconds);
        zeros.push_back(0);
    }
    const double count = static_cast<double>(events.size());
    file.Set("EVENT", C3dParameter::Ints("USED", {count}));
    file.Set("EVENT", C3dParameter::Strings("CONTEXTS", contexts));
    file.Set("EVENT", C3dParameter::Strings("LABELS", eventLabels));
    file.Set("EVENT", C3dParameter::Strings("DESCRIPTIONS", eventDescriptions));
    file.Set("EVENT", C3dParameter::Floats("TIMES", times, {2, static_cast<int>(events.size())}));
    file.Set("EVENT", C3dParameter::Ints("ICON_IDS", zeros, {static_cast<int>(events.size())}));
    file.Set("EVENT", C3dParameter::Ints("GENERIC_FLAGS", zeros, {static_cast<int>(events.size())}));

    const bool subject = !trial.subjectId.empty();
    file.Set("SUBJECTS", C3dParameter::Ints("USED", {subject ? 1.0 : 0.0}));
    // Without a subject, USED is 0 but NAMES still has one entry, an empty one.
    file.Set("SUBJECTS", C3dParameter::Strings("NAMES", {subject ? trial.subjectId : std::string()}));
    // The person's name goes into the file only when the caller asked for it.
    if (trial.withName && !trial.subjectName.empty())
        file.Set("SUBJECTS", C3dParameter::Strings("FULL_NAMES", {trial.subjectName}));
    file.Set("SUBJECTS", C3dParameter::Strings("CONDITIONS", {trial.condition}));
    file.Set("SUBJECTS", C3dParameter::Text("LABEL_PREFIXES", ""));
    content.text = WriteC3d(file);
    return content;
}

// ---- .mot ----

ExportContent MotOf(RecordingSamples recording, const PlateGeometry& geometry, const ExportTrial& trial,
                    std::size_t firstIndex, std::string_view title) {
    // The table has a header of key=value lines up to endheader, then the column names, then one
    // row per sample. The order of the names and the order in which the row loop appends values
    // must be changed together.
    ExportContent content;
    const std::size_t n = recording.Pairs();
    std::string& out = content.text;
    out.reserve(300 + n * 200);
    out += title.empty() ? std::string("ground reaction forces") : std::string(title);
    // 19 columns are time, six force and point values for each of two plates, and three torques
    // for each: 1 + 12 + 6.
    out += "\nversion=1\nnRows=" + std::to_string(n) + "\nnColumns=19\ninDegrees=yes\nendheader\ntime";
    for (const char* prefix : {"", "1_"})
        for (const char* c : {"ground_force_vx", "ground_force_vy", "ground_force_vz", "ground_force_px",
                              "ground_force_py", "ground_force_pz"})
            out.append("\t").append(prefix).append(c);
    for (const char* prefix : {"", "1_"})
        for (const char* c : {"ground_torque_x", "ground_torque_y", "ground_torque_z"}) out.append("\t").append(prefix).append(c);
    out += '\n';
    const double kl = NewtonsPerUnit(trial.calibration.left), kr = NewtonsPerUnit(trial.calibration.right);
    for (std::size_t i = 0; i < n; ++i) {
        AppendNumber(out, static_cast<double>(firstIndex + i) / kRecordingRateHz);
        // Right first: the columns without a prefix are the right foot's, those with "1_" the
        // left's.
        for (const bool right : {true, false}) {
            const LabFootForce f = LabForce(right ? recording.right[i] : recording.left[i], right, geometry, right ? kr : kl);
            // The program's frame: x forwards, y up, z to the right.
            for (const double v : {0.0, f.forceN, 0.0, f.yM, 0.0, f.xM}) {
                out += '\t';
                AppendNumber(out, v);
            }
        }
        out += "\t0\t0\t0\t0\t0\t0\n";  // vertical forces at the centre of pressure: no torque
    }
    return content;
}

// ---- TSV and its sidecar ----

ExportContent TsvOf(RecordingSamples recording, const PlateGeometry& geometry, const ExportTrial& trial,
                    std::size_t firstIndex) {
    // The one builder here that copes with missing calibration, by changing the unit and the
    // column name. The sidecar repeats the column names as keys, so both have to be built from the
    // same parts.
    ExportContent content;
    const std::size_t n = recording.Pairs();
    // Both plates must be calibrated for newtons. With only one, both feet stay in total units, so
    // the two columns can always be compared.
    const bool newtons = trial.calibration.Complete();
    const std::string force = newtons ? "force_z" : "load";
    std::string& out = content.text;
    out.reserve(100 + n * 110);
    out += "time";
    for (const char* foot : {"left", "right"}) out.append("\t").append(foot).append("_" + force + "\t").append(foot).append("_cop_x\t").append(foot).append("_cop_y");
    out += '\n';
    const double kl = newtons ? NewtonsPerUnit(trial.calibration.left) : 1.0;
    const double kr = newtons ? NewtonsPerUnit(trial.calibration.right) : 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        AppendNumber(out, static_cast<double>(firstIndex + i) / kRecordingRateHz);
        for (const bool right : {false, true}) {
            const LabFootForce f = LabForce(right ? recording.right[i] : recording.left[i], right, geometry, right ? kr : kl);
            out += '\t';
            // A missing value is written as n/a, which the sidecar declares, so each row keeps its
            // seven columns.
            if (std::isfinite(f.forceN)) AppendNumber(out, f.forceN);
            else out += "n/a";
            for (const double v : {f.xM, f.yM}) {
                out += '\t';
                if (f.hasCop) AppendNumber(out, v);
                else out += "n/a";
            }
        }
        out += '\n';
    }

    std::string& j = content.sidecar;
    const std::string forceUnit = newtons ? "N" : "total units";
    const std::string forceText = newtons ? "vertical ground reaction force under the foot"
                                          : "the foot's load in the station's total units (the plates were not calibrated)";
    // This fixed rate has to agree with kRecordingRateHz, from which the times are computed. Every
    // later entry brings its own leading comma, so the object can end after any of them.
    j += "{\n  \"SamplingFrequency\": 50,\n  \"StartTime\": ";
    AppendNumber(j, static_cast<double>(firstIndex) / kRecordingRateHz);
    j += ",\n  \"RecordingDuration\": ";
    // Counts each sample's full interval: 500 samples at 50 a second last 10 s, although the last
    // row is 9.98 s after the first.
    AppendNumber(j, static_cast<double>(n) / kRecordingRateHz);
    // An unknown subject or condition is null, not an empty string; known ones pass through
    // JsonString, which quotes them.
    j += ",\n  \"SubjectID\": " + (trial.subjectId.empty() ? std::string("null") : JsonString(trial.subjectId));
    if (trial.withName && !trial.subjectName.empty()) j += ",\n  \"SubjectName\": " + JsonString(trial.subjectName);
    j += ",\n  \"Condition\": " + (trial.condition.empty() ? std::string("null") : JsonString(trial.condition));
    j += ",\n  \"Calibrated\": " + std::string(newtons ? "true" : "false");
    j += ",\n  \"MissingValues\": \"n/a\"";
    j += ",\n  \"ReferenceFrame\": {\"x\": \"to the person's right\", \"y\": \"forwards\", \"z\": \"up\", "
         "\"origin\": \"on the plates, midway between the two plates' centres\"}";
    j += ",\n  \"PlateWidthM\": ";
    AppendNumber(j, geometry.plateWidthCm / 100.0);
    j += ",\n  \"PlateLengthM\": ";
    AppendNumber(j, geometry.plateLengthCm / 100.0);
    j += ",\n  \"PlateDistanceM\": ";
    AppendNumber(j, geometry.plateDistanceCm / 100.0);
    const auto column = [&](const std::string& name, const std::string& description, const std::string& unit) {
        j += ",\n  " + JsonString(name) + ": {\"Description\": " + JsonString(description) + ", \"Units\": " + JsonString(unit) + "}";
    };
    column("time", "time from the start of the recording", "s");
    for (const char* foot : {"left", "right"}) {
        const std::string f = foot;
        column(f + "_" + force, forceText + " (" + f + " foot)", forceUnit);
        column(f + "_cop_x", "centre of pressure of the " + f + " foot, to the person's right", "m");
        column(f + "_cop_y", "centre of pressure of the " + f + " foot, forwards", "m");
    }
    j += "\n}\n";
    return content;
}

}  // namespace

std::optional<ExportFormat> ParseExportFormat(std::string_view name) {
    std::string lower(name);
    // Only ASCII letters are folded, so the result does not depend on the locale.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == "csv") return ExportFormat::Csv;
    if (lower == "c3d") return ExportFormat::C3d;
    if (lower == "mot") return ExportFormat::Mot;
    if (lower == "tsv") return ExportFormat::Tsv;
    return std::nullopt;
}

// These names are the ones ParseExportFormat accepts, so a name written out can be read back.
std::string_view ExportFormatName(ExportFormat format) {
    switch (format) {
        case ExportFormat::C3d: return "c3d";
        case ExportFormat::Mot: return "mot";
        case ExportFormat::Tsv: return "tsv";
        default: return "csv";
    }
}

std::string_view ExportExtension(ExportFormat format) {
    switch (format) {
        case ExportFormat::C3d: return ".c3d";
        case ExportFormat::Mot: return ".mot";
        case ExportFormat::Tsv: return ".tsv";
        default: return ".csv";
    }
}

// TSV is not listed because it can fall back to total units.
bool ExportNeedsNewtons(ExportFormat format) { return format == ExportFormat::C3d || format == ExportFormat::Mot; }

// When no trial is stored for the file, subject and condition stay empty and the builders write
// their "unknown" forms. The subject's name is loaded whatever withName says; C3dOf and TsvOf test
// the flag before they write it.
ExportTrial ExportTrialOf(const std::filesystem::path& dataFile, bool withName) {
    ExportTrial t;
    t.withName = withName;
    t.calibration = RecordingCalibration(dataFile);
    t.csv = CsvTrialOf(dataFile);
    if (const std::optional<Trial> trial = RecordingTrial(dataFile)) {
        t.subjectId = trial->subjectId;
        t.subjectName = trial->subjectName;
        t.condition = ConditionText(trial->condition);
    }
    t.silentSpans = LoadSilentSpansBeside(dataFile);
    return t;
}

// The force is always filled in, but hasCop is set only at the very end. Both early returns
// therefore hand back a force without a position, and callers have to look at hasCop before they
// rely on xM and yM.
LabFootForce LabForce(const WeighingScaleCapture& sample, bool right, const PlateGeometry& geometry, double newtonsPerUnit) {
    LabFootForce f;
    // A factor of 0 or less means no calibration and leaves the sum in total units.
    f.forceN = newtonsPerUnit > 0 ? static_cast<double>(sample.sum) * newtonsPerUnit : static_cast<double>(sample.sum);
    if (!CarriesLoad(sample)) return f;
    const CopCm cm = FootCopCm(sample, geometry);
    if (!std::isfinite(cm.x) || !std::isfinite(cm.y)) return f;
    const double half = geometry.plateDistanceCm / 2.0;
    // x on a plate counts towards its outer side: the person's left on the left plate.
    f.xM = (right ? half + cm.x : -half - cm.x) / 100.0;
    f.yM = cm.y / 100.0;
    f.hasCop = true;
    return f;
}

ExportContent ExportRecording(RecordingSamples recording, const PlateGeometry& geometry, ExportFormat format,
                              const ExportTrial& trial, std::string_view title, std::size_t firstIndex) {
    // C3dOf and MotOf rely on this check and do not repeat it.
    if (ExportNeedsNewtons(format) && !trial.calibration.Complete()) {
        ExportContent refused;
        const char* which = !trial.calibration.left && !trial.calibration.right ? "neither plate was"
                            : !trial.calibration.left                           ? "the left plate was not"
                                                                                : "the right plate was not";
        refused.error = "cannot write " + std::string(format == ExportFormat::C3d ? "C3D" : ".mot") +
                        ": its forces are newtons and " + which +
                        " calibrated when this recording was made (calibrate the plates before recording: "
                        "footctl calibrate, or Calibrate… on the live screen)";
        return refused;
    }
    switch (format) {
        case ExportFormat::C3d: return C3dOf(recording, geometry, trial, firstIndex);
        case ExportFormat::Mot: return MotOf(recording, geometry, trial, firstIndex, title);
        case ExportFormat::Tsv: return TsvOf(recording, geometry, trial, firstIndex);
        default: {
            ExportContent csv;
            csv.text = RecordingCsvText(recording, geometry, kRecordingRateHz, firstIndex, trial.csv);
            return csv;
        }
    }
}

std::filesystem::path SidecarPath(const std::filesystem::path& tsv) {
    std::filesystem::path p = tsv;
    // walk.tsv gets walk.json; a path with another extension keeps it, so walk.txt gets
    // walk.txt.json.
    if (p.extension() == ".tsv") return p.replace_extension(".json");
    return p += ".json";
}

NewFileResult WriteExport(const ExportContent& content, const std::filesystem::path& path) {
    if (!content.ok()) return {NewFileStatus::Failed, content.error};
    if (content.sidecar.empty()) return CreateNewFile(path, content.text);
    const std::filesystem::path sidecar = SidecarPath(path);
    std::error_code ec;
    // Checked before the TSV is written, so that a taken sidecar name costs nothing.
    // symlink_status does not follow links, so even a dangling link counts as taken.
    if (std::filesystem::exists(std::filesystem::symlink_status(sidecar, ec)))
        return {NewFileStatus::Exists, "the sidecar " + PathToUtf8(sidecar) + " exists already"};
    NewFileResult r = CreateNewFile(path, content.text);
    if (!r.ok()) return r;
    NewFileResult s = CreateNewFile(sidecar, content.sidecar);
    // The sidecar can still fail after the check above. Removing the TSV keeps the rule that the
    // two files exist together or not at all.
    if (!s.ok()) std::filesystem::remove(path, ec);  // the TSV this call made, never another
    return s;
}

RecordingExport ExportRecordingInto(const ExportContent& content, ExportFormat format,
                                    const std::filesystem::path& folder, const std::string& baseName) {
    RecordingExport e;
    if (folder.empty()) {
        e.result = {NewFileStatus::FolderMissing, "there is no folder to export into (no data root)"};
        return e;
    }
    if (!content.ok()) {
        e.result = {NewFileStatus::Failed, content.error};
        return e;
    }
    std::error_code ec;
    // An error is not reported here; the attempt to write into the folder decides the result.
    std::filesystem::create_directories(folder, ec);
    const std::string extension(ExportExtension(format));
    // Tries base, base-2, base-3 and so on to base-1000, and stops at the first outcome other than
    // Exists, be it success or failure. A taken sidecar also counts as Exists, so a TSV and its
    // sidecar always share a number. If all names are taken, the last path and its Exists status
    // are returned.
    for (int n = 1; n <= 1000; ++n) {
        e.path = folder / PathFromUtf8(n == 1 ? baseName + extension : baseName + "-" + std::to_string(n) + extension);
        e.result = WriteExport(content, e.path);
        if (e.result.status != NewFileStatus::Exists) return e;
    }
    return e;
}

}  // namespace footstation
