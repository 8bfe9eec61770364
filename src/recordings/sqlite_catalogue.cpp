/*
 * Keeps subjects and trials in one SQLite file and applies changes to it, each in a transaction of
 * its own. The constructor opens and checks the file; a damaged one is moved aside and an empty
 * one started. Apply guards, numbers and commits a change, while ApplyInTransaction runs the SQL
 * for it. Reads report trouble through `readError_`, so an empty answer alone does not mean that
 * nothing is stored. Once the connection is closed, later calls return the kept error; it takes a
 * new object to open the file again.
 */
#include "recordings/sqlite_catalogue.h"

#include <sqlite3.h>

#include "recordings/sqlite_statement.h"

#include <system_error>

#include "core/log.h"
#include "core/wall_clock.h"
#include "platform/folders.h"
#include "platform/regular_file.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace footstation {

namespace {

// Version 1 had no station and no applied table; both are added by the upgrade.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS subjects ("
    " id TEXT PRIMARY KEY NOT NULL,"
    " name TEXT NOT NULL DEFAULT '',"
    " birth_year INTEGER,"
    " sex TEXT NOT NULL DEFAULT '',"
    " height_cm REAL,"
    " mass_kg REAL);"
    "CREATE TABLE IF NOT EXISTS trials ("
    " recording TEXT PRIMARY KEY NOT NULL,"
    " subject_id TEXT REFERENCES subjects(id),"
    " stance TEXT NOT NULL DEFAULT '',"
    " vision TEXT NOT NULL DEFAULT '',"
    " surface TEXT NOT NULL DEFAULT '',"
    " note TEXT NOT NULL DEFAULT '',"
    " start TEXT NOT NULL DEFAULT '',"
    " duration_s REAL,"
    " left_kg_per_unit REAL,"
    " left_calibrated TEXT,"
    " right_kg_per_unit REAL,"
    " right_calibrated TEXT,"
    " silent_spans TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX IF NOT EXISTS trials_by_subject ON trials(subject_id);";
// A new file runs kSchema and then this script too, so a column added here must stay out of
// kSchema: ALTER TABLE fails on a column that exists already. The version number is set in the
// same transaction as the tables it describes.
const char* const kUpgradeTo2 =
    "ALTER TABLE trials ADD COLUMN station TEXT NOT NULL DEFAULT '';"
    "CREATE TABLE IF NOT EXISTS applied_changes (origin TEXT NOT NULL, seq INTEGER NOT NULL,"
    " PRIMARY KEY (origin, seq)) WITHOUT ROWID;"
    "PRAGMA user_version = 2;";
constexpr int kVersion = 2;

// The low byte of an extended result code is its primary code: SQLITE_CORRUPT_INDEX is 779, and
// 779 & 0xff is 11, SQLITE_CORRUPT.
bool DamagedCode(int code) { return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB; }

}  // namespace

