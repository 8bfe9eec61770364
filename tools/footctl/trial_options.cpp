#include "footctl/trial_options.h"

#include <cstdio>
#include <system_error>

#include "platform/folders.h"
#include "storage/storage_layout.h"
#ifdef FOOTSTATION_HAVE_CATALOGUE
#include "recordings/sqlite_catalogue.h"
#endif

namespace footctl {

std::optional<std::string> ReadTrialCondition(const Options& o, footstation::TrialCondition& c) {
    c.vision = o.ValueOr("vision", "");
    c.surface = o.ValueOr("surface", "");
    c.stance = o.ValueOr("stance", "");
    c.note = o.ValueOr("note", "");
    if (!c.vision.empty() && c.vision != "open" && c.vision != "closed") return "--vision takes open or closed";
    if (!c.surface.empty() && c.surface != "firm" && c.surface != "foam") return "--surface takes firm or foam";
    if (o.Has("subject") && o.ValueOr("subject", "").empty()) return "--subject takes an ID";
    return std::nullopt;
}

std::unique_ptr<footstation::Catalogue> OpenCatalogue(const std::string& command) {
#ifdef FOOTSTATION_HAVE_CATALOGUE
    const std::filesystem::path root = footstation::StorageLayout::DataRoot();
    if (root.empty()) return nullptr;
    auto catalogue = std::make_unique<footstation::SqliteCatalogue>(footstation::SqliteCatalogue::PathIn(root));
    if (catalogue->ok()) return catalogue;
    std::fprintf(stderr, "footctl %s: %s\n", command.c_str(), catalogue->error().c_str());
#else
    std::fprintf(stderr, "footctl %s: this build has no catalogue of subjects and trials\n", command.c_str());
#endif
    return nullptr;
}

std::unique_ptr<footstation::Catalogue> OpenExistingCatalogue(const std::string& command) {
#ifdef FOOTSTATION_HAVE_CATALOGUE
    const std::filesystem::path root = footstation::StorageLayout::DataRoot();
    std::error_code ec;
    if (root.empty() || !std::filesystem::exists(footstation::SqliteCatalogue::PathIn(root), ec)) return nullptr;
    return OpenCatalogue(command);
#else
    (void)command;
    return nullptr;
#endif
}

void CompleteCutOffTrials(const std::string& command) {
#ifdef FOOTSTATION_HAVE_CATALOGUE
    const std::filesystem::path root = footstation::StorageLayout::DataRoot();
    std::error_code ec;
    if (root.empty() || !std::filesystem::exists(footstation::SqliteCatalogue::PathIn(root), ec)) return;
    footstation::SqliteCatalogue catalogue(footstation::SqliteCatalogue::PathIn(root));
    if (!catalogue.ok()) {
        std::fprintf(stderr, "footctl %s: %s\n", command.c_str(), catalogue.error().c_str());
        return;
    }
    if (const std::size_t n = footstation::CompleteCutOffTrials(catalogue, footstation::StorageLayout::DataFolder(), footstation::StorageLayout::VideoFolder()))
        std::fprintf(stderr, "footctl %s: %zu trial(s) cut off by a crash completed from their data files (or deleted with their empty recordings)\n",
                     command.c_str(), n);
#else
    (void)command;
#endif
}

TrialRecording::TrialRecording(LiveMeasurement& l, std::string subjectId, footstation::TrialCondition condition) : live(l) {
    catalogue = OpenCatalogue("record");
    keeper.capture = &live.ui;
    keeper.session = &live.session;
    keeper.catalogue = catalogue.get();
    keeper.subjectId = std::move(subjectId);
    keeper.condition = std::move(condition);
    keeper.calibration = footstation::LoadCalibration(footstation::StorageLayout::DataRoot());
    live.loop.Add(keeper);
}

TrialRecording::~TrialRecording() {
    if (!keeper.lastError.empty()) std::fprintf(stderr, "footctl record: trial: %s\n", keeper.lastError.c_str());
    live.loop.Remove(keeper);
}

}  // namespace footctl
