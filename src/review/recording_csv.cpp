/*
 * Builds a recording's CSV text in memory and writes it to a new file. RecordingCsvText puts out
 * comment lines, a header and one row per pair of samples, taking the centimetre values from
 * plate_geometry. ExportRecordingCsv makes the folder, builds the text once and tries numbered
 * names until one is free or creation fails for another reason. The header and the rows are
 * written by separate code, so a change to the columns has to be made in both.
 */
#include "review/recording_csv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/folders.h"
#include "storage/data_file.h"
#include "storage/storage_layout.h"

namespace footstation {

namespace {

void AppendStored(std::string& out, float value) {
    if (std::isfinite(value)) {
        AppendDataFileNumber(out, value);
    } else {
        // The data file quotes these; a CSV cell holds the bare word.
        out += std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
    }
}

void AppendDerived(std::string& out, double value) {
    char buffer[32];
    // The shortest form of a finite double takes at most 24 characters, so the buffer is always
    // large enough for it.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
}

// Writes one foot's nine cells in the order of the header's column list. Each cell ends with its
// comma, so the caller goes straight on with the next column.
void AppendFoot(std::string& out, const WeighingScaleCapture& s, const CopCm& cm) {
    for (const float v : {s.sum, s.TopLeft, s.TopRight, s.BottomLeft, s.BottomRight, s.posX, s.posY}) {
        AppendStored(out, v);
        out += ',';
    }
    AppendDerived(out, cm.x);
    out += ',';
    AppendDerived(out, cm.y);
    out += ',';
}

}  // namespace

std::string RecordingCsvText(RecordingSamples recording, const PlateGeometry& geometry, double rateHz,
                             std::size_t firstIndex, const CsvTrial& trial) {
    const std::size_t n = recording.Pairs();
    // Decides the kg columns for the header and all rows alike, and guards the use of
    // calibration.left and calibration.right below.
    const bool kg = trial.calibration.Complete();
    std::string out;
    // A row of real samples takes about 260 characters: reserving a little more avoids regrowth.
    out.reserve(400 + n * (kg ? 320 : 288));
    for (const std::string& comment : trial.comments) {
        out += "# ";
        // A line break inside a comment would start a line without "# ", which a reader would take
        // for the header or a row.
        for (const char c : comment) out += c == '\n' || c == '\r' ? ' ' : c;  // one line each
        out += '\n';
    }
    out += "index,time_s";
    for (const char* foot : {"left", "right"})
        for (const char* column : {"sum", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "posX", "posY", "copX_cm", "copY_cm"})
            out.append(",").append(foot).append("_").append(column);
    out += kg ? ",combined_copX_cm,combined_copY_cm,left_kg,right_kg\n" : ",combined_copX_cm,combined_copY_cm\n";
    char buffer[24];
    for (std::size_t i = 0; i < n; ++i) {
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, firstIndex + i);
        out.append(buffer, r.ptr);
        out += ',';
        // Time counts from the recording's start, not the span's: firstIndex 100, i 20 and a rate
        // of 50 give 2.4 s. The rate must not be 0.
        AppendDerived(out, static_cast<double>(firstIndex + i) / rateHz);
        out += ',';
        const WeighingScaleCapture& l = recording.left[i];
        const WeighingScaleCapture& rs = recording.right[i];
        const CopCm lcm = FootCopCm(l, geometry), rcm = FootCopCm(rs, geometry);
        AppendFoot(out, l, lcm);
        AppendFoot(out, rs, rcm);
        if (const std::optional<CopCm> both = CombinedCopCm(l.sum, lcm, rs.sum, rcm, geometry)) {
            AppendDerived(out, both->x);
            out += ',';
            AppendDerived(out, both->y);
        } else {
            // AppendFoot has already ended its last cell with a comma, so this one leaves both
            // combined cells empty and keeps the kg columns in place.
            out += ',';
        }
        if (kg) {
            out += ',';
            AppendDerived(out, static_cast<double>(l.sum) * trial.calibration.left->kgPerUnit);
            out += ',';
            AppendDerived(out, static_cast<double>(rs.sum) * trial.calibration.right->kgPerUnit);
        }
        out += '\n';
    }
    return out;
}

std::filesystem::path ExportFolder() {
    const std::filesystem::path root = StorageLayout::DataRoot();
    // An empty root is passed on as it is, since appending to it would give the relative path
    // "export".
    return root.empty() ? root : root / "export";
}

CsvExport ExportRecordingCsv(RecordingSamples recording, const PlateGeometry& geometry, double rateHz,
                             const std::filesystem::path& folder, const std::string& baseName,
                             std::size_t firstIndex, const CsvTrial& trial) {
    CsvExport e;
    if (folder.empty()) {
        // Never a path relative to wherever the program happens to run.
        e.result = {NewFileStatus::FolderMissing, "there is no folder to export into (no data root)"};
        return e;
    }
    std::error_code ec;
    // The error code overload keeps a file system failure from throwing; ec is not read, as a
    // folder that is still missing makes the file creation below fail.
    std::filesystem::create_directories(folder, ec);
    const std::string text = RecordingCsvText(recording, geometry, rateHz, firstIndex, trial);
    for (int n = 1; n <= 1000; ++n) {
        e.path = folder / PathFromUtf8(n == 1 ? baseName + ".csv" : baseName + "-" + std::to_string(n) + ".csv");
        e.result = CreateNewFile(e.path, text);
        // Success and every failure other than a taken name end the search. If all 1000 names are
        // taken, the result stays Exists and the path is the last one tried, ending in
        // "-1000.csv".
        if (e.result.status != NewFileStatus::Exists) return e;
    }
    return e;
}

}  // namespace footstation
