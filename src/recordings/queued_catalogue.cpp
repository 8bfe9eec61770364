/*
 * Puts a durable queue in front of a catalogue store, so that changes can be recorded while the
 * store is away. A call that changes something only appends to pending_ and wakes the one worker
 * thread, which writes new entries to a SQLite file and then applies them to the store, oldest
 * first. Reads use a second store on the caller's thread and lay the pending changes over its
 * answer. mutex_ guards pending_ and the status fields, readMutex_ the reader and its error;
 * queue_, store_ and origin_ belong to the worker and have no lock.
 */
#include "recordings/queued_catalogue.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <system_error>

#include "core/log.h"
#include "recordings/sqlite_statement.h"
#include "platform/folders.h"

namespace footstation {

namespace {

// AUTOINCREMENT keeps SQLite from giving a deleted row's seq to a later one. The store tells
// changes apart by origin and seq, so a reused number would pass for a change it already has. IF
// NOT EXISTS leaves an existing table as it is: a column added here does not reach queue files
// that already exist.
const char* const kQueueSchema =
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS changes ("
    " seq INTEGER PRIMARY KEY AUTOINCREMENT, kind INTEGER NOT NULL,"
    " subject_id TEXT, name TEXT, birth_year INTEGER, sex TEXT, height_cm REAL, mass_kg REAL,"
    " recording TEXT, trial_subject TEXT, stance TEXT, vision TEXT, surface TEXT, note TEXT, start TEXT,"
    " duration_s REAL, left_kg_per_unit REAL, left_calibrated TEXT, right_kg_per_unit REAL, right_calibrated TEXT,"
    " silent_spans TEXT, station TEXT);"
    "CREATE TABLE IF NOT EXISTS refused (seq INTEGER PRIMARY KEY, kind INTEGER NOT NULL, recording TEXT,"
    " subject_id TEXT, error TEXT NOT NULL);";

// The order is a contract between three places: the n-th name here is parameter n in BindChange(),
// col(n) in ReadChange() and ?n in the INSERT of Persist(). A new column goes into all of them,
// and into the schema.
const char* const kColumns =
    "kind, subject_id, name, birth_year, sex, height_cm, mass_kg, recording, trial_subject, stance, vision, surface,"
    " note, start, duration_s, left_kg_per_unit, left_calibrated, right_kg_per_unit, right_calibrated, silent_spans,"
    " station";

std::string RandomOrigin() {
    std::random_device random;
    char text[33];
    // Each round writes 8 hex digits and a terminator that the next round overwrites. The last
    // round writes at 24 to 31 and ends at index 32, hence 33 bytes for 32 digits.
    for (int i = 0; i < 4; ++i) std::snprintf(text + i * 8, 9, "%08x", static_cast<unsigned>(random()));
    return std::string(text, 32);
}

void BindChange(SqliteStatement& st, const CatalogueChange& c) {
    const Subject& s = c.subject;
    const Trial& t = c.trial;
    // The enumerator's number goes into the file and is cast back by ReadChange(), possibly in a
    // later run, so the existing kinds must keep their values.
    st.Bind(1, std::optional<int>(static_cast<int>(c.kind)));
    st.Bind(2, s.id);
    st.Bind(3, s.name);
    st.Bind(4, s.birthYear);
    st.Bind(5, s.sex);
    st.Bind(6, s.heightCm);
    st.Bind(7, s.massKg);
    st.Bind(8, t.recording);
    st.Bind(9, t.subjectId);
    st.Bind(10, t.condition.stance);
    st.Bind(11, t.condition.vision);
    st.Bind(12, t.condition.surface);
    st.Bind(13, t.condition.note);
    st.Bind(14, t.start);
    st.Bind(15, t.durationS);
    // The factor alone says whether a plate has a calibration: NULL means none, and ReadChange()
    // then ignores the date, which is stored as empty text.
    st.Bind(16, t.calibration.left ? std::optional<double>(t.calibration.left->kgPerUnit) : std::nullopt);
    st.Bind(17, t.calibration.left ? t.calibration.left->date : "");
    st.Bind(18, t.calibration.right ? std::optional<double>(t.calibration.right->kgPerUnit) : std::nullopt);
    st.Bind(19, t.calibration.right ? t.calibration.right->date : "");
    st.Bind(20, t.silentSpans);
    st.Bind(21, t.station);
}

// The columns of kColumns from `first` on.
CatalogueChange ReadChange(const SqliteStatement& st, int first) {
    CatalogueChange c;
    c.kind = static_cast<CatalogueChange::Kind>(st.Int(first).value_or(0));
    // Turns a 1-based position in kColumns into a 0-based result column. LoadQueued() selects seq
    // ahead of them and passes first = 1, so col(2), the subject's ID, is result column 2.
    auto col = [&](int i) { return first + i - 1; };
    c.subject = {st.Text(col(2)), st.Text(col(3)), st.Int(col(4)), st.Text(col(5)), st.Real(col(6)), st.Real(col(7))};
    Trial& t = c.trial;
    t.recording = st.Text(col(8));
    t.subjectId = st.Text(col(9));
    t.condition = {st.Text(col(10)), st.Text(col(11)), st.Text(col(12)), st.Text(col(13))};
    t.start = st.Text(col(14));
    t.durationS = st.Real(col(15));
    if (const auto k = st.Real(col(16))) t.calibration.left = PlateCalibration{*k, st.Text(col(17))};
    if (const auto k = st.Real(col(18))) t.calibration.right = PlateCalibration{*k, st.Text(col(19))};
    t.silentSpans = st.Text(col(20));
    t.station = st.Text(col(21));
    return c;
}

// Returns "" on success. SQLite allocates the message, so it is copied before being freed;
// sqlite3_free accepts null.
std::string Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return "";
    std::string e = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return e;
}

}  // namespace

// The opener is called by the worker for writing and by reading threads for the reader, so it must
// bear being called from two threads at once.
QueuedCatalogue::QueuedCatalogue(std::filesystem::path queueFile, Opener open, Settings settings)
    : queueFile_(std::move(queueFile)), open_(std::move(open)), settings_(settings) {
    // Started in the body, once every member is initialised, because Work() uses them at once.
    worker_ = std::thread([this] { Work(); });
}

// The worker makes a last pass to persist what is pending, so the queue file may be closed only
// after the join. A store that is slow to answer holds up the join as well.
QueuedCatalogue::~QueuedCatalogue() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
    sqlite3_close(queue_);
}

