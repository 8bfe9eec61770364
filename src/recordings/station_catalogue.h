#pragma once
// Which catalogue a station writes to, and the station's name in it. Installation settings: the
// SQLite file in the data root by default, or a clinic's PostgreSQL server shared by its stations.
// Either way the station writes through the queue in its data root (queued_catalogue.h).

#include <filesystem>
#include <memory>
#include <string>

#include "recordings/queued_catalogue.h"

namespace footstation {

struct CatalogueSettings {
    // "" : <data root>/catalogue.db; else postgresql://USER@HOST:PORT/DB[?sslmode=require]
    // (no password in it: see passwordFile).
    std::string url;
    // A file that holds the server's password on its first line, readable by its owner alone
    // (mode 0600); "" : libpq's own PGPASSFILE or ~/.pgpass.
    std::filesystem::path passwordFile;
    // The station's ID, kept with every trial it records ("" : the host name).
    std::string stationId;
    // How often waiting changes are sent again, and how long reads wait before asking a failed store again.
    double retrySeconds = 2.0;
    double readRetrySeconds = 10.0;
};

// The host name, or "station" where there is none.
std::string HostStationId();
// The settings' station ID, or the host name.
std::string StationIdOf(const CatalogueSettings& settings);

// "" when the settings can be used, else why not (a password in the URL, a password file that
// others can read or that is not a regular file).
std::string CheckCatalogueSettings(const CatalogueSettings& settings);

// Opens the settings' store for the data root: the SQLite file, or a connection to the server.
QueuedCatalogue::Opener StoreOpener(const CatalogueSettings& settings, const std::filesystem::path& dataRoot);

// The station's catalogue: the settings' store behind the data root's queue. None (and `error`
// says why) when the settings cannot be used or the build has no catalogue.
std::unique_ptr<QueuedCatalogue> OpenStationCatalogue(const CatalogueSettings& settings, const std::filesystem::path& dataRoot,
                                                      std::string& error);

// The settings the station's own catalogue is opened with (the command line sets them).
CatalogueSettings& StationCatalogueSettings();

}  // namespace footstation
