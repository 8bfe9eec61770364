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
inline const char* const kCatalogueOptionsUsage =
    "  --catalogue URL     the catalogue on a clinic's server, postgresql://USER@HOST:PORT/DB\n"
    "                      (?sslmode=require: TLS or nothing); the password from PGPASSFILE,\n"
    "                      ~/.pgpass or --catalogue-password-file, never in the URL (default: the\n"
    "                      data root's catalogue.db). Changes go through the data root's queue\n"
    "                      (catalogue-queue.db) and wait there while the server is away\n"
    "  --catalogue-password-file FILE  the server's password on its first line; the file must be\n"
    "                      readable by its owner alone (chmod 600)\n"
    "  --station-id ID     the station kept with each trial (default: the host name)\n";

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
