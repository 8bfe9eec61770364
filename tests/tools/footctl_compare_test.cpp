// footctl compare on data files: the recordings' measures as footctl metrics gives them, each
// condition's mean ± SD, and the Romberg quotient (closed over open, whichever file comes first)
// or each condition's ratio to the first, absent where the measure divided by is 0 or absent.

#include <gtest/gtest.h>
#include <simdjson.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "analysis/comparison.h"
#include "recordings/sqlite_catalogue.h"
#include "review/balance_measures.h"
#include "review/review_fixture.h"
#include "storage/data_file.h"
#include "support/run_command.h"
#include "support/test_support.h"

namespace footstation {
namespace {

using test::kFootctl;
using test::RunCommand;
using test::ShellQuote;

TEST(FootctlCompare, PrintsBothRecordingsAndTheRatios) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    test::TempDir dir;
    // A: the right foot stands still (velocity 0, frequencies absent); B sways twice as far.
    Pressure1 a = test::MakeRecording(300, [](int) { return 30.0f; }, [](int) { return 25.0f; });
    // The copy is taken before A's right foot is frozen below, so B's right foot goes on swaying.
    Pressure1 b = a;
    // One fixed point for all samples gives a path of length 0, hence a velocity of 0 and no
    // frequencies. Those are the divisors the ratio has to leave out.
    for (WeighingScaleCapture& s : a.youList) s.posX = s.posY = 100.0f;
    for (WeighingScaleCapture& s : b.zuoList) {
        s.posX *= 2.0f;
        s.posY *= 2.0f;
    }
    const std::string fileA = (dir.path() / "a.txt").string(), fileB = (dir.path() / "b.txt").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before footctl is started on it.
    std::ofstream(fileA, std::ios::binary) << WriteDataFileText(a);
    std::ofstream(fileB, std::ios::binary) << WriteDataFileText(b);
    const std::string cmd = ShellQuote(kFootctl) + " compare " + ShellQuote(fileA) + " " + ShellQuote(fileB);

    // At 50 samples a second, --from 1 skips samples 0 to 49. Of the 300 samples, 250 remain from
    // sample 50 on, which is the span {50, 250} measured in-process below.
    const test::CommandResult json = RunCommand(cmd + " --json --from 1");
    // Standard error is not redirected into this output, because anything mixed into it would
    // break the JSON parse.
    ASSERT_EQ(json.exitCode, 0) << json.output;
    simdjson::dom::parser parser;
    const simdjson::dom::element doc = parser.parse(json.output);
    // The expected figures come from the recordings in memory while footctl reads them back from
    // text, so the comparison also covers the writing and reading of the data files.
    const RecordingMeasures ma(a, PlateGeometry{}), mb(b, PlateGeometry{});
    const BalanceMeasures expectA = ma.Measure({50, 250}), expectB = mb.Measure({50, 250});
    // No trials: no Romberg quotient; the second over the first.
    EXPECT_TRUE(doc["rombergQuotient"].is_null());
    EXPECT_EQ(doc["heading"].get_string().value(), "Ratio to the first");
    EXPECT_TRUE(doc["conditions"].at(0)["ratioToFirst"].is_null());
    // simdjson elements point into the parser's own document, so the parser must outlive them and
    // must not parse again while they are in use.
    const simdjson::dom::element ratio = doc["conditions"].at(1)["ratioToFirst"];
    EXPECT_EQ(doc["a"]["file"].get_string().value(), fileA);
    // This is an exact comparison of doubles: the JSON has to carry enough digits for the number
    // to read back unchanged.
    EXPECT_EQ(doc["b"]["left"]["pathLengthCm"].get_double().value(), *expectB.left.pathLengthCm);
    EXPECT_EQ(doc["a"]["span"]["first"].get_uint64().value(), 50u);
    struct Foot {
        const char* name;
        // These are references into expectA and expectB, which have to outlive the loop.
        const CopMeasures &a, &b;
    };
    for (const Foot& f : {Foot{"left", expectA.left, expectB.left}, Foot{"right", expectA.right, expectB.right},
                          Foot{"combined", expectA.combined, expectB.combined}})
        for (const NamedMeasure& n : MeasureRatios(f.a, f.b)) {
            // Positions and angles can be negative or near 0, so their ratio says nothing. The key
            // must be missing altogether, which error() reports; a null value would be found
            // without an error and fail here.
            if (n.name == std::string("meanXCm") || n.name == std::string("meanYCm") || n.name == std::string("ellipseAngleDeg")) {
                EXPECT_TRUE(ratio[f.name][n.name].error()) << "a ratio of a signed measure: " << n.name;
                continue;
            }
            // Here the key must be present: a ratio that cannot be formed is written as null, so a
            // reader can tell it from a measure that is not compared.
            const simdjson::dom::element v = ratio[f.name][n.name];
            if (n.value)
                EXPECT_EQ(v.get_double().value(), *n.value) << f.name << "." << n.name;
            else
                EXPECT_TRUE(v.is_null()) << f.name << "." << n.name;
        }
    // Twice as far: lengths twice, areas four times, frequencies alike.
    const simdjson::dom::element left = ratio["left"];
    // The tolerance leaves room for rounding, since the positions are stored as floats and pass
    // through the file's text.
    EXPECT_NEAR(left["pathLengthCm"].get_double().value(), 2.0, 1e-6);
    EXPECT_NEAR(left["ellipseArea95Cm2"].get_double().value(), 4.0, 1e-6);
    EXPECT_NEAR(left["totalPowerCm2"].get_double().value(), 4.0, 1e-6);
    // Scaling the positions changes the size of the sway but not its timing, so the ratio is 1.
    EXPECT_NEAR(left["medianFrequencyHz"].get_double().value(), 1.0, 1e-9);
    // A's right foot stands still: no ratio of what is 0 or absent in A.
    EXPECT_TRUE(ratio["right"]["meanVelocityCmPerS"].is_null());
    EXPECT_TRUE(ratio["right"]["meanFrequencyHz"].is_null());

