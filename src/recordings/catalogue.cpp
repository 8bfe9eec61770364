/*
 * Turns the catalogue's write calls into `CatalogueChange` values for a store's `Apply`, and lays
 * changes that still wait over the lists a store returned. The overlay functions replay the queue
 * in order on the caller's vector, then filter and sort it again, because a waiting change can
 * alter which rows match. A last function compares trials with the disk and deletes those whose
 * recording has left no file.
 */
#include "recordings/catalogue.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/folders.h"

namespace footstation {

// Empty parts leave no stray comma: "tandem", no vision and "foam" give "tandem, foam". The note
// isn't part of the text.
std::string ConditionText(const TrialCondition& c) {
    std::string text;
    auto add = [&](const std::string& part) {
        if (part.empty()) return;
        if (!text.empty()) text += ", ";
        text += part;
    };
    add(c.stance);
    // Tested here because "eyes " with nothing after it would no longer be empty and would pass
    // the check in `add`.
    if (!c.vision.empty()) add("eyes " + c.vision);
    add(c.surface);
    return text;
}

// As in the other direct writes below, `origin` stays empty and only the error text comes back;
// the caller can't tell a store that is busy from one that refused.
std::string CatalogueStore::SaveSubject(const Subject& subject) {
    CatalogueChange c;
    c.kind = CatalogueChange::Kind::SaveSubject;
    c.subject = subject;
    return Apply(c).error;
}

std::string CatalogueStore::DeleteSubject(const std::string& id) {
    CatalogueChange c;
    c.kind = CatalogueChange::Kind::DeleteSubject;
    c.subject.id = id;
    return Apply(c).error;
}

std::string CatalogueStore::BeginTrial(const Trial& trial) {
    CatalogueChange c;
    c.kind = CatalogueChange::Kind::BeginTrial;
    c.trial = trial;
    return Apply(c).error;
}

// Only the key and the two completion values are filled in. The rest of `c.trial` holds defaults,
// so a store must not write those over the row that BeginTrial made.
std::string CatalogueStore::CompleteTrial(const std::string& recording, double durationS, const std::string& silentSpans) {
    CatalogueChange c;
    c.kind = CatalogueChange::Kind::CompleteTrial;
    c.trial.recording = recording;
    c.trial.durationS = durationS;
    c.trial.silentSpans = silentSpans;
    return Apply(c).error;
}

std::string CatalogueStore::DeleteTrial(const std::string& recording) {
    CatalogueChange c;
    c.kind = CatalogueChange::Kind::DeleteTrial;
    c.trial.recording = recording;
    return Apply(c).error;
}

namespace {

// The cast matters: `std::tolower` is undefined for negative values, which bytes of UTF-8 text can
// be where char is signed. It works byte by byte, so multi-byte letters aren't folded as letters.
std::string Lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Only `text` is lowered here; the caller lowers the search once before its loop. A part such as
// "P-0" passed as it is would never match.
bool Contains(const std::string& text, const std::string& lowerPart) { return Lower(text).find(lowerPart) != std::string::npos; }

}  // namespace

void ApplyPendingToTrials(std::vector<Trial>& trials, const std::vector<CatalogueChange>& pending, const TrialFilter& filter,
                          const std::function<std::string(const std::string&)>& nameOf) {
    // With nothing waiting the vector is returned as it came, neither filtered nor sorted, so the
    // store's answer must already be both.
    if (pending.empty()) return;
    using Kind = CatalogueChange::Kind;
    // Searched afresh for each change, since `push_back` and `erase` below can invalidate an
    // iterator kept from an earlier one.
    auto find = [&](const std::string& recording) {
        return std::find_if(trials.begin(), trials.end(), [&](const Trial& t) { return t.recording == recording; });
    };
    for (const CatalogueChange& c : pending) {
        switch (c.kind) {
            case Kind::BeginTrial:
                // A recording that is already listed keeps its row, in line with the rule that a
                // second trial for it is refused.
                if (find(c.trial.recording) == trials.end()) {
                    Trial t = c.trial;
                    // Three sources follow, each overriding the one before: the store's name, the
                    // name on another listed trial, then the last waiting SaveSubject anywhere in
                    // the queue. With "Ann" in the store and "Bea" waiting, the new row shows
                    // "Bea".
                    if (!t.subjectId.empty() && nameOf) t.subjectName = nameOf(t.subjectId);
                    for (const Trial& other : trials)
                        if (!t.subjectId.empty() && other.subjectId == t.subjectId) t.subjectName = other.subjectName;
                    for (const CatalogueChange& s : pending)
                        if (s.kind == Kind::SaveSubject && s.subject.id == t.subjectId) t.subjectName = s.subject.name;
                    trials.push_back(std::move(t));
                }
                break;
            case Kind::CompleteTrial:
                // A completion whose trial isn't in the vector is passed over; it carries too
                // little to make a row from.
                if (auto at = find(c.trial.recording); at != trials.end()) {
                    at->durationS = c.trial.durationS;
                    at->silentSpans = c.trial.silentSpans;
                }
                break;
            case Kind::DeleteTrial:
                if (auto at = find(c.trial.recording); at != trials.end()) trials.erase(at);
                break;
            case Kind::SaveSubject:
                for (Trial& t : trials)
                    if (t.subjectId == c.subject.id) t.subjectName = c.subject.name;
                break;
            // Trial rows stay as they are, because a subject that has trials can't be deleted.
            case Kind::DeleteSubject: break;
        }
    }
    // Filtering comes after the changes because a rename can move a row in or out: a search for
    // "bea" finds a trial stored under "Ann" once the rename is laid over it, provided the caller
    // passed that trial in.
    const std::string search = Lower(filter.search);
    std::erase_if(trials, [&](const Trial& t) {
        if (!filter.subjectId.empty() && t.subjectId != filter.subjectId) return true;
        return !search.empty() && !Contains(t.subjectId, search) && !Contains(t.subjectName, search);
    });
    // Time-stamped names have fixed-width fields, largest unit first, so descending text order is
    // newest first: recording_2024_03_08… comes before recording_2024_03_07….
    std::sort(trials.begin(), trials.end(), [](const Trial& a, const Trial& b) { return a.recording > b.recording; });
}

void ApplyPendingToSubjects(std::vector<Subject>& subjects, const std::vector<CatalogueChange>& pending, const std::string& search) {
    if (pending.empty()) return;
    using Kind = CatalogueChange::Kind;
    auto find = [&](const std::string& id) {
        return std::find_if(subjects.begin(), subjects.end(), [&](const Subject& s) { return s.id == id; });
    };
    for (const CatalogueChange& c : pending) {
        if (c.kind == Kind::SaveSubject) {
            if (auto at = find(c.subject.id); at != subjects.end()) *at = c.subject;
            else subjects.push_back(c.subject);
        } else if (c.kind == Kind::BeginTrial && !c.trial.subjectId.empty()) {
            // Mirrors what BeginTrial does in a store: an unknown ID becomes a subject with
            // nothing but that ID. A SaveSubject later in the queue then replaces the bare entry
            // whole.
            if (find(c.trial.subjectId) == subjects.end()) subjects.push_back(Subject{c.trial.subjectId, "", {}, "", {}, {}});
        } else if (c.kind == Kind::DeleteSubject) {
            if (auto at = find(c.subject.id); at != subjects.end()) subjects.erase(at);
        }
    }
    const std::string part = Lower(search);
    std::erase_if(subjects, [&](const Subject& s) { return !part.empty() && !Contains(s.id, part) && !Contains(s.name, part); });
    std::sort(subjects.begin(), subjects.end(), [](const Subject& a, const Subject& b) { return a.id < b.id; });
}

std::string DeleteTrialsOfGoneRecordings(Catalogue& catalogue, const std::filesystem::path& dataFolder,
                                         const std::filesystem::path& videoFolder) {
    std::string errors;
    // Without both folders the paths below would be relative to the working directory, and trials
    // whose files exist could look gone.
    if (dataFolder.empty() || videoFolder.empty()) return errors;
    for (const Trial& t : catalogue.Trials()) {
        const std::filesystem::path name = PathFromUtf8(t.recording);
        // `+=` appends text without a separator, so a.mp4 becomes a.mp4.txt and a.mp4.journal;
        // replacing the extension would look for a.txt instead.
        std::filesystem::path data = dataFolder / name, journal = dataFolder / name;
        data += ".txt";
        journal += ".journal";
        std::error_code ec;
        if (std::filesystem::exists(videoFolder / name, ec) || std::filesystem::exists(data, ec) ||
            std::filesystem::exists(journal, ec))
            continue;
        // `Trials()` returned its own vector, so deleting rows doesn't disturb the loop. A failure
        // is noted on a line of its own and the remaining trials are still tried.
        if (std::string e = catalogue.DeleteTrial(t.recording); !e.empty()) errors += (errors.empty() ? "" : "\n") + e;
    }
    return errors;
}

}  // namespace footstation
