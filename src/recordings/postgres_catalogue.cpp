/*
 * Keeps subjects and trials in a PostgreSQL database over a single libpq connection. The
 * constructor checks the URL, connects and readies the tables; when a step fails the object still
 * exists, with ok() false and the reason in error_. Apply() writes one change per transaction,
 * together with a row that numbers the change, so that a repeat is recognised. Reads and writes go
 * through Run(), which prepares a statement at its first use, while the transaction commands go
 * through Simple(). A failed query in a read leaves its reason in readError_.
 */
#include "recordings/postgres_catalogue.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>

namespace footstation {

// A result, cleared when it goes.
class PostgresCatalogue::Result {
public:
    // Takes ownership of r, which may be null: libpq returns null when it has no memory for a
    // result.
    explicit Result(PGresult* r = nullptr) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    // After the swap the other object holds the old result and clears it in its own destructor, so
    // neither result leaks nor is cleared twice.
    Result& operator=(Result&& o) noexcept {
        std::swap(r_, o.r_);
        return *this;
    }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    bool Ok() const {
        // A null result counts as a fatal error, so callers need only Ok() and no separate null
        // check. Commands without rows and queries with rows have different success codes; both
        // pass.
        const ExecStatusType s = r_ ? PQresultStatus(r_) : PGRES_FATAL_ERROR;
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
    int Rows() const { return r_ ? PQntuples(r_) : 0; }
    std::string State() const {
        const char* s = r_ ? PQresultErrorField(r_, PG_DIAG_SQLSTATE) : nullptr;
        return s ? s : "";
    }
    std::string Message() const { return r_ ? PQresultErrorMessage(r_) : ""; }
    bool Null(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
    std::string Text(int row, int col) const {
        // An SQL NULL comes back as an empty string here. Where the difference matters, use
        // Null(), or Real() and Int(), which test it first.
        return std::string(PQgetvalue(r_, row, col), static_cast<std::size_t>(PQgetlength(r_, row, col)));
    }
    std::optional<double> Real(int row, int col) const {
        if (Null(row, col)) return std::nullopt;
        const std::string t = Text(row, col);
        double v = 0;
        // Results are asked for in text form, and from_chars reads them with a decimal point
        // whatever the program's locale is.
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (ec != std::errc()) return std::nullopt;
        return v;
    }
    std::optional<int> Int(int row, int col) const {
        if (Null(row, col)) return std::nullopt;
        const std::string t = Text(row, col);
        int v = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (ec != std::errc()) return std::nullopt;
        return v;
    }

private:
    PGresult* r_;
};

namespace {

// libpq's messages span lines ("…failed: FATAL:  password…\n\tIs the server running…"): one line.
std::string OneLine(std::string text) {
    // Whitespace is only remembered, then written as one space before the next visible character.
    // Leading and trailing runs therefore vanish: "a\n\tb \n" becomes "a b".
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == '\n' || c == '\t' || c == '\r' || c == ' ') {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

std::optional<std::string> Number(const std::optional<double>& v) {
    if (!v) return std::nullopt;
    char text[32];
    // Without a precision to_chars writes the shortest text that reads back as the same double,
    // 72.5 as "72.5", so a value survives the trip through a text parameter. Any double fits in
    // the 32 characters.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, *v);
    return std::string(text, end);
}

std::optional<std::string> Number(const std::optional<int>& v) {
    if (!v) return std::nullopt;
    return std::to_string(*v);
}

// For columns where absent must be NULL. An empty subject_id would break the foreign key to
// subjects, while NULL passes it.
std::optional<std::string> NullIfEmpty(const std::string& t) {
    if (t.empty()) return std::nullopt;
    return t;
}

// Taken in the schema's transaction: two stations starting at once do not both create it.
const char* const kSchemaLock = "SELECT pg_advisory_xact_lock(7406231)";
// Several statements in one string, so it must go through Simple(): a prepared statement holds
// only one. The subjects table comes before trials, which refers to it. The last statement records
// version 1, by which the next start knows that the tables exist.
const char* const kSchemaV1 =
    "CREATE TABLE subjects ("
    " id text PRIMARY KEY,"
    " name text NOT NULL DEFAULT '',"
    " birth_year integer,"
    " sex text NOT NULL DEFAULT '',"
    " height_cm double precision,"
    " mass_kg double precision);"
    "CREATE TABLE trials ("
    " recording text PRIMARY KEY,"
    " subject_id text REFERENCES subjects(id),"
    " station text NOT NULL DEFAULT '',"
    " stance text NOT NULL DEFAULT '',"
    " vision text NOT NULL DEFAULT '',"
    " surface text NOT NULL DEFAULT '',"
    " note text NOT NULL DEFAULT '',"
    " start text NOT NULL DEFAULT '',"
    " duration_s double precision,"
    " left_kg_per_unit double precision,"
    " left_calibrated text,"
    " right_kg_per_unit double precision,"
    " right_calibrated text,"
    " silent_spans text NOT NULL DEFAULT '');"
    "CREATE INDEX trials_by_subject ON trials(subject_id);"
    "CREATE INDEX trials_by_station ON trials(station);"
    "CREATE TABLE applied_changes ("
    " origin text NOT NULL,"
    " seq bigint NOT NULL,"
    " applied_at timestamptz NOT NULL DEFAULT now(),"
    " PRIMARY KEY (origin, seq));"
    "INSERT INTO footstation_schema (version) VALUES (1);";
// The highest schema version this code can work with; ReadySchema() refuses a database that
// records a higher one.
constexpr int kVersion = 1;

}  // namespace

// Returns an empty string for a usable URL, otherwise the text to show. The prefix is tested first
// because libpq also accepts "host=... dbname=..." strings, which are not wanted here.
std::string PostgresCatalogue::CheckUrl(const std::string& url) {
    if (!url.starts_with("postgresql://") && !url.starts_with("postgres://"))
        return "the catalogue takes a server's URL, postgresql://USER@HOST:PORT/DB, not \"" + url + "\"";
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &message);
    if (!options) {
        std::string e = "the catalogue's URL cannot be read: " + OneLine(message ? message : "no memory");
        // libpq allocated the message, so libpq has to free it; it is null if memory ran out.
        PQfreemem(message);
        return e;
    }
    std::string e;
    // The option array ends with a null keyword. Looking at the parsed options finds a password in
    // either place a URL can hold one: after the user name or as a password parameter. The
    // constructor's error texts quote the URL, so a password in it would be displayed.
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val)
            e = "the catalogue's URL holds a password: it goes in ~/.pgpass, PGPASSFILE or a password file of the "
                "station's, never on a command line";
    }
    PQconninfoFree(options);
    return e;
}

// Does not throw for a server that is away: each failure sets error_ and returns with ready_ still
// false.
PostgresCatalogue::PostgresCatalogue(Connection c) : connection_(std::move(c)) {
    if (std::string e = CheckUrl(connection_.url); !e.empty()) {
        error_ = e;
        return;
    }
    const std::string timeout = std::to_string(connection_.connectTimeoutSeconds);
    // Keys and values are parallel arrays, matched by position and closed by a null in both. The
    // URL goes in as dbname, and the entries after it override the same settings inside the URL.
    // The pointers refer to timeout and connection_, which outlive the call.
    std::vector<const char*> keys = {"dbname", "connect_timeout", "application_name", "client_encoding"};
    std::vector<const char*> values = {connection_.url.c_str(), timeout.c_str(), connection_.applicationName.c_str(), "UTF8"};
    // With no password given the key is left out, and libpq looks in its own places, such as the
    // password file.
    if (!connection_.password.empty()) {
        keys.push_back("password");
        values.push_back(connection_.password.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // The final 1 tells libpq to expand dbname as a connection string; with 0 the whole URL would
    // be taken for a database name.
    conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
    // A failed attempt still returns a connection object, which holds the error message and is
    // released by the destructor.
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        std::string why = conn_ ? OneLine(PQerrorMessage(conn_)) : "no memory";
        if (why.find("no password supplied") != std::string::npos)
            why += " (give it in ~/.pgpass, PGPASSFILE or the station's password file)";
        // What the operator reads first (the top bar cuts a long line): refused, away, or else.
        const auto has = [&](const char* part) { return why.find(part) != std::string::npos; };
        // The password is tested before reachability, so a text that holds both reads as a refused
        // password. A text that matches nothing, such as one about an unknown database, gives
        // "cannot be used"; libpq's own words follow in each case.
        const char* what = has("password authentication failed") || has("no password supplied") ? "refuses the password"
                           : has("Connection refused") || has("timeout expired") || has("could not translate host") ||
                                   has("unreachable") || has("No route to host")
                               ? "cannot be reached"
                               : "cannot be used";
        error_ = std::string("the catalogue server ") + what + ": " + connection_.url + ": " + why;
        return;
    }
    // The server's notices ("relation … already exists, skipping") are no news to an operator.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    // Comes after the notice processor is set, because CREATE TABLE IF NOT EXISTS sends a notice
    // when the table is already there.
    if (std::string e = ReadySchema(); !e.empty()) {
        error_ = "the catalogue server " + connection_.url + ": " + e;
        return;
    }
    ready_ = true;
}

// PQfinish accepts null, which is what conn_ can be when the URL was refused or memory ran out.
PostgresCatalogue::~PostgresCatalogue() { PQfinish(conn_); }

// PQstatus reports what libpq last learned and asks the server nothing, so a dropped connection
// shows only after a command has failed on it.
bool PostgresCatalogue::ok() const { return ready_ && conn_ && PQstatus(conn_) == CONNECTION_OK; }

bool PostgresCatalogue::UsesTls() const { return conn_ && PQsslInUse(conn_) == 1; }

// Takes no parameters and may hold several statements, which the schema text needs. Values from
// outside belong in Run(), which sends them apart from the SQL.
PostgresCatalogue::Result PostgresCatalogue::Simple(const char* sql) { return Result(PQexec(conn_, sql)); }

// The name stands for the SQL after the first call: a later call with the same name and other SQL
// would run the old statement. Each text therefore needs a name of its own.
PostgresCatalogue::Result PostgresCatalogue::Run(const char* name, const char* sql, const Params& params) {
    if (!prepared_.contains(name)) {
        Result p(PQprepare(conn_, name, sql, static_cast<int>(params.size()), nullptr));
        // The name is not recorded on failure, so the next call prepares again. The server keeps a
        // prepared statement even if the transaction around it is rolled back, so prepared_ stays
        // right after a ROLLBACK.
        if (!p.Ok()) return p;
        prepared_.insert(name);
    }
    // An unset parameter becomes a null pointer, which libpq sends as SQL NULL; an empty string
    // stays an empty string. The pointers refer to params and hold for this call only.
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    return Result(PQexecPrepared(conn_, name, static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0));
}

std::string PostgresCatalogue::Failure(const std::string& what, const Result& r) const {
    std::string why = OneLine(r.Message());
    // A null result has no message of its own, so the connection's last one is used.
    if (why.empty() && conn_) why = OneLine(PQerrorMessage(conn_));
    return what + ": " + why;
}

// Class 22 (data) and 23 (integrity) are the server's final word; the rest (a lost connection,
// a shutdown, a lock, a deadlock) may pass.
ApplyResult PostgresCatalogue::Refusal(const std::string& what, const Result& r) const {
    // For example 23503, a broken foreign key, is refused, and 40P01, a deadlock, is to be
    // retried. A null result gives an empty state and so also a retry.
    const std::string state = r.State();
    const bool final = state.starts_with("22") || state.starts_with("23");
    return {final && conn_ && PQstatus(conn_) == CONNECTION_OK ? ApplyOutcome::Refused : ApplyOutcome::Retry, Failure(what, r)};
}

// Returns an empty string once the tables are ready. Everything happens in one transaction, and
// the first text in e makes the later steps skip, so a failure leaves no half-made schema.
std::string PostgresCatalogue::ReadySchema() {
    if (Result r = Simple("BEGIN"); !r.Ok()) return Failure("cannot begin", r);
    std::string e;
    // The lock lasts until the transaction ends, so both COMMIT and ROLLBACK release it. It must
    // come before the version is read, or two stations could both read 0 and both create the
    // tables.
    if (Result r = Simple(kSchemaLock); !r.Ok()) e = Failure("cannot lock the schema", r);
    if (e.empty()) {
        if (Result r = Simple("CREATE TABLE IF NOT EXISTS footstation_schema (version integer NOT NULL)"); !r.Ok())
            e = Failure("cannot create the schema's version table (the role needs CREATE on its database's schema)", r);
    }
    int version = 0;
    if (e.empty()) {
        // On an empty table max() still yields one row, holding NULL. Int() turns that into no
        // value and version stays 0, which leads to the creation below.
        Result r = Simple("SELECT max(version) FROM footstation_schema");
        if (!r.Ok()) e = Failure("cannot read the schema's version", r);
        else if (r.Rows() == 1) version = r.Int(0, 0).value_or(0);
    }
    if (e.empty() && version > kVersion)
        e = "its tables were made by a newer station (schema " + std::to_string(version) + ", this one knows " +
            std::to_string(kVersion) + ")";
    if (e.empty() && version < 1) {
        if (Result r = Simple(kSchemaV1); !r.Ok()) e = Failure("cannot create the tables", r);
    }
    if (e.empty()) {
        if (Result r = Simple("COMMIT"); !r.Ok()) e = Failure("cannot commit the tables", r);
    } else {
        // A failed statement leaves the transaction aborted, and a COMMIT would then roll back yet
        // report success; hence the explicit branch.
        Simple("ROLLBACK");
    }
    return e;
}

// Refused means that sending the same change again will not help, Retry that it may. The checks of
// the change itself come before the connection is tested, so a change without its key is refused
// even while the server is away.
ApplyResult PostgresCatalogue::Apply(const CatalogueChange& c) {
    using Kind = CatalogueChange::Kind;
    if ((c.kind == Kind::SaveSubject || c.kind == Kind::DeleteSubject) && c.subject.id.empty())
        return {ApplyOutcome::Refused, "a subject needs an ID"};
    if (c.kind != Kind::SaveSubject && c.kind != Kind::DeleteSubject && c.trial.recording.empty())
        return {ApplyOutcome::Refused, "a trial needs its recording's name"};
    if (!ok()) return {ApplyOutcome::Retry, error_.empty() ? "the connection to the catalogue server is lost" : error_};
    if (Result r = Simple("BEGIN"); !r.Ok()) return {ApplyOutcome::Retry, Failure("the catalogue server", r)};
    ApplyResult out;
    // Set when the change was applied by an earlier transaction; then the work is skipped and the
    // default result returned.
    bool done = false;
    // A change without an origin gets no number, so a repeat of it is not recognised and runs
    // again.
    if (!c.origin.empty()) {
        // The change's number first: a second sender of the same change waits here for the first
        // to commit and then finds it applied.
        Result r = Run("note", "INSERT INTO applied_changes (origin, seq) VALUES ($1, $2) ON CONFLICT DO NOTHING RETURNING 1",
                       {c.origin, std::to_string(c.seq)});
        // RETURNING gives one row for a new number and none on a conflict. If origin A sends
        // number 7 twice, the second insert returns 0 rows and done becomes true.
        if (!r.Ok()) out = {ApplyOutcome::Retry, Failure("cannot note the change", r)};
        else done = r.Rows() == 0;
    }
    // An empty error text is the sign of success from here on, so each failure returned by
    // ApplyInTransaction() must carry a text; otherwise its transaction would be committed.
    if (!done && out.error.empty()) out = ApplyInTransaction(c);
    if (out.error.empty()) {
        Result r = Simple("COMMIT");
        // A commit whose answer is lost is found applied when the change comes again.
        if (!r.Ok()) out = {ApplyOutcome::Retry, Failure("cannot commit", r)};
    } else {
        // Takes back the change's number along with its work, so a refused or failed change is not
        // later mistaken for an applied one.
        Simple("ROLLBACK");
    }
    // Only the constructor sets ready_ to true, so after a lost connection this object stays
    // unusable and well-formed changes get Retry.
    if (out.outcome == ApplyOutcome::Retry && conn_ && PQstatus(conn_) != CONNECTION_OK) ready_ = false;
    return out;
}

// Runs inside the transaction Apply() opened and must neither commit nor roll back. After a failed
// statement the server rejects further ones in that transaction, so each case returns at once.
ApplyResult PostgresCatalogue::ApplyInTransaction(const CatalogueChange& c) {
    using Kind = CatalogueChange::Kind;
    const Subject& s = c.subject;
    const Trial& t = c.trial;
    switch (c.kind) {
        case Kind::SaveSubject: {
            // Inserts or overwrites the whole row: a birth year, height or mass left unset
            // replaces a stored one with NULL.
            Result r = Run("save_subject",
                           "INSERT INTO subjects (id, name, birth_year, sex, height_cm, mass_kg) VALUES ($1, $2, $3, $4, $5, $6)"
                           " ON CONFLICT (id) DO UPDATE SET name = $2, birth_year = $3, sex = $4, height_cm = $5, mass_kg = $6",
                           {s.id, s.name, Number(s.birthYear), s.sex, Number(s.heightCm), Number(s.massKg)});
            return r.Ok() ? ApplyResult{} : Refusal("cannot save the subject", r);
        }
        case Kind::DeleteSubject: {
            // Counting first gives the operator a readable reason. A trial added between the count
            // and the delete is still caught by the foreign key, which comes back as a refusal of
            // class 23.
            Result count = Run("count_trials", "SELECT count(*) FROM trials WHERE subject_id = $1", {s.id});
            if (!count.Ok()) return Refusal("cannot count the subject's trials", count);
            if (const int n = count.Int(0, 0).value_or(0); n > 0)
                return {ApplyOutcome::Refused,
                        "the subject has " + std::to_string(n) + (n == 1 ? " trial" : " trials") + "; delete its recordings first"};
            // Deleting a subject that is not there affects no rows and still succeeds.
            Result r = Run("delete_subject", "DELETE FROM subjects WHERE id = $1", {s.id});
            return r.Ok() ? ApplyResult{} : Refusal("cannot delete the subject", r);
        }
        case Kind::BeginTrial: {
            // The subject's row must exist before the trial refers to it. A new one holds just the
            // ID and the column defaults until a SaveSubject fills it; an existing one keeps its
            // details.
            if (!t.subjectId.empty()) {
                // Two stations adding the same subject at once: one row, the other's insert does nothing.
                Result r = Run("add_subject", "INSERT INTO subjects (id) VALUES ($1) ON CONFLICT (id) DO NOTHING", {t.subjectId});
                if (!r.Ok()) return Refusal("cannot add the subject", r);
            }
            const auto& l = t.calibration.left;
            const auto& rt = t.calibration.right;
            // There is no ON CONFLICT here: a second trial for the same recording breaks the
            // primary key and is refused. A side without calibration stores NULL in both of its
            // columns, and SelectTrials() takes a NULL factor to mean no calibration.
            Result r = Run("begin_trial",
                           "INSERT INTO trials (recording, subject_id, station, stance, vision, surface, note, start, duration_s,"
                           " left_kg_per_unit, left_calibrated, right_kg_per_unit, right_calibrated, silent_spans)"
                           " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14)",
                           {t.recording, NullIfEmpty(t.subjectId), t.station, t.condition.stance, t.condition.vision,
                            t.condition.surface, t.condition.note, t.start, Number(t.durationS),
                            l ? Number(std::optional<double>(l->kgPerUnit)) : std::nullopt, l ? NullIfEmpty(l->date) : std::nullopt,
                            rt ? Number(std::optional<double>(rt->kgPerUnit)) : std::nullopt, rt ? NullIfEmpty(rt->date) : std::nullopt,
                            t.silentSpans});
            return r.Ok() ? ApplyResult{} : Refusal("cannot add the trial of " + t.recording, r);
        }
        case Kind::CompleteTrial: {
            // RETURNING 1 yields a row for each updated trial, which lets the row count below tell
            // a completed trial from a missing one; the UPDATE itself succeeds in both cases.
            Result r = Run("complete_trial", "UPDATE trials SET duration_s = $2, silent_spans = $3 WHERE recording = $1 RETURNING 1",
                           {t.recording, Number(t.durationS), t.silentSpans});
            if (!r.Ok()) return Refusal("cannot complete the trial of " + t.recording, r);
            if (r.Rows() != 1) return {ApplyOutcome::Refused, "there is no trial of " + t.recording};
            return {};
        }
        case Kind::DeleteTrial: {
            // Succeeds also when there is no such trial. The subject's row stays, even if this was
            // its last trial.
            Result r = Run("delete_trial", "DELETE FROM trials WHERE recording = $1", {t.recording});
            return r.Ok() ? ApplyResult{} : Refusal("cannot delete the trial of " + t.recording, r);
        }
    }
    // Reached only by a kind that none of the cases names.
    return {ApplyOutcome::Refused, "an unknown change"};
}

std::optional<Subject> PostgresCatalogue::FindSubject(const std::string& id) {
    readError_ = ok() ? "" : error_;
    if (!ok()) return std::nullopt;
    Result r = Run("find_subject", "SELECT id, name, birth_year, sex, height_cm, mass_kg FROM subjects WHERE id = $1", {id});
    if (!r.Ok()) {
        readError_ = Failure("cannot read the subject", r);
        return std::nullopt;
    }
    // No such subject is not an error: readError_ stays empty, unlike after the failed query
    // above.
    if (r.Rows() == 0) return std::nullopt;
    // Columns are read by position, so this order must follow the SELECT list.
    return Subject{r.Text(0, 0), r.Text(0, 1), r.Int(0, 2), r.Text(0, 3), r.Real(0, 4), r.Real(0, 5)};
}

std::vector<Subject> PostgresCatalogue::Subjects(const std::string& search) {
    std::vector<Subject> out;
    readError_ = ok() ? "" : error_;
    if (!ok()) return out;
    // An empty search lists everyone. strpos looks for plain text, so % and _ have no special
    // meaning as they would in LIKE; "AN" finds the name "Jane" because both sides are lowered.
    Result r = Run("subjects",
                   "SELECT id, name, birth_year, sex, height_cm, mass_kg FROM subjects"
                   " WHERE $1 = '' OR strpos(lower(id), lower($1)) > 0 OR strpos(lower(name), lower($1)) > 0 ORDER BY id",
                   {search});
    if (!r.Ok()) {
        readError_ = Failure("cannot list the subjects", r);
        return out;
    }
    for (int i = 0; i < r.Rows(); ++i) out.push_back({r.Text(i, 0), r.Text(i, 1), r.Int(i, 2), r.Text(i, 3), r.Real(i, 4), r.Real(i, 5)});
    return out;
}

// Serves both FindTrial() and Trials(). Each of the three conditions is switched off by an empty
// parameter, so one prepared statement covers every combination.
std::vector<Trial> PostgresCatalogue::SelectTrials(const std::string& recording, const TrialFilter& f) {
    std::vector<Trial> out;
    readError_ = ok() ? "" : error_;
    if (!ok()) return out;
    // The LEFT JOIN keeps trials without a subject, with an empty name. A non-empty search drops
    // them, since both comparisons are then NULL and not true.
    Result r = Run("trials",
                   "SELECT t.recording, coalesce(t.subject_id, ''), t.stance, t.vision, t.surface, t.note, t.start,"
                   " t.duration_s, t.left_kg_per_unit, coalesce(t.left_calibrated, ''), t.right_kg_per_unit,"
                   " coalesce(t.right_calibrated, ''), t.silent_spans, coalesce(s.name, ''), t.station"
                   " FROM trials t LEFT JOIN subjects s ON s.id = t.subject_id"
                   " WHERE ($1 = '' OR t.recording = $1) AND ($2 = '' OR t.subject_id = $2)"
                   " AND ($3 = '' OR strpos(lower(t.subject_id), lower($3)) > 0 OR strpos(lower(s.name), lower($3)) > 0)"
                   " ORDER BY t.recording DESC",
                   {recording, f.subjectId, f.search});
    if (!r.Ok()) {
        readError_ = Failure("cannot list the trials", r);
        return out;
    }
    for (int i = 0; i < r.Rows(); ++i) {
        Trial t;
        t.recording = r.Text(i, 0);
        t.subjectId = r.Text(i, 1);
        // Columns 2 to 5 of the SELECT: stance, vision, surface and note. A column added in the
        // middle shifts every index after it.
        t.condition = {r.Text(i, 2), r.Text(i, 3), r.Text(i, 4), r.Text(i, 5)};
        t.start = r.Text(i, 6);
        t.durationS = r.Real(i, 7);
        // The factor alone decides whether a side is calibrated; its date may be empty, as
        // coalesce turns a NULL date into an empty text.
        if (const auto k = r.Real(i, 8)) t.calibration.left = PlateCalibration{*k, r.Text(i, 9)};
        if (const auto k = r.Real(i, 10)) t.calibration.right = PlateCalibration{*k, r.Text(i, 11)};
        t.silentSpans = r.Text(i, 12);
        t.subjectName = r.Text(i, 13);
        t.station = r.Text(i, 14);
        out.push_back(std::move(t));
    }
    return out;
}

std::optional<Trial> PostgresCatalogue::FindTrial(const std::string& recording) {
    // An empty name would switch off the recording condition in SelectTrials(), and the first of
    // all trials would be returned as if found.
    if (recording.empty()) return std::nullopt;
    std::vector<Trial> found = SelectTrials(recording, {});
    if (found.empty()) return std::nullopt;
    // The recording is the primary key, so there is at most one match.
    return std::move(found.front());
}

// The empty recording leaves that condition off, so only the filter narrows the list.
std::vector<Trial> PostgresCatalogue::Trials(const TrialFilter& filter) { return SelectTrials("", filter); }

}  // namespace footstation
