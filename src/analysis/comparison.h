#pragma once
// Comparing recordings: the repeats of each condition side by side and the Romberg quotient, the
// one rule that the compare view, the comparison report and footctl compare show.
//
// The recordings are grouped by condition (the condition text; a recording without one is a group
// of its own), groups in the order their first recording was given. Each group gives, for each
// foot and both feet, the mean ± SD (N − 1) of every compared measure over its recordings (SD
// absent for one recording; a recording whose measure is absent does not count for it).
//
// The **Romberg quotient** is eyes closed over eyes open, whatever order the recordings were given
// in: it is there when the groups are exactly one of eyes open and one of eyes closed (the trials'
// vision, else "eyes open" / "eyes closed" in the condition), and is the closed group's mean over
// the open group's mean, measure by measure. Otherwise each group after the first is divided by
// the first ("Ratio to the first"). A quotient is absent where the mean divided by is 0 or absent.
//
// The compared measures lead with those clinicians read (95 % ellipse area, path length, mean
// velocity, sd x, sd y), then the others of NamedMeasures() in their order, leaving out the signed
// positions (mean x, y) and the ellipse's angle, whose ratios mean nothing.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysed_recording.h"

namespace footstation {

enum class Foot { Left = 0, Right = 1, Both = 2 };
inline constexpr std::array<Foot, 3> kFeet{Foot::Left, Foot::Right, Foot::Both};
// "left", "right", "combined": as footctl metrics names them.
const char* FootKey(Foot foot);
const CopMeasures& FootMeasures(const BalanceMeasures& m, Foot foot);
const CopPath& FootPath(const RecordingMeasures& r, Foot foot);

// The measures compared, in the order above: name, label and unit with the value of `m`.
std::vector<NamedMeasure> ComparedMeasures(const CopMeasures& m);

struct MeanSd {
    std::size_t n = 0;  // recordings whose measure is present
    std::optional<double> mean, sd;
};

struct ConditionGroup {
    std::string label;                  // the condition, or the recording's date (or name) without one
    std::optional<bool> eyesClosed;
    std::vector<std::size_t> members;   // indexes into Comparison::recordings
    // Per foot (Foot as index), per compared measure.
    std::array<std::vector<MeanSd>, 3> stats;
};

struct Comparison {
    std::vector<AnalysedRecording> recordings;
    std::vector<ConditionGroup> groups;
    std::vector<std::size_t> groupOf;   // each recording's group
    bool romberg = false;
    std::size_t base = 0;               // the group divided by (eyes open for a Romberg quotient)
    // Per group, per foot, per compared measure: the group's mean over the base group's mean;
    // empty for the base group. With a Romberg quotient only the eyes-closed group has one.
    std::vector<std::array<std::vector<NamedMeasure>, 3>> quotients;

    // "Romberg quotient (closed / open)" or "Ratio to the first".
    std::string Heading() const;
    // The Romberg quotient of a foot (eyes closed over eyes open); empty when there is none.
    const std::vector<NamedMeasure>* RombergQuotient(Foot foot) const;
    // The subject all recordings share ("" when not one).
    std::string Subject() const;
    // What sets condition `group` apart: its label without the parts (", "-separated) that every
    // condition's label holds ("eyes closed" of "feet together, eyes closed, firm" beside
    // "feet together, eyes open, firm"); the whole label when nothing is left.
    std::string ShortLabel(std::size_t group) const;
};

Comparison CompareRecordings(std::vector<AnalysedRecording> recordings);

// "1.234 ± 0.056", "1.234" (one recording), "–" (absent), three decimals.
std::string MeanSdText(const MeanSd& m, const std::string& absent = "–");

}  // namespace footstation
