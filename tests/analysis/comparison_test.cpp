// Comparing recordings: conditions grouped with their repeats, mean ± SD, and the Romberg quotient
// always eyes closed over eyes open, whatever order the recordings come in.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/comparison.h"
#include "core/number_format.h"
#include "review/review_fixture.h"

namespace footstation {
namespace {

// A recording swaying `scale` times as far as the fixture's, with its condition and vision.
AnalysedRecording Trial(const std::string& name, float scale, std::optional<std::string> condition, std::string vision = "") {
    Pressure1 p = test::MakeRecording(300, [](int) { return 30.0f; }, [](int) { return 25.0f; });
    for (auto* list : {&p.zuoList, &p.youList})
        for (WeighingScaleCapture& s : *list) {
            s.posX *= scale;
            s.posY *= scale;
        }
    AnalysedRecording r = AnalyseRecording(name, std::make_shared<const RecordingMeasures>(p, PlateGeometry{}), std::nullopt, nullptr, {});
    r.condition = std::move(condition);
    r.vision = std::move(vision);
    return r;
}

std::optional<double> Value(const std::vector<NamedMeasure>& measures, const std::string& name) {
    for (const NamedMeasure& n : measures)
        if (name == n.name) return n.value;
    ADD_FAILURE() << "no " << name;
    return std::nullopt;
}

TEST(Comparison, TheQuotientLeadsWithWhatCliniciansReadAndLeavesOutSignedMeasures) {
    const std::vector<NamedMeasure> rows = ComparedMeasures(CopMeasures{});
    ASSERT_GE(rows.size(), 5u);
    const std::vector<std::string> leading = {rows[0].name, rows[1].name, rows[2].name, rows[3].name, rows[4].name};
    EXPECT_EQ(leading, (std::vector<std::string>{"ellipseArea95Cm2", "pathLengthCm", "meanVelocityCmPerS", "sdXCm", "sdYCm"}));
    for (const NamedMeasure& n : rows)
        for (const char* out : {"meanXCm", "meanYCm", "ellipseAngleDeg"}) EXPECT_NE(std::string(n.name), out);
    EXPECT_EQ(rows.size(), NamedMeasures(CopMeasures{}).size() - 3);
}

// The same two trials in either order, named by the vision field or by the condition's words:
// one quotient, closed over open (the closed trial sways twice as far: paths 2, areas 4).
TEST(Comparison, TheRombergQuotientIsClosedOverOpenInEitherOrder) {
    struct Case {
        const char* name;
        AnalysedRecording first, second;
    };
    const Case cases[] = {
        {"vision, open first", Trial("a", 1.0f, "feet together, eyes open, firm", "open"), Trial("b", 2.0f, "feet together, eyes closed, firm", "closed")},
        {"vision, closed first", Trial("b", 2.0f, "feet together, eyes closed, firm", "closed"), Trial("a", 1.0f, "feet together, eyes open, firm", "open")},
        {"words, closed first", Trial("b", 2.0f, "Eyes Closed"), Trial("a", 1.0f, "eyes open")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Comparison cmp = CompareRecordings({c.first, c.second});
        ASSERT_TRUE(cmp.romberg);
        EXPECT_EQ(cmp.Heading(), "Romberg quotient (closed / open)");
        EXPECT_EQ(cmp.groups[cmp.base].eyesClosed, false);
        for (const Foot foot : kFeet) {
            const std::vector<NamedMeasure>* q = cmp.RombergQuotient(foot);
            ASSERT_NE(q, nullptr);
            EXPECT_NEAR(*Value(*q, "pathLengthCm"), 2.0, 1e-9) << FootKey(foot);
            EXPECT_NEAR(*Value(*q, "ellipseArea95Cm2"), 4.0, 1e-9) << FootKey(foot);
            EXPECT_NEAR(*Value(*q, "medianFrequencyHz"), 1.0, 1e-9) << FootKey(foot);
        }
    }
}

// 3 eyes open + 3 eyes closed, picked mixed: each condition's mean ± SD, the quotient of the means.
TEST(Comparison, RepeatsGiveMeanAndSdPerConditionAndTheQuotientOfTheMeans) {
    const std::string open = "feet together, eyes open, firm", closed = "feet together, eyes closed, firm";
    std::vector<AnalysedRecording> trials = {Trial("c1", 2.0f, closed, "closed"), Trial("o1", 1.0f, open, "open"),
                                             Trial("o2", 1.5f, open, "open"),     Trial("c2", 3.0f, closed, "closed"),
                                             Trial("o3", 2.0f, open, "open"),     Trial("c3", 4.0f, closed, "closed")};
    const Comparison c = CompareRecordings(trials);
    ASSERT_EQ(c.groups.size(), 2u);
    EXPECT_EQ(c.groups[0].label, closed);  // in the order first given
    EXPECT_EQ(c.groups[0].members, (std::vector<std::size_t>{0, 3, 5}));
    EXPECT_EQ(c.groupOf, (std::vector<std::size_t>{0, 1, 1, 0, 1, 0}));
    ASSERT_TRUE(c.romberg);
    EXPECT_EQ(c.base, 1u);
    const std::size_t path = 1;  // ComparedMeasures' second row
    const double unit = *trials[1].measures.combined.pathLengthCm;  // the path scales with the sway
    const auto both = static_cast<std::size_t>(Foot::Both);
    const MeanSd& o = c.groups[1].stats[both][path];
    const MeanSd& k = c.groups[0].stats[both][path];
    EXPECT_EQ(o.n, 3u);
    EXPECT_NEAR(*o.mean, unit * 1.5, 1e-9);
    EXPECT_NEAR(*o.sd, unit * 0.5, 1e-9);
    EXPECT_NEAR(*k.mean, unit * 3.0, 1e-9);
    EXPECT_NEAR(*k.sd, unit * 1.0, 1e-9);
    EXPECT_NEAR(*Value(*c.RombergQuotient(Foot::Both), "pathLengthCm"), 2.0, 1e-9);
    EXPECT_EQ(c.ShortLabel(0), "eyes closed");  // what sets the conditions apart
    EXPECT_EQ(c.ShortLabel(1), "eyes open");
    EXPECT_EQ(MeanSdText(o), FormatFixed(*o.mean, 3) + " ± " + FormatFixed(*o.sd, 3));
    // One recording: its value, no SD.
    const Comparison single = CompareRecordings({trials[0], trials[1]});
    EXPECT_EQ(MeanSdText(single.groups[0].stats[both][path]), FormatFixed(*trials[0].measures.combined.pathLengthCm, 3));
    EXPECT_EQ(MeanSdText(MeanSd{}), "–");
}

// Without one eyes-open and one eyes-closed condition there is no Romberg quotient: each condition
// is divided by the first (a recording without a condition is one of its own).
TEST(Comparison, OtherwiseEachConditionOverTheFirst) {
    const struct {
        const char* name;
        std::vector<AnalysedRecording> trials;
    } cases[] = {
        {"no conditions", {Trial("a", 1.0f, std::nullopt), Trial("b", 2.0f, std::nullopt)}},
        {"both open", {Trial("a", 1.0f, "eyes open, firm"), Trial("b", 2.0f, "eyes open, foam")}},
        {"three conditions", {Trial("a", 1.0f, "eyes open, firm"), Trial("b", 2.0f, "eyes closed, firm"), Trial("c", 2.0f, "eyes closed, foam")}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        const Comparison c = CompareRecordings(t.trials);
        EXPECT_FALSE(c.romberg);
        EXPECT_EQ(c.Heading(), "Ratio to the first");
        EXPECT_EQ(c.RombergQuotient(Foot::Both), nullptr);
        EXPECT_EQ(c.base, 0u);
        EXPECT_TRUE(c.quotients[0][0].empty());
        EXPECT_NEAR(*Value(c.quotients[1][static_cast<std::size_t>(Foot::Left)], "pathLengthCm"), 2.0, 1e-9);
    }
    // A measure that is 0 in the condition divided by has no quotient.
    AnalysedRecording still = Trial("s", 0.0f, "eyes open");
    const Comparison c = CompareRecordings({still, Trial("m", 1.0f, "eyes closed")});
    EXPECT_FALSE(Value(*c.RombergQuotient(Foot::Left), "pathLengthCm").has_value());
}

}  // namespace
}  // namespace footstation