// Does not report failure by itself: when the file cannot be opened, `db_` stays null and the
// first Apply or read returns `error_`.
SqliteCatalogue::SqliteCatalogue(const std::filesystem::path& path) : path_(path) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    const std::string name = PathToUtf8(path);
    bool damaged = false;
    std::string why = Open(name) ? "" : error_;
    if (db_) {
        // The whole check, not the quick one: a flipped bit in an index moves a trial to another
        // subject, which only the full check sees; a catalogue of thousands of trials takes milliseconds.
        SqliteStatement check(db_, "PRAGMA integrity_check(20)");
        std::string found;
        int rc = SQLITE_ERROR;
        while ((rc = check.Step()) == SQLITE_ROW) found += (found.empty() ? "" : "; ") + check.Text(0);
        if (rc != SQLITE_DONE) found = sqlite3_errmsg(db_);
        // A sound file gives the single row "ok"; otherwise there are up to 20 rows of findings,
        // joined here for the notice.
        if (found != "ok") {
            damaged = true;
            why = found;
        }
    } else {
        // Open has closed the connection by now, so the code it kept decides. A file made by a
        // newer station is not damage and stays at its place.
        damaged = DamagedCode(openCode_);
    }
    // The connection must be closed before the rename: Windows does not rename a file held open
    // this way, and elsewhere the handle would follow the file to its new name.
    if (damaged) {
        Close();
        std::filesystem::path aside = path;
        std::string stamp = IsoDateTime(SystemWallClock().Now());
        // Windows allows no ":" in a file name.
        for (char& ch : stamp)
            if (ch == ':') ch = '-';
        aside.replace_filename("catalogue.damaged-" + stamp + ".db");
        std::filesystem::rename(path, aside, ec);
        // The side files belong to the old database: the -wal file may hold commits not yet in the
        // main file, and left behind it would lie beside the new database under its name. They are
        // often absent, so a failed rename is passed over.
        for (const char* tail : {"-wal", "-shm"}) {
            std::filesystem::path from = path, to = aside;
            from += tail;
            to += tail;
            std::filesystem::rename(from, to, ec);
        }
        if (why.size() > 300) why = why.substr(0, 300) + "…";
        notice_ = "the catalogue " + name + " is damaged (" + why + "): kept aside as " + PathToUtf8(aside) +
                  "; a new catalogue was started";
        Log::Error(notice_);
        why = Open(name) ? "" : error_;
    }
    if (!db_) return;
#ifndef _WIN32
    // Remembers which file was opened, for StillTheFileOpened to compare before each change.
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) {
        device_ = static_cast<unsigned long long>(st.st_dev);
        inode_ = static_cast<unsigned long long>(st.st_ino);
    }
#endif
}

SqliteCatalogue::~SqliteCatalogue() { Close(); }

// Closing twice is harmless, since sqlite3_close takes null. It refuses while a statement is still
// open, so statements in the constructor and in Open must stay in inner blocks that end before
// this is called.
void SqliteCatalogue::Close() {
    sqlite3_close(db_);
    db_ = nullptr;
}

// Runs its steps in order and stops at the first that fails; each failure leaves `db_` null and
// `error_` set. The constructor may call it a second time, after moving a damaged file, so both
// error fields are reset first.
bool SqliteCatalogue::Open(const std::string& name) {
    error_.clear();
    openCode_ = SQLITE_OK;
    // `openCode_` stays SQLITE_OK here, so the constructor does not take this problem for damage
    // and leaves the file where it is.
    if (const std::string problem = SqliteFilesProblem(PathFromUtf8(name)); !problem.empty()) {
        error_ = "catalogue " + name + ": " + problem;
        return false;
    }
    const int rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        openCode_ = rc;
        // SQLite usually hands back a handle even when opening fails; it holds the message and
        // still has to be closed.
        error_ = "catalogue " + name + ": " + (db_ ? sqlite3_errmsg(db_) : "cannot open");
        Close();
        return false;
    }
    // From here on error codes carry extra bits above the low byte, so they must be masked before
    // they are compared with a primary code.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);  // another program writing: wait a while (off the frame loop), then retry later
    // sqlite3_open_v2 does not read the file yet; this first statement is where a file that is no
    // database shows up.
    std::string e = Exec("PRAGMA journal_mode = WAL;");
    // SQLite keeps this setting per connection and ignores it inside a transaction, so it has to
    // come before the BEGIN of the upgrade.
    if (e.empty()) e = Exec("PRAGMA foreign_keys = ON;");
    if (e.empty()) e = Exec("PRAGMA synchronous = FULL;");  // a commit is on the disk when it returns
    int version = -1;
    if (e.empty()) {
        SqliteStatement v(db_, "PRAGMA user_version");
        if (v.Step() == SQLITE_ROW) version = v.Int(0).value_or(0);
        else e = sqlite3_errmsg(db_);
    }
    // Checked before anything is written to the tables, so a newer schema is left as it is.
    if (e.empty() && version > kVersion)
        e = "made by a newer station (schema " + std::to_string(version) + ", this one knows " + std::to_string(kVersion) + ")";
    // A new file reports version 0. Tables and version number change in one transaction, so an
    // upgrade that breaks off leaves the old version and the next opening starts it again.
    if (e.empty() && version < kVersion) {
        e = Exec("BEGIN IMMEDIATE;");
        if (e.empty()) e = Exec(kSchema);
        if (e.empty()) e = Exec(kUpgradeTo2);
        if (e.empty()) e = Exec("COMMIT;");
        if (!e.empty()) Exec("ROLLBACK;");
    }
    if (!e.empty()) {
        // Has to be read before Close, which gives up the connection that holds it.
        openCode_ = sqlite3_extended_errcode(db_);
        error_ = "catalogue " + name + ": " + e;
        Close();
        return false;
    }
    return true;
}

