/*
 * Gathers what a CSV export writes about a recording's trial. RecordingTrial derives the trial's
 * name from the file name and looks it up in the configured server's catalogue or the local SQLite
 * one; built without the catalogue, it finds none. CsvTrialOf joins that row with the calibration
 * side file into comment lines and a note.
 */
#include "review/trial_csv.h"

#include <system_error>

#include "core/log.h"
#include "core/number_format.h"
#include "platform/folders.h"
#include "recordings/trial_keeper.h"
#ifdef FOOTSTATION_HAVE_CATALOGUE
#include "recordings/sqlite_catalogue.h"
#include "recordings/station_catalogue.h"
#endif

namespace footstation {

std::optional<Trial> RecordingTrial(const std::filesystem::path& path) {
    std::optional<Trial> trial;
#ifdef FOOTSTATION_HAVE_CATALOGUE
    // A data file at root/data/name.txt leads to the catalogue of root, two levels up.
    const std::filesystem::path database = SqliteCatalogue::PathIn(path.parent_path().parent_path());
    std::string name = PathToUtf8(path.filename());
    // Trials are looked up without the extension: "a.txt" becomes "a", while a bare ".txt" is kept
    // as it is.
    if (name.size() > 4 && name.ends_with(".txt")) name.resize(name.size() - 4);
    std::error_code ec;
    // A configured server settles the choice: if its store cannot be opened, the trial stays
    // absent and the local database is not tried.
    if (const CatalogueSettings& settings = StationCatalogueSettings(); !settings.url.empty()) {
        // The clinic's server: read as it stands (what waits in a station's queue is that station's).
        if (const std::unique_ptr<CatalogueStore> store = StoreOpener(settings, {})(); store && store->ok())
            trial = store->FindTrial(name);
    } else if (std::filesystem::exists(database, ec)) {  // never a new catalogue beside a stray file
        SqliteCatalogue catalogue(database);
        if (catalogue.ok()) trial = catalogue.FindTrial(name);
    }
#else
    (void)path;
#endif
    return trial;
}

CsvTrial CsvTrialOf(const std::filesystem::path& path) {
    CsvTrial csv;
    const CalibrationFileRead sideFile = ReadRecordingCalibration(path);
    csv.calibration = sideFile.calibration;
    const std::optional<Trial> trial = RecordingTrial(path);
    auto plate = [](const char* side, const std::optional<PlateCalibration>& p) {
        return std::string(side) + (p ? " " + FormatFixed(p->kgPerUnit, 6) + " kg per unit (" + p->date + ")" : " none");
    };
    if (trial) {
        std::string subject = trial->subjectId.empty() ? "-" : trial->subjectId;
        if (!trial->subjectName.empty()) subject += " (" + trial->subjectName + ")";
        const std::string condition = ConditionText(trial->condition);
        csv.comments.push_back("subject: " + subject);
        csv.comments.push_back("condition: " + (condition.empty() ? std::string("-") : condition));
        if (!trial->condition.note.empty()) csv.comments.push_back("note: " + trial->condition.note);
        csv.comments.push_back("start: " + trial->start);
    }
    // A known trial without calibration gets the "not calibrated" line, and a calibrated recording
    // gets its line even without a trial. With only one plate calibrated, the other reads "none".
    if (trial || csv.calibration.left || csv.calibration.right)
        csv.comments.push_back(csv.calibration.left || csv.calibration.right
                                   ? "calibration: " + plate("left", csv.calibration.left) + ", " +
                                         plate("right", csv.calibration.right)
                                   : std::string("calibration: not calibrated (loads in total units)"));
    // Compares nothing itself: the note comes from the side file and the trial together, and trial
    // may be absent here. A note that is not empty goes to the log as well as into the export.
    csv.calibrationNote = RecordingCalibrationNote(sideFile, trial);
    if (!csv.calibrationNote.empty()) {
        Log::Warning("calibration of " + PathToUtf8(path.filename()) + ": " + csv.calibrationNote);
        csv.comments.push_back("calibration note: " + csv.calibrationNote);
    }
    return csv;
}

}  // namespace footstation