// Returns before anything is on disk or checked by the store, so the result is always "". Later
// trouble shows in Problem(), LastRefusal() and TrialState().
std::string QueuedCatalogue::Queue(CatalogueChange change) {
    {
        std::lock_guard lock(mutex_);
        // Sequence number 0 marks an entry not yet in the queue file. Until Persist() gives it a
        // number, the ticket is what identifies it within this process.
        pending_.push_back({nextTicket_++, 0, std::move(change)});
        woken_ = true;
    }
    wake_.notify_all();
    return "";
}

std::string QueuedCatalogue::SaveSubject(const Subject& subject) {
    if (subject.id.empty()) return "a subject needs an ID";
    CatalogueChange c;
    c.kind = CatalogueChange::Kind::SaveSubject;
    c.subject = subject;
    return Queue(std::move(c));
}

std::string QueuedCatalogue::DeleteSubject(const std::string& id) {
    const std::vector<Trial> trials = Trials({id, ""});
    // An empty list also stands for a failed read, so the error is checked before concluding that
    // the subject has no trials. The list covers waiting changes too, not just what the store
    // holds.
    if (const std::string e = ReadError(); !e.empty()) return e;
    if (!trials.empty())
        return "the subject has " + std::to_string(trials.size()) + (trials.size() == 1 ? " trial" : " trials") +
               "; delete its recordings first";
    CatalogueChange c;
    c.kind = CatalogueChange::Kind::DeleteSubject;
    c.subject.id = id;
    return Queue(std::move(c));
}

