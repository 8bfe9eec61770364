/*
 * Turns command-line options into a trial's conditions and the catalogue settings, opens the
 * catalogue, and ties a trial keeper to a live measurement. ReadCatalogueOptions() writes into the
 * settings object that StationCatalogueSettings() hands out, and the functions that open a
 * catalogue read it from there, so the options must be read first. Without
 * FOOTSTATION_HAVE_CATALOGUE the same functions exist but give no catalogue, and callers have to
 * cope with a null pointer.
 */
#include "footctl/trial_options.h"

#include "station/installation.h"

#include <chrono>
#include <cstdio>
#include <system_error>

#include "platform/folders.h"
#include "storage/storage_layout.h"
#ifdef FOOTSTATION_HAVE_CATALOGUE
#include "recordings/sqlite_catalogue.h"
#include "recordings/station_catalogue.h"
#endif

namespace footctl {

// The values are stored before they are checked, so after a refusal the condition still holds the
// refused text and must not be used. Empty vision or surface means not given and passes; stance
// and note are taken as typed.
std::optional<std::string> ReadTrialCondition(const Options& o, footstation::TrialCondition& c) {
    c.vision = o.ValueOr("vision", "");
    c.surface = o.ValueOr("surface", "");
    c.stance = o.ValueOr("stance", "");
    c.note = o.ValueOr("note", "");
    if (!c.vision.empty() && c.vision != "open" && c.vision != "closed") return "--vision takes open or closed";
    if (!c.surface.empty() && c.surface != "firm" && c.surface != "foam") return "--surface takes firm or foam";
    // The subject is only checked here, not stored in the condition. Leaving the option out is
    // fine; giving it with an empty value is refused.
    if (o.Has("subject") && o.ValueOr("subject", "").empty()) return "--subject takes an ID";
    return std::nullopt;
}

// Names the same options as kCatalogueOptions in the header; a new one has to go into both lists.
std::string CatalogueOptionsUsage() { return footstation::InstallationUsage({"catalogue", "catalogue-password-file", "station-id"}); }

std::optional<std::string> ReadCatalogueOptions(const Options& o) {
#ifdef FOOTSTATION_HAVE_CATALOGUE
    // A reference, so the assignments change the shared settings at once, even when a check below
    // then refuses them. An option not given resets its setting to empty.
    footstation::CatalogueSettings& s = footstation::StationCatalogueSettings();
    s.url = o.ValueOr("catalogue", "");
    s.passwordFile = footstation::PathFromUtf8(o.ValueOr("catalogue-password-file", ""));
    s.stationId = o.ValueOr("station-id", "");
    if (o.Has("station-id") && s.stationId.empty()) return "--station-id takes an ID";
    // An empty text from the check means the settings are accepted.
    if (std::string e = footstation::CheckCatalogueSettings(s); !e.empty()) return "--catalogue: " + e;
#else
    if (o.Has("catalogue")) return "this build has no catalogue of subjects and trials";
#endif
    return std::nullopt;
}

std::unique_ptr<footstation::Catalogue> OpenCatalogue(const std::string& command) {
#ifdef FOOTSTATION_HAVE_CATALOGUE
    const std::filesystem::path root = footstation::StorageLayout::DataRoot();
    if (root.empty()) return nullptr;
    std::string error;
    auto catalogue = footstation::OpenStationCatalogue(footstation::StationCatalogueSettings(), root, error);
    // A queue that cannot be emptied in the time given is only reported: the catalogue is still
    // returned, with its changes waiting.
    if (catalogue) {
        // What waits in the queue is sent first, so that what is listed next is the store's.
        if (!catalogue->Drain(std::chrono::seconds(20)))
            std::fprintf(stderr, "footctl %s: %zu catalogue change(s) wait in %s: %s\n", command.c_str(), catalogue->Waiting(),
                         footstation::PathToUtf8(footstation::QueuedCatalogue::PathIn(root)).c_str(), catalogue->Problem().c_str());
        return catalogue;
    }
    std::fprintf(stderr, "footctl %s: %s\n", command.c_str(), error.c_str());
#else
    std::fprintf(stderr, "footctl %s: this build has no catalogue of subjects and trials\n", command.c_str());
#endif
    return nullptr;
}

std::unique_ptr<footstation::Catalogue> OpenExistingCatalogue(const std::string& command) {
#ifdef FOOTSTATION_HAVE_CATALOGUE
    const std::filesystem::path root = footstation::StorageLayout::DataRoot();
    std::error_code ec;
    if (root.empty()) return nullptr;
    // A configured URL is enough by itself, as a catalogue on a server need not have a file here.
    // Otherwise either the SQLite file or the queue must exist, since a queue alone may still hold
    // changes to send. With the error_code overload, a path that cannot be examined counts as not
    // existing.
    if (footstation::StationCatalogueSettings().url.empty() && !std::filesystem::exists(footstation::SqliteCatalogue::PathIn(root), ec) &&
        !std::filesystem::exists(footstation::QueuedCatalogue::PathIn(root), ec))
        return nullptr;
    return OpenCatalogue(command);
#else
    (void)command;
    return nullptr;
#endif
}

void CompleteCutOffTrials(const std::string& command) {
#ifdef FOOTSTATION_HAVE_CATALOGUE
    const std::unique_ptr<footstation::Catalogue> catalogue = OpenExistingCatalogue(command);
    if (!catalogue) return;
    // A count of zero prints nothing.
    if (const std::size_t n = footstation::CompleteCutOffTrials(*catalogue, footstation::StorageLayout::DataFolder(), footstation::StorageLayout::VideoFolder()))
        std::fprintf(stderr, "footctl %s: %zu trial(s) cut off by a crash completed from their data files (or deleted with their empty recordings)\n",
                     command.c_str(), n);
#else
    (void)command;
#endif
}

// The keeper gets plain pointers into live and to the catalogue, which may be null, so live must
// outlive this object. The catalogue is declared before the keeper and is therefore destroyed
// after it. The keeper joins the loop last, once its fields are filled. The reference and
// unique_ptr members rule out copying, so the keeper stays at the address given to the loop.
TrialRecording::TrialRecording(LiveMeasurement& l, std::string subjectId, footstation::TrialCondition condition) : live(l) {
    catalogue = OpenCatalogue("record");
    keeper.capture = &live.ui;
    keeper.session = &live.session;
    keeper.catalogue = catalogue.get();
#ifdef FOOTSTATION_HAVE_CATALOGUE
    keeper.stationId = footstation::StationIdOf(footstation::StationCatalogueSettings());
#endif
    keeper.subjectId = std::move(subjectId);
    keeper.condition = std::move(condition);
    keeper.calibration = footstation::LoadCalibration(footstation::StorageLayout::DataRoot());
    live.loop.Add(keeper);
}

// The keeper leaves the loop before its members are destroyed. It is still alive throughout this
// body, which is why its recording can be looked up after the queue has been sent.
TrialRecording::~TrialRecording() {
    if (!keeper.lastError.empty()) std::fprintf(stderr, "footctl record: trial: %s\n", keeper.lastError.c_str());
    live.loop.Remove(keeper);
#ifdef FOOTSTATION_HAVE_CATALOGUE
    // The trial's row on its way: a few seconds for the store, then it waits in the queue for the next run.
    if (auto* queued = dynamic_cast<footstation::QueuedCatalogue*>(catalogue.get())) {
        // Refusal is asked about only after the queue has emptied; while changes wait, the message
        // about waiting is given instead. A null catalogue, or one that is not a QueuedCatalogue,
        // skips the whole block.
        if (!queued->Drain(std::chrono::seconds(5)))
            std::fprintf(stderr, "footctl record: trial: %zu catalogue change(s) wait in the data root's queue: %s\n",
                         queued->Waiting(), queued->Problem().c_str());
        else if (queued->TrialState(keeper.recording) == footstation::TrialWriteState::Refused)
            std::fprintf(stderr, "footctl record: trial: not written to the catalogue: refused: %s\n", queued->LastRefusal().c_str());
    }
#endif
}

}  // namespace footctl
