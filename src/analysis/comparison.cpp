/*
 * Groups recordings by condition, sums up each group's measures per foot, and divides the groups'
 * means by those of a base group. Results are matched by position: a group's number indexes both
 * groups and quotients, a foot's value indexes the arrays inside them, and a row's number means
 * the same measure throughout. That holds because the rows all come from ComparedMeasures(), which
 * fixes their order. Grouping must be finished before the statistics, and the base chosen before
 * the quotients.
 */
#include "analysis/comparison.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "core/number_format.h"

namespace footstation {

namespace {

// The measures clinicians read first, then the others in NamedMeasures() order but these.
constexpr std::string_view kLeading[] = {"ellipseArea95Cm2", "pathLengthCm", "meanVelocityCmPerS", "sdXCm", "sdYCm"};
// Named here because whatever is not leading would otherwise be appended with the remaining
// measures.
constexpr std::string_view kLeftOut[] = {"meanXCm", "meanYCm", "ellipseAngleDeg"};

bool In(std::string_view name, std::span<const std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Gives one result per compared measure, even for no members: the row count comes from an empty
// CopMeasures. Values 2 and 4 give mean 3, squares 2 and sd sqrt(2 / 1), about 1.414.
std::vector<MeanSd> Stats(const std::vector<const CopMeasures*>& members) {
    std::vector<MeanSd> out;
    std::vector<std::vector<NamedMeasure>> all;
    for (const CopMeasures* m : members) all.push_back(ComparedMeasures(*m));
    const std::size_t rows = ComparedMeasures(CopMeasures{}).size();
    for (std::size_t k = 0; k < rows; ++k) {
        std::vector<double> values;
        // Absent values are skipped, so n may be smaller than the group and differ from row to
        // row.
        for (const auto& measures : all)
            if (measures[k].value) values.push_back(*measures[k].value);
        MeanSd s;
        s.n = values.size();
        if (!values.empty()) {
            double sum = 0.0;
            for (const double v : values) sum += v;
            s.mean = sum / static_cast<double>(values.size());
            // The divisor is n - 1, so a single value has a mean but no sd.
            if (values.size() >= 2) {
                double squares = 0.0;
                for (const double v : values) squares += (v - *s.mean) * (v - *s.mean);
                s.sd = std::sqrt(squares / static_cast<double>(values.size() - 1));
            }
        }
        out.push_back(s);
    }
    return out;
}

// Both lists must have a row for each compared measure. Names come from an empty CopMeasures, and
// the unit is cleared because a ratio has none.
std::vector<NamedMeasure> Quotients(const std::vector<MeanSd>& over, const std::vector<MeanSd>& under) {
    std::vector<NamedMeasure> q = ComparedMeasures(CopMeasures{});
    for (std::size_t k = 0; k < q.size(); ++k) {
        q[k].unit = "";
        if (over[k].mean && under[k].mean && *under[k].mean != 0.0) {
            const double r = *over[k].mean / *under[k].mean;
            // A tiny divisor can overflow the division to infinity; such a row is left without a
            // quotient, like one whose base mean is zero.
            if (std::isfinite(r)) q[k].value = r;
        }
    }
    return q;
}

}  // namespace

const char* FootKey(Foot foot) { return foot == Foot::Left ? "left" : foot == Foot::Right ? "right" : "combined"; }

// Returns a reference into m, which must outlive its use.
const CopMeasures& FootMeasures(const BalanceMeasures& m, Foot foot) {
    return foot == Foot::Left ? m.left : foot == Foot::Right ? m.right : m.combined;
}

const CopPath& FootPath(const RecordingMeasures& r, Foot foot) {
    return foot == Foot::Left ? r.LeftPath() : foot == Foot::Right ? r.RightPath() : r.CombinedPath();
}

// The outer loop runs over the leading names, so their order is kLeading's, whatever order
// NamedMeasures() has. A leading name it lacks is skipped.
std::vector<NamedMeasure> ComparedMeasures(const CopMeasures& m) {
    const std::vector<NamedMeasure> all = NamedMeasures(m);
    std::vector<NamedMeasure> out;
    for (const std::string_view lead : kLeading)
        for (const NamedMeasure& n : all)
            if (lead == n.name) out.push_back(n);
    for (const NamedMeasure& n : all)
        if (!In(n.name, kLeading) && !In(n.name, kLeftOut)) out.push_back(n);
    return out;
}

std::string Comparison::Heading() const { return romberg ? "Romberg quotient (closed / open)" : "Ratio to the first"; }

// The pointer leads into this object's quotients. A Romberg comparison has exactly two groups, so
// the first one that is not the base is the eyes-closed one.
const std::vector<NamedMeasure>* Comparison::RombergQuotient(Foot foot) const {
    if (!romberg) return nullptr;
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (g != base) return &quotients[g][static_cast<std::size_t>(foot)];
    return nullptr;
}

// One recording without an ID, or with a different one, makes the answer empty; so does an empty
// list.
std::string Comparison::Subject() const {
    std::string subject;
    for (const AnalysedRecording& r : recordings) {
        if (r.subjectId.empty() || (!subject.empty() && subject != r.subjectId)) return {};
        subject = r.subjectId;
    }
    return subject;
}

namespace {

// "feet together, eyes open, firm" gives three parts; a label without ", " gives itself as the
// only part.
std::vector<std::string> Parts(const std::string& label) {
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
        const std::size_t comma = label.find(", ", at);
        parts.push_back(label.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) return parts;
        at = comma + 2;
    }
}

}  // namespace

// Keeps the parts that some group lacks. "feet together, eyes open, firm" beside "feet together,
// eyes closed, firm" shortens to "eyes open". When every part is shared the full label returns, so
// the result is not blank for a labelled group.
std::string Comparison::ShortLabel(std::size_t group) const {
    if (group >= groups.size()) return {};
    if (groups.size() < 2) return groups[group].label;
    std::string out;
    for (const std::string& part : Parts(groups[group].label)) {
        bool everywhere = true;
        for (const ConditionGroup& other : groups) {
            const std::vector<std::string> theirs = Parts(other.label);
            everywhere = everywhere && std::find(theirs.begin(), theirs.end(), part) != theirs.end();
        }
        if (!everywhere) out += (out.empty() ? "" : ", ") + part;
    }
    return out.empty() ? groups[group].label : out;
}

Comparison CompareRecordings(std::vector<AnalysedRecording> recordings) {
    Comparison c;
    c.recordings = std::move(recordings);
    for (std::size_t i = 0; i < c.recordings.size(); ++i) {
        const AnalysedRecording& r = c.recordings[i];
        std::size_t g = c.groups.size();
        // Here g equal to the group count means no match yet. A recording without a condition
        // opens a group of its own, and the check on the first member stops others joining such a
        // group when their condition happens to equal its date or name.
        if (r.condition)
            for (std::size_t k = 0; k < c.groups.size(); ++k)
                if (c.groups[k].label == *r.condition && !c.groups[k].members.empty() &&
                    c.recordings[c.groups[k].members.front()].condition)
                    g = k;
        if (g == c.groups.size()) {
            ConditionGroup& group = c.groups.emplace_back();
            group.label = r.condition.value_or(r.date.empty() ? r.name : r.date);
            // Taken from the group's first member and not updated by later ones.
            group.eyesClosed = r.EyesClosed();
        }
        c.groups[g].members.push_back(i);
        c.groupOf.push_back(g);
    }
    for (ConditionGroup& group : c.groups)
        for (const Foot foot : kFeet) {
            std::vector<const CopMeasures*> members;
            for (const std::size_t i : group.members) members.push_back(&FootMeasures(c.recordings[i].measures, foot));
            group.stats[static_cast<std::size_t>(foot)] = Stats(members);
        }
    // Both groups must say whether the eyes were closed, and differ; an unknown one leaves an
    // ordinary ratio.
    if (c.groups.size() == 2 && c.groups[0].eyesClosed && c.groups[1].eyesClosed && *c.groups[0].eyesClosed != *c.groups[1].eyesClosed) {
        c.romberg = true;
        // The base is the eyes-open group, whichever came first, so the quotient reads closed over
        // open: 6 closed and 4 open give 1.5.
        c.base = *c.groups[0].eyesClosed ? 1 : 0;
    }
    // Sized like groups so the indexes agree; the base's own entry is left as resize made it.
    c.quotients.resize(c.groups.size());
    for (std::size_t g = 0; g < c.groups.size(); ++g) {
        if (g == c.base) continue;
        for (const Foot foot : kFeet) {
            const auto f = static_cast<std::size_t>(foot);
            c.quotients[g][f] = Quotients(c.groups[g].stats[f], c.groups[c.base].stats[f]);
        }
    }
    return c;
}

// Mean 12.3456 with sd 0.5 reads "12.346 ± 0.500"; without an sd only the mean is shown.
std::string MeanSdText(const MeanSd& m, const std::string& absent) {
    if (!m.mean) return absent;
    return FormatFixed(*m.mean, 3) + (m.sd ? " ± " + FormatFixed(*m.sd, 3) : std::string());
}

}  // namespace footstation