    // The same two files without --json and --from: the readable report over the whole recordings.
    const test::CommandResult text = RunCommand(cmd);
    ASSERT_EQ(text.exitCode, 0) << text.output;
    const std::vector<std::string> lines = test::OutputLines(text.output);  // without CR on Windows
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "A: " + fileA);
    // The files have no trials, so the table is headed by file order, second over first, and not
    // as a Romberg quotient.
    for (const std::string& line : {"B: " + fileB, std::string("ratio 2 / 1 (b / a)")})
        EXPECT_NE(std::ranges::find(lines, line), lines.end()) << line;
    // The ratio table's row comes last.
    const auto path = std::ranges::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) { return l.starts_with("  path length "); });
    // The search runs backwards because a row with the same label can stand in an earlier table.
    // Its end is therefore rend(), not end().
    ASSERT_NE(path, lines.rend());
    // The value is right-aligned in a column 12 wide that starts at character 36. Seven spaces and
    // "2.000" make up the 12, so a shift in the table's layout fails here too.
    EXPECT_EQ(path->substr(36, 12), "       2.000") << *path;

    // 2>&1 brings error messages into the pipe, which otherwise carries standard output alone. Too
    // few files is a usage error with status 2; a file that is missing, as in the last check,
    // gives status 1.
    const test::CommandResult one = RunCommand(ShellQuote(kFootctl) + " compare " + ShellQuote(fileA) + " 2>&1");
    EXPECT_EQ(one.exitCode, 2) << one.output;
    EXPECT_NE(one.output.find("give 2 or more data files"), std::string::npos) << one.output;
    EXPECT_EQ(RunCommand(ShellQuote(kFootctl) + " compare " + ShellQuote(fileA) + " " + ShellQuote(fileB + ".gone") + " 2>&1").exitCode, 1);
}

