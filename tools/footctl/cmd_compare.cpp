// footctl compare: recordings' balance measures side by side, each condition's mean ± SD over its
// repeats and the Romberg quotient (eyes closed over eyes open), as the compare view shows them.

#include <cstdio>
#include <string>

#include "footctl/command.h"
#include "footctl/measures_output.h"
#include "footctl/recording_report.h"
#include "footctl/trial_options.h"
#include "platform/folders.h"
#include "storage/storage_layout.h"

namespace footctl {
namespace {

// Analyses two or more data files, groups them through CompareRecordings and prints the result as
// text tables or one JSON object. Run settles the options and the data root, fills the list of
// analysed recordings and moves it into the Comparison, which the helpers then only read. Groups,
// base and quotients arrive already decided; the code here lays them out. Two pairings by index
// hold it together: file k belongs to recording k, and row k is the same measure for each foot.
const std::string kUsage = std::string(
                               "usage: footctl compare A B [C …] [--from S] [--to S] [--plate-size WxL] [--plate-distance CM]\n"
                               "                       [--data-root DIR] [--json]\n"
                               "\n"
                               "Prints the balance measures of two or more recordings' data files, as footctl metrics\n"
                               "prints them, then groups them by condition (their trials in the data root's catalogue:\n"
                               "a recording without a trial is a condition of its own) and prints each condition's\n"
                               "mean ± SD over its recordings. With one condition of eyes open and one of eyes closed\n"
                               "it prints the Romberg quotient of the means, always eyes closed over eyes open\n"
                               "whatever order the files were given in; otherwise each condition's ratio to the first.\n"
                               "A quotient is \"-\" (null in JSON) where the mean divided by is 0 or absent. The\n"
                               "quotients leave out the signed positions (mean x, y) and the ellipse's angle.\n"
                               "\n") +
                           kSpanOptionsUsage + PlateOptionsUsage() +
                           "  --data-root DIR      the data root whose catalogue holds the trials (default: the station's)\n"
                           "  --json               print one JSON object: {\"recordings\":[…],\"a\":{…},\"b\":{…},\n"
                           "                       \"conditions\":[{\"condition\",\"eyesClosed\",\"recordings\",\"mean\",\"sd\",\n"
                           "                       \"ratioToFirst\"}],\"heading\":…,\"rombergQuotient\":{\"left\":{…},\n"
                           "                       \"right\":{…},\"combined\":{…}}|null}; recordings, a and b as footctl\n"
                           "                       metrics --json prints them, measures by the names it uses\n"
                           "\n"
                           "Exit status: 0 when the measures were printed, 1 when a file cannot be read or is not a\n"
                           "data file, 2 for a usage error.";

Command MakeCommand();
// kUsage is a string built at start-up, and a file's globals are built in the order they are
// defined, so it has to stay above this line for MakeCommand to read it.
const CommandRegistration registration(MakeCommand());

// A heading or quotient row is one label and three cells wide: 36 + 3 × 12 = 72 columns.
constexpr std::size_t kLabelWidth = 36, kCellWidth = 12;

// Puts the title on its own line, then an empty label cell so that the foot names start where the
// values do.
std::string FeetHeading(const std::string& title) {
    return title + "\n" + Padded("", kLabelWidth, false) + Padded("left", kCellWidth, true) + Padded("right", kCellWidth, true) +
           Padded("combined", kCellWidth, true) + "\n";
}

// The three feet's quotients as a table.
std::string QuotientText(const std::string& title, const std::array<std::vector<footstation::NamedMeasure>, 3>& q) {
    std::string t = FeetHeading(title);
    // Row count and labels come from the first foot alone, so the other two lists must hold the
    // same measures in the same order.
    for (std::size_t k = 0; k < q[0].size(); ++k) {
        // The plain label, without the unit GroupText adds, because a quotient of two like
        // measures has none.
        t += Padded(std::string("  ") + q[0][k].label, kLabelWidth, false);
        for (const auto& foot : q) t += Padded(Cell(foot[k].value, 3), kCellWidth, true);
        t += "\n";
    }
    return t;
}

// One condition's table. g counts from 0 and is printed from 1, the same numbers the ratio titles
// in Run use.
std::string GroupText(const footstation::Comparison& c, std::size_t g) {
    const footstation::ConditionGroup& group = c.groups[g];
    std::string t = FeetHeading("condition " + std::to_string(g + 1) + ": " + group.label + " (" + std::to_string(group.members.size()) +
                                (group.members.size() == 1 ? " recording" : " recordings") + "), mean ± SD");
    // Built from empty measures just for the labels and units; the numbers come from group.stats,
    // whose entry k must belong to row k.
    const std::vector<footstation::NamedMeasure> rows = footstation::ComparedMeasures(footstation::CopMeasures{});
    for (std::size_t k = 0; k < rows.size(); ++k) {
        t += Padded("  " + LabelWithUnit(rows[k]), kLabelWidth, false);
        for (const footstation::Foot foot : footstation::kFeet)
            t += "  " + Padded(footstation::MeanSdText(group.stats[static_cast<std::size_t>(foot)][k], "-"), 2 * kCellWidth - 2, true);
        t += "\n";
    }
    return t;
}

// Builds one object with a member for each foot. Before the first foot j holds only the opening
// brace, so a size above 1 means a comma is due.
std::string FeetJson(const std::array<std::vector<footstation::NamedMeasure>, 3>& q) {
    std::string j = "{";
    for (const footstation::Foot foot : footstation::kFeet)
        j += std::string(j.size() > 1 ? "," : "") + "\"" + footstation::FootKey(foot) + "\":" +
             NamedMeasuresJson(q[static_cast<std::size_t>(foot)], std::nullopt);
    return j + "}";
}

// Pours the group's means or SDs into a list of named measures, so that FeetJson can print them in
// the same form as quotients. The list from empty measures supplies the names, and each value is
// then overwritten.
std::string StatsJson(const footstation::ConditionGroup& group, bool sd) {
    std::array<std::vector<footstation::NamedMeasure>, 3> q;
    for (const footstation::Foot foot : footstation::kFeet) {
        const auto f = static_cast<std::size_t>(foot);
        q[f] = footstation::ComparedMeasures(footstation::CopMeasures{});
        for (std::size_t k = 0; k < q[f].size(); ++k) q[f][k].value = sd ? group.stats[f][k].sd : group.stats[f][k].mean;
    }
    return FeetJson(q);
}

// Needs at least two recordings, since entries 0 and 1 are read without a test; Run refuses fewer
// files before it gets here.
std::string ComparisonJson(const footstation::Comparison& c, const std::vector<std::string>& files) {
    std::string recordings;
    for (std::size_t k = 0; k < c.recordings.size(); ++k)
        recordings += (k ? "," : "") + MeasuresJson(files[k], c.recordings[k].measures, c.recordings[k].geometry);
    std::string j = "{\"recordings\":[" + recordings + "]";
    // a and b repeat the first two entries of recordings; a third file appears in that array only.
    j += ",\"a\":" + MeasuresJson(files[0], c.recordings[0].measures, c.recordings[0].geometry);
    j += ",\"b\":" + MeasuresJson(files[1], c.recordings[1].measures, c.recordings[1].geometry);
    j += ",\"conditions\":[";
    for (std::size_t g = 0; g < c.groups.size(); ++g) {
        const footstation::ConditionGroup& group = c.groups[g];
        std::string members;
        // Members are positions in the recordings array, counted from 0: a condition made of the
        // first and third file prints [0,2].
        for (const std::size_t i : group.members) members += (members.empty() ? "" : ",") + std::to_string(i);
        // eyesClosed has three states, with null where the group does not say. ratioToFirst is
        // null for the base group, and for each group of a Romberg comparison, whose quotient goes
        // under rombergQuotient instead.
        j += std::string(g ? "," : "") + "{\"condition\":" + JsonString(group.label) + ",\"eyesClosed\":" +
             (group.eyesClosed ? (*group.eyesClosed ? "true" : "false") : "null") + ",\"recordings\":[" + members + "]" +
             ",\"mean\":" + StatsJson(group, false) + ",\"sd\":" + StatsJson(group, true) + ",\"ratioToFirst\":" +
             (c.romberg || g == c.base ? std::string("null") : FeetJson(c.quotients[g])) + "}";
    }
    j += "],\"heading\":" + JsonString(c.Heading()) + ",\"rombergQuotient\":";
    if (c.romberg) {
        std::array<std::vector<footstation::NamedMeasure>, 3> q;
        // Dereferenced without a test, which relies on c.romberg meaning that each foot has a
        // quotient.
        for (const footstation::Foot foot : footstation::kFeet) q[static_cast<std::size_t>(foot)] = *c.RombergQuotient(foot);
        j += FeetJson(q);
    } else {
        j += "null";
    }
    return j + "}";
}

int Run(const std::vector<std::string>& args) {
    const Command& self = Commands().at("compare");
    Options o(args, {kFromOption, kToOption, kPlateSizeOption, kPlateDistanceOption, "data-root"}, {"json"});
    if (!o.ok()) return UsageError(self, o.error());
    std::optional<double> from, to;
    // A non-zero code is the exit status to return; 0 means the span was read and the run goes on.
    if (const int code = SpanFromOptions(self, o, from, to)) return code;
    const std::vector<std::string>& files = o.Positional();
    if (files.size() < 2) return UsageError(self, "give 2 or more data files");
    // Has to come before the catalogue is opened, because OpenExistingCatalogue is told only the
    // command's name and not which root to use.
    if (auto root = o.Value("data-root")) footstation::StorageLayout::SetDataRootSetting(footstation::PathFromUtf8(*root));
    // Owned here for the rest of the run; the analysis only gets a plain pointer to it.
    const std::unique_ptr<footstation::Catalogue> catalogue = OpenExistingCatalogue("compare");
    std::vector<footstation::AnalysedRecording> recordings;
    if (const int code = AnalyseRecordingFiles(self, o, files, from, to, catalogue.get(), {}, recordings)) return code;
    // The list is moved from, so everything after this line reads c.recordings instead.
    const footstation::Comparison c = footstation::CompareRecordings(std::move(recordings));
    if (o.Has("json")) {
        std::printf("%s\n", ComparisonJson(c, files).c_str());
        return 0;
    }
    for (std::size_t k = 0; k < c.recordings.size(); ++k) {
        // Two files are marked A and B, as 'A' + 0 and 'A' + 1; three or more are numbered from 1.
        const std::string mark = files.size() == 2 ? std::string(1, static_cast<char>('A' + k)) : std::to_string(k + 1);
        std::fputs((mark + ": " + MeasuresText(files[k], c.recordings[k].measures, c.recordings[k].geometry)).c_str(), stdout);
        if (c.recordings[k].condition) std::printf("  condition %s\n", c.recordings[k].condition->c_str());
    }
    bool repeats = false;
    // One condition with two or more recordings is enough to print the tables for all of them.
    // With no repeats they are left out, as each mean would only restate a single recording's
    // values.
    for (const footstation::ConditionGroup& group : c.groups) repeats = repeats || group.members.size() > 1;
    if (repeats)
        for (std::size_t g = 0; g < c.groups.size(); ++g) std::fputs(GroupText(c, g).c_str(), stdout);
    for (std::size_t g = 0; g < c.groups.size(); ++g) {
        // The base over itself says nothing. When all files share one condition, this skips the
        // only group and no quotient is printed.
        if (g == c.base) continue;
        // Outside a Romberg comparison the title names both sides: with the first group as base,
        // the third is headed "ratio 3 / 1" and the two labels.
        const std::string title = c.romberg ? c.Heading()
                                            : "ratio " + std::to_string(g + 1) + " / " + std::to_string(c.base + 1) + " (" +
                                                  c.groups[g].label + " / " + c.groups[c.base].label + ")";
        std::fputs(QuotientText(title, c.quotients[g]).c_str(), stdout);
    }
    return 0;
}

Command MakeCommand() { return {"compare", "recordings' balance measures, by condition, and the Romberg quotient", kUsage, Run}; }

}  // namespace
}  // namespace footctl