// Replaces the 5000 ms that Open sets; without a connection it does nothing.
void SqliteCatalogue::SetBusyTimeout(int milliseconds) {
    if (db_) sqlite3_busy_timeout(db_, milliseconds);
}

// Runs all statements in `sql` up to the first that fails and returns "" on success. The message
// is SQLite's own allocation, hence sqlite3_free, which also accepts null.
std::string SqliteCatalogue::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return "";
    std::string e = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return e;
}

// SQLite keeps only the error of the latest call on the connection, so call this before any other
// statement or a ROLLBACK.
std::string SqliteCatalogue::Message(const std::string& what) const {
    return what + ": " + (db_ ? sqlite3_errmsg(db_) : error_.c_str());
}

// Outside Windows a file can be deleted or replaced while it is open, and commits would go on
// succeeding into a file that no path leads to. Device and inode together identify the file. On
// Windows this returns "" without a check.
std::string SqliteCatalogue::StillTheFileOpened() const {
#ifndef _WIN32
    struct stat st {};
    const std::string name = PathToUtf8(path_);
    if (::stat(name.c_str(), &st) != 0) return "the catalogue file " + name + " is gone (deleted or moved)";
    if (static_cast<unsigned long long>(st.st_dev) != device_ || static_cast<unsigned long long>(st.st_ino) != inode_)
        return "the catalogue file " + name + " was replaced by another file";
#endif
    return "";
}

// An empty `error` in the result stands for success throughout. Refused means that sending the
// same change again cannot help; Retry means that it may.
ApplyResult SqliteCatalogue::Apply(const CatalogueChange& c) {
    using Kind = CatalogueChange::Kind;
    // These checks come before the one for a connection, so a change without its key is refused
    // even while the store is closed instead of being retried forever.
    if ((c.kind == Kind::SaveSubject || c.kind == Kind::DeleteSubject) && c.subject.id.empty())
        return {ApplyOutcome::Refused, "a subject needs an ID"};
    if (c.kind != Kind::SaveSubject && c.kind != Kind::DeleteSubject && c.trial.recording.empty())
        return {ApplyOutcome::Refused, "a trial needs its recording's name"};
    if (!db_) return {ApplyOutcome::Retry, error_};
    if (std::string e = StillTheFileOpened(); !e.empty()) {
        Close();  // this opening is done with: a new one finds the file at its place
        error_ = e;
        return {ApplyOutcome::Retry, e};
    }
    // IMMEDIATE takes the write lock at once, so another writer is met here, after the busy
    // timeout, and not halfway through the change.
    if (std::string e = Exec("BEGIN IMMEDIATE"); !e.empty()) return {ApplyOutcome::Retry, "the catalogue is busy: " + e};
    ApplyResult r;
    bool done = false;
    // Say change 7 of an origin was committed but its sender never learned of it. Sent again, it
    // finds its row here, `done` skips both the change and the note, and the caller gets a plain
    // success. A change without an origin is not tracked and runs each time.
    if (!c.origin.empty()) {
        SqliteStatement seen(db_, "SELECT 1 FROM applied_changes WHERE origin = ?1 AND seq = ?2");
        seen.Bind(1, c.origin);
        seen.Bind(2, c.seq);
        const int rc = seen.Step();
        if (rc == SQLITE_ROW) done = true;
        else if (rc != SQLITE_DONE) r = {ApplyOutcome::Retry, Message("cannot read the applied changes")};
    }
    if (!done && r.error.empty()) r = ApplyInTransaction(c);
    if (!done && r.error.empty() && !c.origin.empty()) {
        // Noted in the same transaction as the change, so neither can be stored without the other.
        // A refused change is rolled back and leaves no note.
        SqliteStatement note(db_, "INSERT INTO applied_changes (origin, seq) VALUES (?1, ?2)");
        note.Bind(1, c.origin);
        note.Bind(2, c.seq);
        if (note.Step() != SQLITE_DONE) r = {ApplyOutcome::Retry, Message("cannot note the change applied")};
    }
    if (r.error.empty()) {
        if (std::string e = Exec("COMMIT"); !e.empty()) r = {ApplyOutcome::Retry, "cannot commit: " + e};
    }
    // Also needed after a failed COMMIT, which can leave the transaction open and make the next
    // BEGIN fail. The message is already in `r`, so the rollback cannot overwrite it.
    if (!r.error.empty()) Exec("ROLLBACK");
    return r;
}

