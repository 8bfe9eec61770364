#pragma once
// The catalogue in one SQLite database file, by default "catalogue.db" in the data root. WAL mode
// (readers do not wait for a writer), foreign keys on, every change in a transaction of its own,
// and every value bound to a prepared statement: no text from outside ever becomes SQL.
//
// Schema (user_version 1):
//
//   subjects  id TEXT PRIMARY KEY, name TEXT, birth_year INTEGER, sex TEXT, height_cm REAL,
//             mass_kg REAL
//   trials    recording TEXT PRIMARY KEY, subject_id TEXT REFERENCES subjects(id), stance TEXT,
//             vision TEXT, surface TEXT, note TEXT, start TEXT, duration_s REAL (NULL until the
//             stop), left_kg_per_unit REAL, left_calibrated TEXT, right_kg_per_unit REAL,
//             right_calibrated TEXT, silent_spans TEXT; indexed by subject_id

#include <filesystem>
#include <memory>
#include <string>

#include "recordings/catalogue.h"

struct sqlite3;

namespace footstation {

class SqliteCatalogue final : public Catalogue {
public:
    static constexpr const char* kFileName = "catalogue.db";

    // Opens (creating when missing) the database at `path`; error() says why it could not.
    explicit SqliteCatalogue(const std::filesystem::path& path);
    ~SqliteCatalogue() override;
    SqliteCatalogue(const SqliteCatalogue&) = delete;
    SqliteCatalogue& operator=(const SqliteCatalogue&) = delete;

    // The catalogue of a data root: <root>/catalogue.db.
    static std::filesystem::path PathIn(const std::filesystem::path& dataRoot) { return dataRoot / kFileName; }

    bool ok() const { return db_ != nullptr; }
    const std::string& error() const { return error_; }

    std::string SaveSubject(const Subject& subject) override;
    std::optional<Subject> FindSubject(const std::string& id) override;
    std::vector<Subject> Subjects(const std::string& search = "") override;
    std::string DeleteSubject(const std::string& id) override;
    std::string BeginTrial(const Trial& trial) override;
    std::string CompleteTrial(const std::string& recording, double durationS, const std::string& silentSpans = "") override;
    std::optional<Trial> FindTrial(const std::string& recording) override;
    std::string DeleteTrial(const std::string& recording) override;
    std::vector<Trial> Trials(const TrialFilter& filter = {}) override;

private:
    class Statement;
    std::string Exec(const char* sql);
    std::string Message(const std::string& what) const;
    std::vector<Trial> SelectTrials(const std::string& recording, const TrialFilter& filter);

    sqlite3* db_ = nullptr;
    std::string error_;
};

}  // namespace footstation
