#pragma once
// The trial options of footctl record (--subject, --vision, --surface, --stance, --note) and the
// trial that goes with a recording: the catalogue in the data root and the calibration in effect.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "footctl/command.h"
#include "footctl/live_measurement.h"
#include "recordings/catalogue.h"
#include "recordings/trial_keeper.h"

namespace footctl {

inline const std::vector<std::string> kTrialOptions = {"subject", "vision", "surface", "stance", "note"};
// Which catalogue: --catalogue URL, --catalogue-password-file FILE, --station-id ID.
inline const std::vector<std::string> kCatalogueOptions = {"catalogue", "catalogue-password-file", "station-id"};
// Their usage lines (station/installation.h).
std::string CatalogueOptionsUsage();

// Takes the catalogue options into the station's catalogue settings; the reason when they cannot be used.
std::optional<std::string> ReadCatalogueOptions(const Options& options);

// Fills `condition`; the reason when a value is not one of those offered.
std::optional<std::string> ReadTrialCondition(const Options& options, footstation::TrialCondition& condition);

// The catalogue of the present data root (or the server the options name) behind the data root's
// queue, or none (with the reason on standard error) when it cannot be opened or this build has none.
std::unique_ptr<footstation::Catalogue> OpenCatalogue(const std::string& command);
// The same, but none (and nothing said) when the data root has no catalogue yet: none is made.
std::unique_ptr<footstation::Catalogue> OpenExistingCatalogue(const std::string& command);

// Completes the trials of the data root's catalogue (when there is one) that a crash cut off, now
// that recovery has written their data files; says on standard error how many.
void CompleteCutOffTrials(const std::string& command);

// A trial keeper on the live measurement's loop for as long as it lives.
struct TrialRecording {
    TrialRecording(LiveMeasurement& live, std::string subjectId, footstation::TrialCondition condition);
    ~TrialRecording();
    LiveMeasurement& live;
    std::unique_ptr<footstation::Catalogue> catalogue;
    footstation::TrialKeeper keeper;
};

}  // namespace footctl
