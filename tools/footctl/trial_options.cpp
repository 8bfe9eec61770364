#include "footctl/trial_options.h"

#include <cstdio>

#include "core/number_format.h"
#include "platform/folders.h"
#include "storage/storage_layout.h"
#ifdef FOOTSTATION_HAVE_CATALOGUE
#include "recordings/sqlite_catalogue.h"
#endif

namespace footctl {

std::optional<std::string> ReadTrialCondition(const Options& o, fs::TrialCondition& c) {
    c.vision = o.ValueOr("vision", "");
    c.surface = o.ValueOr("surface", "");
    c.stance = o.ValueOr("stance", "");
    c.note = o.ValueOr("note", "");
    if (!c.vision.empty() && c.vision != "open" && c.vision != "closed") return "--vision takes open or closed";
    if (!c.surface.empty() && c.surface != "firm" && c.surface != "foam") return "--surface takes firm or foam";
    if (o.Has("subject") && o.ValueOr("subject", "").empty()) return "--subject takes an ID";
    return std::nullopt;
}

std::unique_ptr<fs::Catalogue> OpenCatalogue(const std::string& command) {
#ifdef FOOTSTATION_HAVE_CATALOGUE
    const std::filesystem::path root = fs::StorageLayout::DataRoot();
    if (root.empty()) return nullptr;
    auto catalogue = std::make_unique<fs::SqliteCatalogue>(fs::SqliteCatalogue::PathIn(root));
    if (catalogue->ok()) return catalogue;
    std::fprintf(stderr, "footctl %s: %s\n", command.c_str(), catalogue->error().c_str());
#else
    std::fprintf(stderr, "footctl %s: this build has no catalogue of subjects and trials\n", command.c_str());
#endif
    return nullptr;
}

fs::CsvTrial CsvTrialOf(const std::string& dataFile) {
    fs::CsvTrial csv;
    const std::filesystem::path path = fs::PathFromUtf8(dataFile);
    csv.calibration = fs::RecordingCalibration(path);
    std::optional<fs::Trial> trial;
#ifdef FOOTSTATION_HAVE_CATALOGUE
    const std::filesystem::path database = fs::SqliteCatalogue::PathIn(path.parent_path().parent_path());
    std::string name = fs::PathToUtf8(path.filename());
    if (name.size() > 4 && name.ends_with(".txt")) name.resize(name.size() - 4);
    std::error_code ec;
    if (std::filesystem::exists(database, ec)) {  // never a new catalogue beside a stray file
        fs::SqliteCatalogue catalogue(database);
        if (catalogue.ok()) trial = catalogue.FindTrial(name);
    }
#endif
    auto plate = [](const char* side, const std::optional<fs::PlateCalibration>& p) {
        return std::string(side) + (p ? " " + fs::FormatFixed(p->kgPerUnit, 6) + " kg per unit (" + p->date + ")" : " none");
    };
    if (trial) {
        std::string subject = trial->subjectId.empty() ? "-" : trial->subjectId;
        if (!trial->subjectName.empty()) subject += " (" + trial->subjectName + ")";
        const std::string condition = fs::ConditionText(trial->condition);
        csv.comments.push_back("subject: " + subject);
        csv.comments.push_back("condition: " + (condition.empty() ? std::string("-") : condition));
        if (!trial->condition.note.empty()) csv.comments.push_back("note: " + trial->condition.note);
        csv.comments.push_back("start: " + trial->start);
    }
    if (trial || csv.calibration.left || csv.calibration.right)
        csv.comments.push_back(csv.calibration.Complete() || csv.calibration.left || csv.calibration.right
                                   ? "calibration: " + plate("left", csv.calibration.left) + ", " +
                                         plate("right", csv.calibration.right)
                                   : std::string("calibration: not calibrated (loads in total units)"));
    return csv;
}

TrialRecording::TrialRecording(LiveMeasurement& l, std::string subjectId, fs::TrialCondition condition) : live(l) {
    catalogue = OpenCatalogue("record");
    keeper.capture = &live.ui;
    keeper.catalogue = catalogue.get();
    keeper.subjectId = std::move(subjectId);
    keeper.condition = std::move(condition);
    keeper.calibration = fs::LoadCalibration(fs::StorageLayout::DataRoot());
    live.loop.Add(keeper);
}

TrialRecording::~TrialRecording() {
    if (!keeper.lastError.empty()) std::fprintf(stderr, "footctl record: trial: %s\n", keeper.lastError.c_str());
    live.loop.Remove(keeper);
}

}  // namespace footctl