// Trials of one subject in a data root's catalogue, 3 eyes open and 3 eyes closed: the quotient of
// the conditions' means is closed over open whatever order the files are given in, and each
// condition's mean and SD are those of its repeats.
TEST(FootctlCompare, TheRombergQuotientIsClosedOverOpenInEitherOrder) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    test::TempDir dir;
    const std::filesystem::path root = dir.path() / "root";
    std::filesystem::create_directories(root);
    std::vector<std::string> open, closed;
    {
        // The catalogue lives in a block of its own, so its connection is closed before footctl
        // opens the same database from another process.
        SqliteCatalogue catalogue{SqliteCatalogue::PathIn(root)};
        ASSERT_TRUE(catalogue.ok()) << catalogue.error();
        for (int k = 0; k < 6; ++k) {
            // Trials 0 to 2 are eyes open, 3 to 5 eyes closed.
            const bool shut = k >= 3;
            Pressure1 p = test::MakeRecording(300, [](int) { return 30.0f; }, [](int) { return 25.0f; });
            // Repeat k % 3 adds 0, 10 or 20 percent. Trial 4, for example, is closed and gets 2.0
            // * 1.1 = 2.2.
            const float scale = (shut ? 2.0f : 1.0f) * (1.0f + 0.1f * static_cast<float>(k % 3));
            // Both feet get the same factor, so left, right and combined should all show the same
            // quotient.
            for (auto* list : {&p.zuoList, &p.youList})
                for (WeighingScaleCapture& s : *list) {
                    s.posX *= scale;
                    s.posY *= scale;
                }
            // The digit k is the last one of the minutes, so trial 4 is named
            // recording_2024_03_07_10_14_00_000.mp4. The trial is stored under this name, and the
            // data file adds .txt to it; that shared name is what links a file to its condition.
            const std::string name = "recording_2024_03_07_10_1" + std::to_string(k) + "_00_000.mp4";
            const std::string file = (dir.path() / (name + ".txt")).string();
            std::ofstream(file, std::ios::binary) << WriteDataFileText(p);
            (shut ? closed : open).push_back(file);
            Trial t;
            t.recording = name;
            t.subjectId = "P-001";
            t.condition = {"feet together", shut ? "closed" : "open", "firm", ""};
            // BeginTrial returns an error text; empty means the trial was stored.
            ASSERT_EQ(catalogue.BeginTrial(t), "");
        }
    }
    // Builds the command for a given order of files, so that the order is the one thing in which
    // the two runs differ.
    auto run = [&](const std::vector<std::string>& files) {
        std::string cmd = ShellQuote(kFootctl) + " compare --json --data-root " + ShellQuote(root.string());
        for (const std::string& f : files) cmd += " " + ShellQuote(f);
        return RunCommand(cmd);
    };
    const test::CommandResult openFirst = run({open[0], open[1], open[2], closed[0], closed[1], closed[2]});
    // The closed recordings come first and the repeats are shuffled, so neither the first file nor
    // the order within a condition may decide the quotient.
    const test::CommandResult closedFirst = run({closed[2], open[1], closed[0], open[0], closed[1], open[2]});
    ASSERT_EQ(openFirst.exitCode, 0) << openFirst.output;
    ASSERT_EQ(closedFirst.exitCode, 0) << closedFirst.output;
    // Two parsers, because a second parse with the same one would invalidate the elements of the
    // first document.
    simdjson::dom::parser p1, p2;
    const simdjson::dom::element a = p1.parse(openFirst.output), b = p2.parse(closedFirst.output);
    EXPECT_EQ(a["heading"].get_string().value(), "Romberg quotient (closed / open)");
    // The figures a recording sways 1.0, 1.1, 1.2 (open) and 2.0, 2.2, 2.4 times as far give.
    const double unit = *RecordingMeasures(test::MakeRecording(300, [](int) { return 30.0f; }, [](int) { return 25.0f; }), PlateGeometry{})
                             .MeasureAll()
                             .left.pathLengthCm;
    for (const char* foot : {"left", "right", "combined"}) {
        SCOPED_TRACE(foot);
        // The default CopMeasures serves only to list the names; its values are not looked at.
        for (const NamedMeasure& n : ComparedMeasures(CopMeasures{})) {
            const auto qa = a["rombergQuotient"][foot][n.name];
            const auto qb = b["rombergQuotient"][foot][n.name];
            // A missing key fails, a null is accepted as long as the other order gives null as
            // well.
            ASSERT_FALSE(qa.error()) << n.name;
            if (qa.is_null()) {
                EXPECT_TRUE(qb.is_null()) << n.name;
                continue;
            }
            // Adding the repeats in another order can change the last bits of a mean, so the two
            // runs are compared with a tiny tolerance, not exactly.
            EXPECT_NEAR(qa.get_double().value(), qb.get_double().value(), 1e-12) << n.name;
        }
        // The means are 2.2 and 1.1 times the unscaled path, which gives 2. Each area grows with
        // the square of its factor, so the closed mean is 4 times the open one.
        EXPECT_NEAR(a["rombergQuotient"][foot]["pathLengthCm"].get_double().value(), 2.0, 1e-6);
        EXPECT_NEAR(a["rombergQuotient"][foot]["ellipseArea95Cm2"].get_double().value(), 4.0, 1e-6);
        EXPECT_TRUE(a["rombergQuotient"][foot]["meanXCm"].error());
    }
    const simdjson::dom::element conditions = a["conditions"];
    ASSERT_EQ(conditions.get_array().size(), 2u);
    EXPECT_EQ(conditions.at(0)["condition"].get_string().value(), "feet together, eyes open, firm");
    EXPECT_EQ(conditions.at(0)["recordings"].get_array().size(), 3u);
    // The factors 1.0, 1.1 and 1.2 have the mean 1.1.
    EXPECT_NEAR(conditions.at(0)["mean"]["left"]["pathLengthCm"].get_double().value(), 1.1 * unit, 1e-4);
    // Their sample SD is sqrt((0.01 + 0 + 0.01) / 2) = 0.1. Dividing by n = 3 would give about
    // 0.082 and fail.
    EXPECT_NEAR(conditions.at(0)["sd"]["left"]["pathLengthCm"].get_double().value(), 0.1 * unit, 1e-4);
    EXPECT_FALSE(conditions.at(1)["eyesClosed"].get_bool().value() == false);

    // The text says the same, headed as the screen heads it.
    const test::CommandResult text = RunCommand(ShellQuote(kFootctl) + " compare --data-root " + ShellQuote(root.string()) + " " +
                                                ShellQuote(closed[0]) + " " + ShellQuote(open[0]));
    ASSERT_EQ(text.exitCode, 0) << text.output;
    const std::vector<std::string> lines = test::OutputLines(text.output);
    // One closed and one open trial are enough for the quotient, and the closed one is given first
    // here.
    const auto heading = std::ranges::find(lines, std::string("Romberg quotient (closed / open)"));
    ASSERT_NE(heading, lines.end()) << text.output;
    // The search starts at the heading, since tables above it can have a row with the same label.
    const auto path = std::find_if(heading, lines.end(), [](const std::string& l) { return l.starts_with("  path length "); });
    ASSERT_NE(path, lines.end());
    EXPECT_EQ(path->substr(36, 12), "       2.000") << *path;
}

}  // namespace
}  // namespace footstation