std::string QueuedCatalogue::BeginTrial(const Trial& trial) {
    if (trial.recording.empty()) return "a trial needs its recording's name";
    CatalogueChange c;
    c.kind = CatalogueChange::Kind::BeginTrial;
    c.trial = trial;
    return Queue(std::move(c));
}

// Only the name, duration and silent spans are filled in; the trial's other fields hold defaults
// and say nothing about the recording.
std::string QueuedCatalogue::CompleteTrial(const std::string& recording, double durationS, const std::string& silentSpans) {
    CatalogueChange c;
    c.kind = CatalogueChange::Kind::CompleteTrial;
    c.trial.recording = recording;
    c.trial.durationS = durationS;
    c.trial.silentSpans = silentSpans;
    return Queue(std::move(c));
}

std::string QueuedCatalogue::DeleteTrial(const std::string& recording) {
    CatalogueChange c;
    c.kind = CatalogueChange::Kind::DeleteTrial;
    c.trial.recording = recording;
    return Queue(std::move(c));
}

// Waits until the worker has tried to load the queue file, so a read at startup does not miss
// changes left by a former run. The result is a copy, which callers may filter or move from
// without the lock.
std::vector<CatalogueChange> QueuedCatalogue::PendingChanges() const {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return loaded_; });
    std::vector<CatalogueChange> out;
    out.reserve(pending_.size());
    for (const Entry& e : pending_) out.push_back(e.change);
    return out;
}

// Call with readMutex_ held. The pointer belongs to reader_ and dies when NoteReadError() is given
// an error, so callers return at once in that case.
CatalogueStore* QueuedCatalogue::Reader() {
    if (reader_ && reader_->ok()) return reader_.get();
    reader_.reset();
    // A store that failed is asked again only after the retry time: a read never waits for an
    // absent server at every call.
    const auto now = std::chrono::steady_clock::now();
    // The default time point means that no failure is on record. Within the retry time readError_
    // is left alone, so callers still see why the last attempt failed.
    if (readerFailedAt_ != std::chrono::steady_clock::time_point{} &&
        now - readerFailedAt_ < std::chrono::duration<double>(settings_.readRetrySeconds))
        return nullptr;
    reader_ = open_ ? open_() : nullptr;
    if (reader_) KeepNotice(*reader_);
    if (reader_ && reader_->ok()) {
        readerFailedAt_ = {};
        return reader_.get();
    }
    readError_ = reader_ ? reader_->error() : "there is no catalogue";
    reader_.reset();
    readerFailedAt_ = now;
    return nullptr;
}

// Called after each read, with "" for success, which clears the error of an earlier one.
void QueuedCatalogue::NoteReadError(const std::string& e) {
    readError_ = e;
    if (!e.empty()) {
        reader_.reset();  // opened anew at the next read
        readerFailedAt_ = std::chrono::steady_clock::now();
    }
}

namespace {

// The returned function holds a reference to the store, so it must not outlive the reader. An
// unknown ID gives an empty name.
std::function<std::string(const std::string&)> NameOf(CatalogueStore& store) {
    return [&store](const std::string& id) {
        const std::optional<Subject> s = store.FindSubject(id);
        return s ? s->name : std::string();
    };
}

}  // namespace

std::optional<Subject> QueuedCatalogue::FindSubject(const std::string& id) {
    if (id.empty()) return std::nullopt;
    std::vector<CatalogueChange> mine;
    for (CatalogueChange& c : PendingChanges())
        if (c.subject.id == id || (c.kind == CatalogueChange::Kind::BeginTrial && c.trial.subjectId == id)) mine.push_back(std::move(c));
    std::lock_guard lock(readMutex_);
    CatalogueStore* store = Reader();
    if (!store) return std::nullopt;
    std::optional<Subject> found = store->FindSubject(id);
    NoteReadError(store->ReadError());
    if (!readError_.empty()) return std::nullopt;
    // The helper works on lists, so the store's answer becomes a list of zero or one subject, and
    // what the pending changes leave is read back from it.
    std::vector<Subject> one;
    if (found) one.push_back(std::move(*found));
    ApplyPendingToSubjects(one, mine, "");
    if (one.empty()) return std::nullopt;
    return std::move(one.front());
}