// Needs the transaction that Apply opened and never ends it. A case may return after a part of its
// writes, because Apply rolls back on any error.
ApplyResult SqliteCatalogue::ApplyInTransaction(const CatalogueChange& c) {
    using Kind = CatalogueChange::Kind;
    // A constraint is the store's final word; anything else (busy, input/output) may pass.
    auto failed = [&](const std::string& what) {
        // A duplicate key arrives as SQLITE_CONSTRAINT_PRIMARYKEY, 1555; 1555 & 0xff is 19,
        // SQLITE_CONSTRAINT, so it is refused.
        const int code = sqlite3_errcode(db_) & 0xff;
        return ApplyResult{code == SQLITE_CONSTRAINT || code == SQLITE_MISMATCH ? ApplyOutcome::Refused : ApplyOutcome::Retry,
                           Message(what)};
    };
    const Subject& s = c.subject;
    const Trial& t = c.trial;
    switch (c.kind) {
        case Kind::SaveSubject: {
            // Overwrites every column but the ID, so the change must carry the whole subject and
            // not just the edited fields. It also fills in a row that BeginTrial added with an ID
            // alone.
            SqliteStatement st(db_,
                         "INSERT INTO subjects (id, name, birth_year, sex, height_cm, mass_kg) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"
                         " ON CONFLICT(id) DO UPDATE SET name = ?2, birth_year = ?3, sex = ?4, height_cm = ?5, mass_kg = ?6");
            st.Bind(1, s.id);
            st.Bind(2, s.name);
            st.Bind(3, s.birthYear);
            st.Bind(4, s.sex);
            st.Bind(5, s.heightCm);
            st.Bind(6, s.massKg);
            return st.Step() == SQLITE_DONE ? ApplyResult{} : failed("cannot save the subject");
        }
        case Kind::DeleteSubject: {
            // Counting first lets the refusal say how many trials stand in the way. Deleting a
            // subject that does not exist succeeds.
            SqliteStatement count(db_, "SELECT count(*) FROM trials WHERE subject_id = ?1");
            count.Bind(1, s.id);
            if (count.Step() != SQLITE_ROW) return failed("cannot count the subject's trials");
            if (const int trials = count.Int(0).value_or(0); trials > 0)
                return {ApplyOutcome::Refused, "the subject has " + std::to_string(trials) + (trials == 1 ? " trial" : " trials") +
                                                   "; delete its recordings first"};
            SqliteStatement del(db_, "DELETE FROM subjects WHERE id = ?1");
            del.Bind(1, s.id);
            return del.Step() == SQLITE_DONE ? ApplyResult{} : failed("cannot delete the subject");
        }
        case Kind::BeginTrial: {
            // With foreign keys on, a trial must point to an existing subject. An unknown ID gets
            // a bare row; OR IGNORE leaves a known subject's data untouched. If the trial is then
            // refused, the rollback takes the bare row back as well.
            if (!t.subjectId.empty()) {
                SqliteStatement subject(db_, "INSERT OR IGNORE INTO subjects (id) VALUES (?1)");
                subject.Bind(1, t.subjectId);
                if (subject.Step() != SQLITE_DONE) return failed("cannot add the subject");
            }
            // A plain INSERT on purpose of the key: a recording that already has a trial violates
            // the primary key and is refused, and the first trial stays unchanged.
            SqliteStatement st(db_,
                         "INSERT INTO trials (recording, subject_id, stance, vision, surface, note, start, left_kg_per_unit,"
                         " left_calibrated, right_kg_per_unit, right_calibrated, silent_spans, station, duration_s)"
                         " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
            st.Bind(1, t.recording);
            // NULL means no subject and passes the foreign key; an empty string would need a
            // subject whose ID is empty.
            st.BindNullIfEmpty(2, t.subjectId);
            st.Bind(3, t.condition.stance);
            st.Bind(4, t.condition.vision);
            st.Bind(5, t.condition.surface);
            st.Bind(6, t.condition.note);
            st.Bind(7, t.start);
            const auto& l = t.calibration.left;
            const auto& r = t.calibration.right;
            // A plate without calibration stores no factor, and SelectTrials reads a NULL factor
            // as no calibration.
            st.Bind(8, l ? std::optional<double>(l->kgPerUnit) : std::nullopt);
            st.BindNullIfEmpty(9, l ? l->date : "");
            st.Bind(10, r ? std::optional<double>(r->kgPerUnit) : std::nullopt);
            st.BindNullIfEmpty(11, r ? r->date : "");
            st.Bind(12, t.silentSpans);
            st.Bind(13, t.station);
            st.Bind(14, t.durationS);
            return st.Step() == SQLITE_DONE ? ApplyResult{} : failed("cannot add the trial of " + t.recording);
        }
        case Kind::CompleteTrial: {
            SqliteStatement st(db_, "UPDATE trials SET duration_s = ?2, silent_spans = ?3 WHERE recording = ?1");
            st.Bind(1, t.recording);
            st.Bind(2, t.durationS);
            st.Bind(3, t.silentSpans);
            if (st.Step() != SQLITE_DONE) return failed("cannot complete the trial of " + t.recording);
            // An UPDATE that matches no row still ends with SQLITE_DONE, so the row count is what
            // shows a missing trial. The recording is the primary key, so it is 0 or 1.
            if (sqlite3_changes(db_) != 1) return {ApplyOutcome::Refused, "there is no trial of " + t.recording};
            return {};
        }
        case Kind::DeleteTrial: {
            // Unlike completing, deleting a trial that is not there succeeds.
            SqliteStatement st(db_, "DELETE FROM trials WHERE recording = ?1");
            st.Bind(1, t.recording);
            return st.Step() == SQLITE_DONE ? ApplyResult{} : failed("cannot delete the trial of " + t.recording);
        }
    }
    return {ApplyOutcome::Refused, "an unknown change"};
}

// No subject and an empty `readError_` means that the ID is unknown; with `readError_` set, the
// store could not answer.
std::optional<Subject> SqliteCatalogue::FindSubject(const std::string& id) {
    readError_ = db_ ? "" : error_;
    if (!db_) return std::nullopt;
    SqliteStatement st(db_, "SELECT id, name, birth_year, sex, height_cm, mass_kg FROM subjects WHERE id = ?1");
    st.Bind(1, id);
    const int rc = st.Step();
    if (rc == SQLITE_ROW) return Subject{st.Text(0), st.Text(1), st.Int(2), st.Text(3), st.Real(4), st.Real(5)};
    if (rc != SQLITE_DONE) readError_ = Message("cannot read the subject");
    return std::nullopt;
}

std::vector<Subject> SqliteCatalogue::Subjects(const std::string& search) {
    std::vector<Subject> out;
    readError_ = db_ ? "" : error_;
    if (!db_) return out;
    // An empty search lists everyone. instr looks for plain text, so "%" and "_" in a search are
    // ordinary characters, and SQLite's built-in lower() folds ASCII letters only.
    SqliteStatement st(db_,
                 "SELECT id, name, birth_year, sex, height_cm, mass_kg FROM subjects"
                 " WHERE ?1 = '' OR instr(lower(id), lower(?1)) > 0 OR instr(lower(name), lower(?1)) > 0 ORDER BY id");
    st.Bind(1, search);
    int rc = SQLITE_ERROR;
    while ((rc = st.Step()) == SQLITE_ROW) out.push_back({st.Text(0), st.Text(1), st.Int(2), st.Text(3), st.Real(4), st.Real(5)});
    if (rc != SQLITE_DONE) {
        readError_ = Message("cannot list the subjects");
        out.clear();
    }
    return out;
}

// Serves both FindTrial and Trials: each condition is switched off by an empty parameter, and
// those given must all hold. The LEFT JOIN keeps trials without a subject, but a search leaves
// them out, because their ID and name are NULL and match nothing. Descending names put the newest
// first where names begin with the date and time.
std::vector<Trial> SqliteCatalogue::SelectTrials(const std::string& recording, const TrialFilter& f) {
    std::vector<Trial> out;
    readError_ = db_ ? "" : error_;
    if (!db_) return out;
    SqliteStatement st(db_,
                 "SELECT t.recording, coalesce(t.subject_id, ''), t.stance, t.vision, t.surface, t.note, t.start,"
                 " t.duration_s, t.left_kg_per_unit, coalesce(t.left_calibrated, ''), t.right_kg_per_unit,"
                 " coalesce(t.right_calibrated, ''), t.silent_spans, coalesce(s.name, ''), t.station"
                 " FROM trials t LEFT JOIN subjects s ON s.id = t.subject_id"
                 " WHERE (?1 = '' OR t.recording = ?1) AND (?2 = '' OR t.subject_id = ?2)"
                 " AND (?3 = '' OR instr(lower(t.subject_id), lower(?3)) > 0 OR instr(lower(s.name), lower(?3)) > 0)"
                 " ORDER BY t.recording DESC");
    st.Bind(1, recording);
    st.Bind(2, f.subjectId);
    st.Bind(3, f.search);
    int rc = SQLITE_ERROR;
    while ((rc = st.Step()) == SQLITE_ROW) {
        Trial t;
        t.recording = st.Text(0);
        t.subjectId = st.Text(1);
        t.condition = {st.Text(2), st.Text(3), st.Text(4), st.Text(5)};
        t.start = st.Text(6);
        t.durationS = st.Real(7);
        // The factor decides whether a plate counts as calibrated; a date without one is dropped.
        if (const auto k = st.Real(8)) t.calibration.left = PlateCalibration{*k, st.Text(9)};
        if (const auto k = st.Real(10)) t.calibration.right = PlateCalibration{*k, st.Text(11)};
        t.silentSpans = st.Text(12);
        t.subjectName = st.Text(13);
        t.station = st.Text(14);
        out.push_back(std::move(t));
    }
    if (rc != SQLITE_DONE) {
        // A damaged page ends the scan early: that is an error, not a shorter list.
        readError_ = Message("cannot list the trials");
        out.clear();
    }
    return out;
}

std::optional<Trial> SqliteCatalogue::FindTrial(const std::string& recording) {
    // SelectTrials takes an empty name as no condition, so without this the first of all trials
    // would be returned.
    if (recording.empty()) return std::nullopt;
    std::vector<Trial> found = SelectTrials(recording, {});
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

std::vector<Trial> SqliteCatalogue::Trials(const TrialFilter& filter) { return SelectTrials("", filter); }

}  // namespace footstation
