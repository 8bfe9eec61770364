#pragma once
// The catalogue in one SQLite database file, by default "catalogue.db" in the data root. WAL mode
// (readers do not wait for a writer), foreign keys on, every change in a transaction of its own and
// synced at its commit (synchronous=FULL), and every value bound to a prepared statement: no text
// from outside ever becomes SQL.
//
// At opening, `PRAGMA quick_check`: a damaged file is kept aside as catalogue.damaged-<time>.db
// (with its -wal) and a new one started; notice() says so. Before each write the file is checked
// to be the one opened: one deleted or moved meanwhile fails the write (to be retried on a new
// opening) instead of writing into a file nobody will read.
//
// Schema (user_version 2; a version 1 file gains the station column and the applied table):
//
//   subjects  id TEXT PRIMARY KEY, name TEXT, birth_year INTEGER, sex TEXT, height_cm REAL,
//             mass_kg REAL
//   trials    recording TEXT PRIMARY KEY, subject_id TEXT REFERENCES subjects(id), stance TEXT,
//             vision TEXT, surface TEXT, note TEXT, start TEXT, duration_s REAL (NULL until the
//             stop), left_kg_per_unit REAL, left_calibrated TEXT, right_kg_per_unit REAL,
//             right_calibrated TEXT, silent_spans TEXT, station TEXT; indexed by subject_id
//   applied_changes  origin TEXT, seq INTEGER, PRIMARY KEY (origin, seq): the queued changes applied

#include <filesystem>
#include <memory>
#include <string>

#include "recordings/catalogue.h"

struct sqlite3;

namespace footstation {

class SqliteCatalogue final : public CatalogueStore {
public:
    static constexpr const char* kFileName = "catalogue.db";

    // Opens (creating when missing) the database at `path`; error() says why it could not.
    explicit SqliteCatalogue(const std::filesystem::path& path);
    ~SqliteCatalogue() override;
    SqliteCatalogue(const SqliteCatalogue&) = delete;
    SqliteCatalogue& operator=(const SqliteCatalogue&) = delete;

    // The catalogue of a data root: <root>/catalogue.db.
    static std::filesystem::path PathIn(const std::filesystem::path& dataRoot) { return dataRoot / kFileName; }

    bool ok() const override { return db_ != nullptr; }
    const std::string& error() const override { return error_; }
    // What the opening found and did about it (a damaged file kept aside); "" nothing.
    const std::string& notice() const { return notice_; }
    std::string Notice() const override { return notice_; }
    // How long a write waits for another program's transaction before it fails (to be retried).
    void SetBusyTimeout(int milliseconds);

    ApplyResult Apply(const CatalogueChange& change) override;
    std::optional<Subject> FindSubject(const std::string& id) override;
    std::vector<Subject> Subjects(const std::string& search = "") override;
    std::optional<Trial> FindTrial(const std::string& recording) override;
    std::vector<Trial> Trials(const TrialFilter& filter = {}) override;
    std::string ReadError() const override { return readError_; }

private:
    bool Open(const std::string& name);
    void Close();
    std::string Exec(const char* sql);
    std::string Message(const std::string& what) const;
    std::string StillTheFileOpened() const;
    ApplyResult ApplyInTransaction(const CatalogueChange& change);
    std::vector<Trial> SelectTrials(const std::string& recording, const TrialFilter& filter);

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    std::string error_;
    std::string notice_;
    std::string readError_;
    int openCode_ = 0;
    unsigned long long device_ = 0, inode_ = 0;
};

}  // namespace footstation