std::vector<Subject> QueuedCatalogue::Subjects(const std::string& search) {
    const std::vector<CatalogueChange> pending = PendingChanges();  // before the store's answer: see Trials()
    std::lock_guard lock(readMutex_);
    CatalogueStore* store = Reader();
    if (!store) return {};
    std::vector<Subject> subjects = store->Subjects(search);
    NoteReadError(store->ReadError());
    if (!readError_.empty()) return {};
    ApplyPendingToSubjects(subjects, pending, search);
    return subjects;
}

std::optional<Trial> QueuedCatalogue::FindTrial(const std::string& recording) {
    if (recording.empty()) return std::nullopt;
    const std::vector<CatalogueChange> pending = PendingChanges();
    std::lock_guard lock(readMutex_);
    CatalogueStore* store = Reader();
    if (!store) return std::nullopt;
    std::optional<Trial> found = store->FindTrial(recording);
    NoteReadError(store->ReadError());
    if (!readError_.empty()) return std::nullopt;
    std::vector<Trial> one;
    if (found) one.push_back(std::move(*found));
    std::vector<CatalogueChange> mine;
    // Saved subjects are kept whatever their ID, since the trial's own subject may be known only
    // from a BeginTrial that still waits.
    for (const CatalogueChange& c : pending)
        if (c.trial.recording == recording || c.kind == CatalogueChange::Kind::SaveSubject) mine.push_back(c);
    ApplyPendingToTrials(one, mine, {}, NameOf(*store));
    if (one.empty()) return std::nullopt;
    return std::move(one.front());
}

std::vector<Trial> QueuedCatalogue::Trials(const TrialFilter& filter) {
    // The changes that wait are taken before the store answers: one applied in between is then in
    // both (and laid over itself, which changes nothing), never in neither.
    const std::vector<CatalogueChange> pending = PendingChanges();
    std::lock_guard lock(readMutex_);
    CatalogueStore* store = Reader();
    if (!store) return {};
    std::vector<Trial> trials = store->Trials(filter);
    NoteReadError(store->ReadError());
    if (!readError_.empty()) return {};
    ApplyPendingToTrials(trials, pending, filter, NameOf(*store));
    return trials;
}

// Shares its lock with the reads, so it can wait for one in progress on another thread.
std::string QueuedCatalogue::ReadError() const {
    std::lock_guard lock(readMutex_);
    return readError_;
}

// A waiting change wins over an earlier refusal. Subject changes are passed over because they
// carry no recording. Written is also the answer for a recording this queue has never handled.
TrialWriteState QueuedCatalogue::TrialState(const std::string& recording) const {
    std::lock_guard lock(mutex_);
    for (const Entry& e : pending_)
        if (e.change.kind != CatalogueChange::Kind::SaveSubject && e.change.kind != CatalogueChange::Kind::DeleteSubject &&
            e.change.trial.recording == recording)
            return TrialWriteState::Waiting;
    return refusedTrials_.contains(recording) ? TrialWriteState::Refused : TrialWriteState::Written;
}

std::size_t QueuedCatalogue::Waiting() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

std::string QueuedCatalogue::Problem() const {
    std::lock_guard lock(mutex_);
    return problem_;
}

std::string QueuedCatalogue::Notice() const {
    std::lock_guard lock(mutex_);
    return notice_;
}

