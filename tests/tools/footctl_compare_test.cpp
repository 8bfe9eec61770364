// footctl compare on two data files: both recordings' measures as footctl metrics gives them, and
// the ratios B / A, absent where A's measure is 0 or absent.

#include <gtest/gtest.h>
#include <simdjson.h>

#include <algorithm>
#include <fstream>
#include <string>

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
    Pressure1 b = a;
    for (WeighingScaleCapture& s : a.youList) s.posX = s.posY = 100.0f;
    for (WeighingScaleCapture& s : b.zuoList) {
        s.posX *= 2.0f;
        s.posY *= 2.0f;
    }
    const std::string fileA = (dir.path() / "a.txt").string(), fileB = (dir.path() / "b.txt").string();
    std::ofstream(fileA, std::ios::binary) << WriteDataFileText(a);
    std::ofstream(fileB, std::ios::binary) << WriteDataFileText(b);
    const std::string cmd = ShellQuote(kFootctl) + " compare " + ShellQuote(fileA) + " " + ShellQuote(fileB);

    const test::CommandResult json = RunCommand(cmd + " --json --from 1");
    ASSERT_EQ(json.exitCode, 0) << json.output;
    simdjson::dom::parser parser;
    const simdjson::dom::element doc = parser.parse(json.output);
    const RecordingMeasures ma(a, PlateGeometry{}), mb(b, PlateGeometry{});
    const BalanceMeasures expectA = ma.Measure({50, 250}), expectB = mb.Measure({50, 250});
    EXPECT_EQ(doc["a"]["file"].get_string().value(), fileA);
    EXPECT_EQ(doc["b"]["left"]["pathLengthCm"].get_double().value(), *expectB.left.pathLengthCm);
    EXPECT_EQ(doc["a"]["span"]["first"].get_uint64().value(), 50u);
    struct Foot {
        const char* name;
        const CopMeasures &a, &b;
    };
    for (const Foot& f : {Foot{"left", expectA.left, expectB.left}, Foot{"right", expectA.right, expectB.right},
                          Foot{"combined", expectA.combined, expectB.combined}})
        for (const NamedMeasure& n : MeasureRatios(f.a, f.b)) {
            const simdjson::dom::element v = doc["ratio"][f.name][n.name];
            if (n.value)
                EXPECT_EQ(v.get_double().value(), *n.value) << f.name << "." << n.name;
            else
                EXPECT_TRUE(v.is_null()) << f.name << "." << n.name;
        }
    // Twice as far: lengths twice, areas four times, frequencies alike.
    const simdjson::dom::element left = doc["ratio"]["left"];
    EXPECT_NEAR(left["pathLengthCm"].get_double().value(), 2.0, 1e-6);
    EXPECT_NEAR(left["ellipseArea95Cm2"].get_double().value(), 4.0, 1e-6);
    EXPECT_NEAR(left["totalPowerCm2"].get_double().value(), 4.0, 1e-6);
    EXPECT_NEAR(left["medianFrequencyHz"].get_double().value(), 1.0, 1e-9);
    // A's right foot stands still: no ratio of what is 0 or absent in A.
    EXPECT_TRUE(doc["ratio"]["right"]["meanVelocityCmPerS"].is_null());
    EXPECT_TRUE(doc["ratio"]["right"]["meanFrequencyHz"].is_null());
    EXPECT_EQ(doc["ratio"]["right"]["meanYCm"].get_double().value(), *expectB.right.meanYCm / *expectA.right.meanYCm);

    const test::CommandResult text = RunCommand(cmd);
    ASSERT_EQ(text.exitCode, 0) << text.output;
    const std::vector<std::string> lines = test::OutputLines(text.output);  // without CR on Windows
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "A: " + fileA);
    for (const std::string& line : {"B: " + fileB, std::string("ratio B / A")})
        EXPECT_NE(std::ranges::find(lines, line), lines.end()) << line;
    // The ratio table's row comes last.
    const auto path = std::ranges::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) { return l.starts_with("  path length "); });
    ASSERT_NE(path, lines.rend());
    EXPECT_EQ(path->substr(36, 12), "       2.000") << *path;

    for (const std::string& args : {ShellQuote(fileA), ShellQuote(fileA) + " " + ShellQuote(fileB) + " " + ShellQuote(fileB)}) {
        const test::CommandResult r = RunCommand(ShellQuote(kFootctl) + " compare " + args + " 2>&1");
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find("give 2 data files"), std::string::npos) << r.output;
    }
    EXPECT_EQ(RunCommand(ShellQuote(kFootctl) + " compare " + ShellQuote(fileA) + " " + ShellQuote(fileB + ".gone") + " 2>&1").exitCode, 1);
}

}  // namespace
}  // namespace footstation
