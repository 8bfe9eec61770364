#pragma once
// The catalogue on a clinic's PostgreSQL server (libpq), shared by its stations: one list of
// subjects, each trial with the station that recorded it.
//
// The server is named by a URL, postgresql://USER@HOST:PORT/DB (with ?sslmode=require to refuse a
// connection without TLS; the default, prefer, takes TLS whenever the server offers it). The URL
// never holds the password: libpq reads it from PGPASSFILE or ~/.pgpass, or the station passes the
// one from its password file (see station_catalogue.h). Every value is bound to a prepared
// statement. The station creates and upgrades its own tables (footstation_schema holds the
// version; a newer one is refused) and needs no right beyond them: the role owns its database, or
// has CREATE on its schema.
//
// Schema (version 1):
//
//   footstation_schema  version INTEGER
//   subjects  id TEXT PRIMARY KEY, name, birth_year, sex, height_cm, mass_kg
//   trials    recording TEXT PRIMARY KEY, subject_id REFERENCES subjects(id), station, stance,
//             vision, surface, note, start, duration_s, left_kg_per_unit, left_calibrated,
//             right_kg_per_unit, right_calibrated, silent_spans; indexed by subject_id and station
//   applied_changes  origin TEXT, seq BIGINT, applied_at: the queued changes applied, each once

#include <set>
#include <string>
#include <vector>

#include "recordings/catalogue.h"

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace footstation {

class PostgresCatalogue final : public CatalogueStore {
public:
    struct Connection {
        std::string url;                 // postgresql://USER@HOST:PORT/DB[?sslmode=…], no password
        std::string password;            // "" : libpq's own (PGPASSFILE, ~/.pgpass)
        int connectTimeoutSeconds = 3;
        std::string applicationName = "footstation";
    };

    // "" when `url` names a server as the station takes it, else why not (a password in it).
    static std::string CheckUrl(const std::string& url);

    // Connects and readies the tables; error() says why it could not.
    explicit PostgresCatalogue(Connection connection);
    ~PostgresCatalogue() override;
    PostgresCatalogue(const PostgresCatalogue&) = delete;
    PostgresCatalogue& operator=(const PostgresCatalogue&) = delete;

    // False once the connection is lost: the queue opens a new one.
    bool ok() const override;
    // Whether the connection is encrypted (TLS).
    bool UsesTls() const;
    const std::string& error() const override { return error_; }

    ApplyResult Apply(const CatalogueChange& change) override;
    std::optional<Subject> FindSubject(const std::string& id) override;
    std::vector<Subject> Subjects(const std::string& search = "") override;
    std::optional<Trial> FindTrial(const std::string& recording) override;
    std::vector<Trial> Trials(const TrialFilter& filter = {}) override;
    std::string ReadError() const override { return readError_; }

private:
    class Result;
    using Params = std::vector<std::optional<std::string>>;
    Result Run(const char* name, const char* sql, const Params& params);
    Result Simple(const char* sql);
    std::string Failure(const std::string& what, const Result& r) const;
    ApplyResult Refusal(const std::string& what, const Result& r) const;
    std::string ReadySchema();
    ApplyResult ApplyInTransaction(const CatalogueChange& change);
    std::vector<Trial> SelectTrials(const std::string& recording, const TrialFilter& filter);

    Connection connection_;
    PGconn* conn_ = nullptr;
    bool ready_ = false;
    std::set<std::string> prepared_;
    std::string error_;
    std::string readError_;
};

}  // namespace footstation