// Reader() calls this with readMutex_ held, so the lock order is readMutex_ and then mutex_;
// taking them the other way round elsewhere could deadlock. An empty notice does not erase the one
// kept.
void QueuedCatalogue::KeepNotice(const CatalogueStore& store) {
    if (std::string n = store.Notice(); !n.empty()) {
        std::lock_guard lock(mutex_);
        notice_ = std::move(n);
    }
}

std::string QueuedCatalogue::LastRefusal() const {
    std::lock_guard lock(mutex_);
    return lastRefusal_;
}

std::size_t QueuedCatalogue::Refused() const {
    std::lock_guard lock(mutex_);
    return refused_;
}

bool QueuedCatalogue::Drain(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Taken under the same lock that wakes the worker, so a failure recorded from here on ends the
    // wait early instead of using up the timeout, while older failures do not count.
    const std::uint64_t failures = failures_;
    woken_ = true;
    wake_.notify_all();
    idle_.wait_for(lock, timeout, [&] { return loaded_ && (pending_.empty() || failures_ != failures); });
    return pending_.empty();
}

// Each failed attempt is counted, even with the same text, because Drain() watches the counter.
// The log gets a line only when the text changes, so regular retries do not fill it. Locks mutex_
// itself, so callers must have released it.
void QueuedCatalogue::SetProblem(const std::string& problem) {
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        changed = problem != problem_;
        problem_ = problem;
        if (!problem.empty()) ++failures_;
    }
    idle_.notify_all();
    if (changed && !problem.empty()) Log::Warning("catalogue: changes wait: " + problem);
}

