#include "recordings/sqlite_catalogue.h"

#include <sqlite3.h>

#include <system_error>

#include "platform/folders.h"
#include "platform/regular_file.h"

namespace footstation {

// A prepared statement, finalised when it goes; values are only ever bound, never spliced in.
class SqliteCatalogue::Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    void Bind(int i, const std::string& text) {
        sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void Bind(int i, const std::optional<double>& v) {
        if (v) sqlite3_bind_double(stmt_, i, *v);
        else sqlite3_bind_null(stmt_, i);
    }
    void Bind(int i, const std::optional<int>& v) {
        if (v) sqlite3_bind_int(stmt_, i, *v);
        else sqlite3_bind_null(stmt_, i);
    }
    void BindNullIfEmpty(int i, const std::string& text) {
        if (text.empty()) sqlite3_bind_null(stmt_, i);
        else Bind(i, text);
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    std::string Text(int c) const {
        const unsigned char* t = sqlite3_column_text(stmt_, c);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, c)))
                 : std::string();
    }
    std::optional<double> Real(int c) const {
        if (sqlite3_column_type(stmt_, c) == SQLITE_NULL) return std::nullopt;
        return sqlite3_column_double(stmt_, c);
    }
    std::optional<int> Int(int c) const {
        if (sqlite3_column_type(stmt_, c) == SQLITE_NULL) return std::nullopt;
        return sqlite3_column_int(stmt_, c);
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

namespace {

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
    "CREATE INDEX IF NOT EXISTS trials_by_subject ON trials(subject_id);"
    "PRAGMA user_version = 1;";

}  // namespace

SqliteCatalogue::SqliteCatalogue(const std::filesystem::path& path) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    const std::string name = PathToUtf8(path);
    // SQLite opens its files itself: a folder, a named pipe or a link to a device in their place
    // (or in the folder's) is refused before it would block or read without end.
    if (path.has_parent_path() && std::filesystem::exists(path.parent_path(), ec) &&
        !std::filesystem::is_directory(path.parent_path(), ec)) {
        error_ = "catalogue " + name + ": its folder " + PathToUtf8(path.parent_path()) + " is not a folder";
        return;
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::filesystem::path file = PathFromUtf8(name + suffix);
        if (const std::string problem = IrregularFileProblem(file); !problem.empty()) {
            error_ = "catalogue " + name + ": " + PathToUtf8(file) + " cannot be used: " + problem;
            return;
        }
    }
    if (sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error_ = "catalogue " + name + ": " + (db_ ? sqlite3_errmsg(db_) : "cannot open");
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    sqlite3_busy_timeout(db_, 5000);  // another station program writing: wait, do not fail
    std::string e = Exec("PRAGMA journal_mode = WAL;");
    if (e.empty()) e = Exec("PRAGMA foreign_keys = ON;");
    if (e.empty()) e = Exec("PRAGMA synchronous = NORMAL;");
    if (e.empty()) e = Exec(kSchema);
    if (!e.empty()) {
        error_ = "catalogue " + name + ": " + e;
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

SqliteCatalogue::~SqliteCatalogue() { sqlite3_close(db_); }

std::string SqliteCatalogue::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return "";
    std::string e = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return e;
}

std::string SqliteCatalogue::Message(const std::string& what) const {
    return what + ": " + (db_ ? sqlite3_errmsg(db_) : error_.c_str());
}

std::string SqliteCatalogue::SaveSubject(const Subject& s) {
    if (!db_) return error_;
    if (s.id.empty()) return "a subject needs an ID";
    Statement st(db_,
                 "INSERT INTO subjects (id, name, birth_year, sex, height_cm, mass_kg) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"
                 " ON CONFLICT(id) DO UPDATE SET name = ?2, birth_year = ?3, sex = ?4, height_cm = ?5, mass_kg = ?6");
    st.Bind(1, s.id);
    st.Bind(2, s.name);
    st.Bind(3, s.birthYear);
    st.Bind(4, s.sex);
    st.Bind(5, s.heightCm);
    st.Bind(6, s.massKg);
    return st.Step() == SQLITE_DONE ? "" : Message("cannot save the subject");
}

std::optional<Subject> SqliteCatalogue::FindSubject(const std::string& id) {
    if (!db_) return std::nullopt;
    Statement st(db_, "SELECT id, name, birth_year, sex, height_cm, mass_kg FROM subjects WHERE id = ?1");
    st.Bind(1, id);
    if (st.Step() != SQLITE_ROW) return std::nullopt;
    return Subject{st.Text(0), st.Text(1), st.Int(2), st.Text(3), st.Real(4), st.Real(5)};
}

std::vector<Subject> SqliteCatalogue::Subjects(const std::string& search) {
    std::vector<Subject> out;
    if (!db_) return out;
    Statement st(db_,
                 "SELECT id, name, birth_year, sex, height_cm, mass_kg FROM subjects"
                 " WHERE ?1 = '' OR instr(lower(id), lower(?1)) > 0 OR instr(lower(name), lower(?1)) > 0 ORDER BY id");
    st.Bind(1, search);
    while (st.Step() == SQLITE_ROW) out.push_back({st.Text(0), st.Text(1), st.Int(2), st.Text(3), st.Real(4), st.Real(5)});
    return out;
}

std::string SqliteCatalogue::DeleteSubject(const std::string& id) {
    if (!db_) return error_;
    if (std::string e = Exec("BEGIN IMMEDIATE"); !e.empty()) return e;
    Statement count(db_, "SELECT count(*) FROM trials WHERE subject_id = ?1");
    count.Bind(1, id);
    const int trials = count.Step() == SQLITE_ROW ? count.Int(0).value_or(0) : -1;
    std::string error;
    if (trials < 0) {
        error = Message("cannot count the subject's trials");
    } else if (trials > 0) {
        error = "the subject has " + std::to_string(trials) + (trials == 1 ? " trial" : " trials") +
                "; delete its recordings first";
    } else {
        Statement del(db_, "DELETE FROM subjects WHERE id = ?1");
        del.Bind(1, id);
        if (del.Step() != SQLITE_DONE) error = Message("cannot delete the subject");
    }
    Exec(error.empty() ? "COMMIT" : "ROLLBACK");
    return error;
}

std::string SqliteCatalogue::BeginTrial(const Trial& t) {
    if (!db_) return error_;
    if (t.recording.empty()) return "a trial needs its recording's name";
    if (std::string e = Exec("BEGIN IMMEDIATE"); !e.empty()) return e;
    std::string error;
    if (!t.subjectId.empty()) {
        Statement subject(db_, "INSERT OR IGNORE INTO subjects (id) VALUES (?1)");
        subject.Bind(1, t.subjectId);
        if (subject.Step() != SQLITE_DONE) error = Message("cannot add the subject");
    }
    if (error.empty()) {
        Statement st(db_,
                     "INSERT INTO trials (recording, subject_id, stance, vision, surface, note, start, left_kg_per_unit,"
                     " left_calibrated, right_kg_per_unit, right_calibrated, silent_spans)"
                     " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
        st.Bind(1, t.recording);
        st.BindNullIfEmpty(2, t.subjectId);
        st.Bind(3, t.condition.stance);
        st.Bind(4, t.condition.vision);
        st.Bind(5, t.condition.surface);
        st.Bind(6, t.condition.note);
        st.Bind(7, t.start);
        const auto& l = t.calibration.left;
        const auto& r = t.calibration.right;
        st.Bind(8, l ? std::optional<double>(l->kgPerUnit) : std::nullopt);
        st.BindNullIfEmpty(9, l ? l->date : "");
        st.Bind(10, r ? std::optional<double>(r->kgPerUnit) : std::nullopt);
        st.BindNullIfEmpty(11, r ? r->date : "");
        st.Bind(12, t.silentSpans);
        if (st.Step() != SQLITE_DONE) error = Message("cannot add the trial of " + t.recording);
    }
    if (error.empty()) error = Exec("COMMIT");
    if (!error.empty()) Exec("ROLLBACK");
    return error;
}

std::string SqliteCatalogue::CompleteTrial(const std::string& recording, double durationS, const std::string& silentSpans) {
    if (!db_) return error_;
    Statement st(db_, "UPDATE trials SET duration_s = ?2, silent_spans = ?3 WHERE recording = ?1");
    st.Bind(1, recording);
    st.Bind(2, std::optional<double>(durationS));
    st.Bind(3, silentSpans);
    if (st.Step() != SQLITE_DONE) return Message("cannot complete the trial of " + recording);
    return sqlite3_changes(db_) == 1 ? "" : "there is no trial of " + recording;
}

std::string SqliteCatalogue::DeleteTrial(const std::string& recording) {
    if (!db_) return error_;
    Statement st(db_, "DELETE FROM trials WHERE recording = ?1");
    st.Bind(1, recording);
    return st.Step() == SQLITE_DONE ? "" : Message("cannot delete the trial of " + recording);
}

std::vector<Trial> SqliteCatalogue::SelectTrials(const std::string& recording, const TrialFilter& f) {
    std::vector<Trial> out;
    if (!db_) return out;
    Statement st(db_,
                 "SELECT t.recording, coalesce(t.subject_id, ''), t.stance, t.vision, t.surface, t.note, t.start,"
                 " t.duration_s, t.left_kg_per_unit, coalesce(t.left_calibrated, ''), t.right_kg_per_unit,"
                 " coalesce(t.right_calibrated, ''), t.silent_spans, coalesce(s.name, '')"
                 " FROM trials t LEFT JOIN subjects s ON s.id = t.subject_id"
                 " WHERE (?1 = '' OR t.recording = ?1) AND (?2 = '' OR t.subject_id = ?2)"
                 " AND (?3 = '' OR instr(lower(t.subject_id), lower(?3)) > 0 OR instr(lower(s.name), lower(?3)) > 0)"
                 " ORDER BY t.recording DESC");
    st.Bind(1, recording);
    st.Bind(2, f.subjectId);
    st.Bind(3, f.search);
    while (st.Step() == SQLITE_ROW) {
        Trial t;
        t.recording = st.Text(0);
        t.subjectId = st.Text(1);
        t.condition = {st.Text(2), st.Text(3), st.Text(4), st.Text(5)};
        t.start = st.Text(6);
        t.durationS = st.Real(7);
        if (const auto k = st.Real(8)) t.calibration.left = PlateCalibration{*k, st.Text(9)};
        if (const auto k = st.Real(10)) t.calibration.right = PlateCalibration{*k, st.Text(11)};
        t.silentSpans = st.Text(12);
        t.subjectName = st.Text(13);
        out.push_back(std::move(t));
    }
    return out;
}

std::optional<Trial> SqliteCatalogue::FindTrial(const std::string& recording) {
    if (recording.empty()) return std::nullopt;
    std::vector<Trial> found = SelectTrials(recording, {});
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

std::vector<Trial> SqliteCatalogue::Trials(const TrialFilter& filter) { return SelectTrials("", filter); }

}  // namespace footstation