// Does nothing when the file is already open. On failure queue_ is null again, so that a later
// Persist() can start over.
bool QueuedCatalogue::OpenQueue() {
    if (queue_) return true;
    std::error_code ec;
    if (queueFile_.has_parent_path()) std::filesystem::create_directories(queueFile_.parent_path(), ec);
    const std::string name = PathToUtf8(queueFile_);
    if (const std::string problem = SqliteFilesProblem(queueFile_); !problem.empty()) {
        SetProblem("the catalogue's queue " + name + ": " + problem);
        return false;
    }
    if (sqlite3_open_v2(name.c_str(), &queue_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails; it holds the message and must
        // still be closed. It is null only when memory ran out.
        SetProblem("the catalogue's queue " + name + " cannot be opened: " + (queue_ ? sqlite3_errmsg(queue_) : "no memory"));
        sqlite3_close(queue_);
        queue_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(queue_, 1000);  // footctl sending the same queue
    std::string e = Exec(queue_, "PRAGMA journal_mode = WAL;");
    // In WAL mode FULL syncs the log at each commit, so a committed change survives a power cut;
    // NORMAL could lose the latest commits.
    if (e.empty()) e = Exec(queue_, "PRAGMA synchronous = FULL;");
    if (e.empty()) e = Exec(queue_, kQueueSchema);
    if (e.empty()) {
        // The origin names this queue file to the store and has to stay the same for the file's
        // life. With a new one, a change sent a second time would look like a different change.
        SqliteStatement read(queue_, "SELECT value FROM meta WHERE key = 'origin'");
        if (read.Step() == SQLITE_ROW) {
            origin_ = read.Text(0);
        } else {
            origin_ = RandomOrigin();
            SqliteStatement write(queue_, "INSERT OR IGNORE INTO meta (key, value) VALUES ('origin', ?1)");
            write.Bind(1, origin_);
            if (write.Step() != SQLITE_DONE) e = sqlite3_errmsg(queue_);
            SqliteStatement again(queue_, "SELECT value FROM meta WHERE key = 'origin'");  // another program's, when it came first
            if (e.empty() && again.Step() == SQLITE_ROW) origin_ = again.Text(0);
        }
    }
    if (!e.empty() || origin_.empty()) {
        SetProblem("the catalogue's queue " + name + " cannot be used: " + e);
        sqlite3_close(queue_);
        queue_ = nullptr;
        return false;
    }
    LoadQueued();
    return true;
}

// The changes a former run left in the queue file go before the ones of this run.
void QueuedCatalogue::LoadQueued() {
    std::vector<Entry> loaded;
    SqliteStatement st(queue_, (std::string("SELECT seq, ") + kColumns + " FROM changes ORDER BY seq").c_str());
    while (st.Step() == SQLITE_ROW) loaded.push_back({0, st.Int64(0), ReadChange(st, 1)});
    if (loaded.empty()) return;
    std::lock_guard lock(mutex_);
    // Tickets are handed out only here, under the lock, since Queue() draws from the same counter.
    for (Entry& e : loaded) e.ticket = nextTicket_++;
    pending_.insert(pending_.begin(), loaded.begin(), loaded.end());
}

// Puts the changes that came since into the queue file, in one synced transaction.
bool QueuedCatalogue::Persist() {
    // Copied under the lock and written without it, so a caller of Queue() does not wait for the
    // disk.
    std::vector<Entry> fresh;
    {
        std::lock_guard lock(mutex_);
        for (const Entry& e : pending_)
            if (e.seq == 0) fresh.push_back(e);
    }
    if (fresh.empty()) return true;
    if (!OpenQueue()) return false;
    // Takes the write lock at the start, so another program holding the file is met here, within
    // the busy timeout, and not halfway through the inserts.
    std::string e = Exec(queue_, "BEGIN IMMEDIATE");
    // Tickets with their new numbers are held back until the commit. Set on pending_ any earlier,
    // a number could outlive a rollback and SendQueued() would take the entry for a stored one.
    std::vector<std::pair<std::uint64_t, std::int64_t>> numbered;
    if (e.empty()) {
        SqliteStatement insert(queue_, (std::string("INSERT INTO changes (") + kColumns +
                             ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21)")
                                .c_str());
        for (const Entry& entry : fresh) {
            insert.Reset();
            BindChange(insert, entry.change);
            if (insert.Step() != SQLITE_DONE) {
                e = sqlite3_errmsg(queue_);
                break;
            }
            numbered.emplace_back(entry.ticket, sqlite3_last_insert_rowid(queue_));
        }
    }
    if (e.empty()) e = Exec(queue_, "COMMIT");
    if (!e.empty()) {
        Exec(queue_, "ROLLBACK");
        SetProblem("the catalogue's queue " + PathToUtf8(queueFile_) + " cannot be written: " + e);
        sqlite3_close(queue_);
        queue_ = nullptr;
        return false;
    }
    std::lock_guard lock(mutex_);
    // Entries are matched by ticket and not by position, as pending_ was unlocked during the write
    // and may have grown.
    for (const auto& [ticket, seq] : numbered)
        for (Entry& entry : pending_)
            if (entry.ticket == ticket) entry.seq = seq;
    return true;
}

// Sends one change at a time and takes it off the queue only after the store has answered, so a
// failure leaves it and all later ones waiting in order.
void QueuedCatalogue::SendQueued() {
    if (!queue_) return;
    bool fresh = false;  // the store was opened in this round
    for (;;) {
        Entry next;
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
            // Sending requires the very first entry to be in the file. Were entry 1 unwritten and
            // entry 2 numbered, sending 2 would apply the changes out of order.
            const auto at = std::find_if(pending_.begin(), pending_.end(), [](const Entry& e) { return e.seq > 0; });
            if (at == pending_.end() || at != pending_.begin()) break;  // nothing queued, or an older one not in the file yet
            next = *at;
        }
        if (!store_ || !store_->ok()) {
            fresh = true;
            store_ = open_ ? open_() : nullptr;
            if (store_) KeepNotice(*store_);
            if (!store_ || !store_->ok()) {
                SetProblem(store_ ? store_->error() : "there is no catalogue");
                store_.reset();
                return;
            }
        }
        // The store and the queue file share no transaction, so a crash between applying a change
        // and deleting its row sends it twice. Origin and seq let the store recognise the second
        // time.
        next.change.origin = origin_;
        next.change.seq = next.seq;
        const ApplyResult r = store_->Apply(next.change);
        if (r.outcome == ApplyOutcome::Retry) {
            const bool lost = !store_->ok();
            // The store is dropped even if it still reports ok. Only a store that was lost, and
            // was not opened in this round, earns an immediate second try, so this cannot loop on
            // a dead server.
            store_.reset();  // opened anew before the next change
            if (lost && !fresh) {
                // A store that worked until now and is gone (its file moved, its connection cut):
                // one new opening at once before the change waits.
                fresh = true;
                Log::Warning("catalogue: " + r.error + "; opening it anew");
                continue;
            }
            SetProblem(r.error);
            return;
        }
        // A refused change leaves the queue like an applied one; kept at the front, it would block
        // every change behind it.
        if (r.outcome == ApplyOutcome::Refused) {
            Log::Error("catalogue: a change was refused and kept aside in " + PathToUtf8(queueFile_) + ": " + r.error);
            // REPLACE because the same change comes here again when it was refused but its row in
            // changes could not be deleted.
            SqliteStatement keep(queue_, "INSERT OR REPLACE INTO refused (seq, kind, recording, subject_id, error) VALUES (?1, ?2, ?3, ?4, ?5)");
            keep.Bind(1, next.seq);
            keep.Bind(2, std::optional<int>(static_cast<int>(next.change.kind)));
            keep.Bind(3, next.change.trial.recording);
            keep.Bind(4, next.change.subject.id);
            keep.Bind(5, r.error);
            keep.Step();
        }
        SqliteStatement done(queue_, "DELETE FROM changes WHERE seq = ?1");
        done.Bind(1, next.seq);
        if (done.Step() != SQLITE_DONE) {
            // Applied but still queued: sent again later, and the store knows it has it.
            SetProblem("the catalogue's queue " + PathToUtf8(queueFile_) + " cannot be written: " + sqlite3_errmsg(queue_));
            return;
        }
        {
            std::lock_guard lock(mutex_);
            std::erase_if(pending_, [&](const Entry& e) { return e.ticket == next.ticket; });
            if (r.outcome == ApplyOutcome::Refused) {
                ++refused_;
                lastRefusal_ = r.error;
                if (!next.change.trial.recording.empty()) refusedTrials_[next.change.trial.recording] = r.error;
            }
        }
        idle_.notify_all();
    }
    bool empty = false;
    {
        std::lock_guard lock(mutex_);
        empty = pending_.empty();
    }
    // The problem is cleared only when nothing waits. Leaving the loop with entries still
    // unwritten keeps the last problem in view.
    if (empty) SetProblem("");
}

void QueuedCatalogue::Work() {
    OpenQueue();
    std::unique_lock lock(mutex_);
    // Set even if the queue file could not be opened; otherwise PendingChanges() would block every
    // read for good.
    loaded_ = true;  // what a former run left is in pending_ now
    idle_.notify_all();
    for (;;) {
        // Read before Persist(), so the pass that ends the thread starts after the stop was seen
        // and still writes whatever was queued before it.
        const bool stopping = stop_;
        lock.unlock();
        const bool persisted = Persist();
        if (stopping) return;  // what waits stays in the queue file
        if (persisted) SendQueued();
        lock.lock();
        idle_.notify_all();
        if (stop_) continue;  // one more persist, then out
        const bool waiting = !pending_.empty();
        // The flag remembers a wake-up that came while the worker was busy and not waiting; the
        // notification alone would be lost and the new change would sit until the next one.
        if (!woken_) {
            // With changes left over the wait ends after the retry time, to try the store again;
            // with none it lasts until something is queued or the queue stops.
            if (waiting) wake_.wait_for(lock, std::chrono::duration<double>(settings_.retrySeconds), [&] { return woken_ || stop_; });
            else wake_.wait(lock, [&] { return woken_ || stop_; });
        }
        woken_ = false;
    }
}

}  // namespace footstation
