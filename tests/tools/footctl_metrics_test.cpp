// footctl metrics and footctl export on data files: the measures as the station computes them,
// and CSV that another program (python3's csv module) reads back as the data file's values.

#include <gtest/gtest.h>
#include <simdjson.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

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

// 200 samples; the left foot steps on after 10.
Pressure1 Recording() {
    // The left load is 0 for k below 10 and then runs from 30 to 36 with k % 7, while the right
    // load runs from 25 to 27 in steps of 0.5. The sample counts that the tests below expect, such
    // as 140 and 170 for the left foot, rest on that boundary at 10, so they must change with it.
    Pressure1 p = test::MakeRecording(
        200, [](int k) { return k < 10 ? 0.0f : 30.0f + static_cast<float>(k % 7); },
        [](int k) { return 25.0f + static_cast<float>(k % 5) * 0.5f; });
    return p;
}

// The unnamed ofstream is destroyed at the end of its statement, which flushes and closes the file
// before the path is returned, so a footctl started next can read all of it. Binary mode keeps the
// line ends just as WriteDataFileText made them.
std::string WriteFile(const test::TempDir& dir, const std::string& name, const Pressure1& p) {
    const std::string file = (dir.path() / name).string();
    std::ofstream(file, std::ios::binary) << WriteDataFileText(p);
    return file;
}

TEST(FootctlMetrics, PrintsTheMeasuresOfASpan) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    test::TempDir dir;
    const Pressure1 p = Recording();
    const std::string file = WriteFile(dir, "recording_2024_03_07_10_11_12_123.mp4.txt", p);
    const std::string cmd = ShellQuote(kFootctl) + " metrics " + ShellQuote(file);

    // Times turn into indices at 50 samples a second, with the end left out: 0.1 s is index 5 and
    // 3 s is index 150, so the span holds samples 5 to 149, 145 in all. The plate options must
    // agree with the PlateGeometry below, or the expected measures would be for other plates.
    const test::CommandResult json = RunCommand(cmd + " --json --from 0.1 --to 3 --plate-size 20x40 --plate-distance 30");
    ASSERT_EQ(json.exitCode, 0) << json.output;
    const PlateGeometry plates{20.0, 40.0, 30.0};
    // Measure takes the first index and a number of samples, not an end index. The expected values
    // come from the same recording in memory, so a difference points at footctl's reading of the
    // file, its options or its printing.
    const BalanceMeasures expected = RecordingMeasures(p, plates).Measure({5, 145});
    simdjson::dom::parser parser;
    const simdjson::dom::element doc = parser.parse(json.output);
    EXPECT_EQ(doc["span"]["first"].get_uint64().value(), 5u);
    EXPECT_EQ(doc["span"]["samples"].get_uint64().value(), 145u);
    EXPECT_EQ(doc["left"]["samples"].get_uint64().value(), 140u);  // 5 … 9 carry no left load
    struct Block {
        const char* name;
        const CopMeasures& m;
    };
    // Both sides are unwrapped with value(), so each measure must exist for this span. A span too
    // short for one of them needs the null check used further down instead.
    for (const Block& b : {Block{"left", expected.left}, Block{"right", expected.right}, Block{"combined", expected.combined}})
        for (const NamedMeasure& n : NamedMeasures(b.m))  // shortest round-trip digits: exactly the same double
            EXPECT_EQ(doc[b.name][n.name].get_double().value(), n.value.value()) << b.name << "." << n.name;
    for (const NamedMeasure& n : NamedMeasures(expected.load))
        EXPECT_EQ(doc["load"][n.name].get_double().value(), n.value.value()) << n.name;

    // Two samples: no ellipse (null); the text form says "-".
    const test::CommandResult two = RunCommand(cmd + " --json --from 1 --to 1.04");
    // 1 s to 1.04 s is index 50 up to but not including 52, so only samples 50 and 51 are
    // measured. That is enough for a path length but not for an ellipse.
    ASSERT_EQ(two.exitCode, 0) << two.output;
    EXPECT_NE(two.output.find("\"pathLengthCm\":"), std::string::npos);
    EXPECT_NE(two.output.find("\"ellipseArea95Cm2\":null"), std::string::npos) << two.output;
    const test::CommandResult text = RunCommand(cmd + " --from 1 --to 1.04");
    ASSERT_EQ(text.exitCode, 0) << text.output;
    const std::vector<std::string> lines = test::OutputLines(text.output);
    EXPECT_NE(std::ranges::find(lines, "  span     1.00 s to 1.04 s: 2 samples from index 50"), lines.end()) << text.output;
    EXPECT_NE(text.output.find("95% ellipse area (cm\u00B2)"), std::string::npos) << text.output;

    // The arguments are added after the data file's name, so each case differs from a working
    // command only in the option under test.
    struct Failure {
        std::string args;
        int exitCode;
        const char* says;
    };
    // These are a size with no x in it, a negative distance, a span that ends before it starts,
    // and a time that is not a number. The last needs its own check in the program, because nan
    // compares false with both ends of a range and can slip through a plain test of limits.
    for (const Failure& f : {Failure{" --plate-size 16", 2, "--plate-size takes WIDTHxLENGTH"},
                             Failure{" --plate-distance -3", 2, "--plate-distance takes"},
                             Failure{" --from 3 --to 2", 2, "--to must come after --from"},
                             Failure{" --from nan", 2, "--from takes"}}) {
        // The messages are looked for in r.output, so standard error is joined to standard output
        // here.
        const test::CommandResult r = RunCommand(cmd + f.args + " 2>&1");
        EXPECT_EQ(r.exitCode, f.exitCode) << f.args;
        EXPECT_NE(r.output.find(f.says), std::string::npos) << r.output;
    }
    // The command line is well formed here and only the file is absent, so the exit code is 1,
    // where the malformed options above give 2.
    const test::CommandResult missing = RunCommand(ShellQuote(kFootctl) + " metrics " + ShellQuote(file + ".gone") + " 2>&1");
    EXPECT_EQ(missing.exitCode, 1) << missing.output;
}

// Reads the CSV with the csv module and the data file with the json module; every stored value
// must be the data file's 32-bit value, every cm value the conversion in double precision.
const char* kCheckCsv = R"PY(
import csv, json, math, struct, sys
f32 = lambda v: struct.unpack('<f', struct.pack('<f', float(v)))[0]
data = json.load(open(sys.argv[1]))
rows = list(csv.DictReader(open(sys.argv[2], newline='')))
assert len(rows) == len(data['zuoList']), (len(rows), len(data['zuoList']))
half_w, half_l, d = 16 * 0.5, 30 * 0.5, 20.0
for i, row in enumerate(rows):
    assert int(row['index']) == i and float(row['time_s']) == i / 50.0, row
    loads = {}
    for foot, key in (('left', 'zuoList'), ('right', 'youList')):
        s = data[key][i]
        for name in ('sum', 'TopLeft', 'TopRight', 'BottomLeft', 'BottomRight', 'posX', 'posY'):
            a, b = f32(row[foot + '_' + name]), f32(s[name])
            assert (math.isnan(a) and math.isnan(b)) or (a == b and math.copysign(1, a) == math.copysign(1, b)), (i, foot, name, row[foot + '_' + name], s[name])
        x, y = float(row[foot + '_copX_cm']), float(row[foot + '_copY_cm'])
        ex, ey = f32(s['posX']) / 548.0 * half_w, f32(s['posY']) / 1057.0 * half_l
        assert (math.isnan(x) and math.isnan(ex)) or x == ex, (i, foot, x, ex)
        assert (math.isnan(y) and math.isnan(ey)) or y == ey, (i, foot, y, ey)
        loads[foot] = (f32(s['sum']), ex, ey)
    (L, lx, ly), (R, rx, ry) = loads['left'], loads['right']
    L, R = (L if L >= 0.5 else 0.0), (R if R >= 0.5 else 0.0)  # a foot carries load from 0.5 total units
    cx, cy = row['combined_copX_cm'], row['combined_copY_cm']
    ex = (L * (-d / 2 - lx) + R * (d / 2 + rx)) / (L + R) if L + R > 0 else math.nan
    ey = (L * ly + R * ry) / (L + R) if L + R > 0 else math.nan
    if math.isfinite(ex) and math.isfinite(ey):
        assert math.isclose(float(cx), ex, rel_tol=1e-12, abs_tol=1e-12), (i, cx, ex)
        assert math.isclose(float(cy), ey, rel_tol=1e-12, abs_tol=1e-12), (i, cy, ey)
    else:
        assert cx == '' and cy == '', (i, cx, cy)
print('ok', len(rows))
)PY";

// The spans kept beside the data file: a silent left plate's and a damaged right one's samples are
// left out of the measures, and both forms name them with their times.
TEST(FootctlMetrics, LeavesOutAndNamesSilentSpans) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    test::TempDir dir;
    const Pressure1 p = Recording();
    const std::string file = WriteFile(dir, "recording_2024_03_07_10_11_12_123.mp4.txt", p);
    // The spans file has the data file's name with .silent in place of .txt. Each line gives a
    // plate, a first index and an end index that is not included: 40 60 is 20 samples and 100 110
    // is 10. The third line, of kind device, covers right samples 0 to 29 but must take nothing
    // out of the measures.
    std::ofstream(dir.path() / "recording_2024_03_07_10_11_12_123.mp4.silent", std::ios::binary)
        << "left 40 60\nright 100 110 damaged\nright 0 30 device 10.0.0.1 10.0.0.2\n";
    const std::string cmd = ShellQuote(kFootctl) + " metrics " + ShellQuote(file);

    const test::CommandResult json = RunCommand(cmd + " --json");
    ASSERT_EQ(json.exitCode, 0) << json.output;
    // Only two of the three spans are passed in, since the device line is not a gap in the data.
    // The flag that opens each span is false for the left plate and true for the right.
    const BalanceMeasures expected =
        RecordingMeasures(p, PlateGeometry{}, kRecordingRateHz, {{false, 40, 60, SilentSpan::Kind::Silent, ""}, {true, 100, 110, SilentSpan::Kind::Damaged, ""}})
            .MeasureAll();
    simdjson::dom::parser parser;
    const simdjson::dom::element doc = parser.parse(json.output);
    EXPECT_EQ(doc["left"]["samples"].get_uint64().value(), 170u);  // 200 − 10 without load − 20 silent
    EXPECT_EQ(doc["left"]["leftOut"].get_uint64().value(), 20u);
    EXPECT_EQ(doc["right"]["samples"].get_uint64().value(), 190u);
    EXPECT_EQ(doc["right"]["leftOut"].get_uint64().value(), 10u);
    // The load measures need both plates, so a gap on either one costs them the sample. The two
    // gaps do not overlap, which makes the count 20 + 10 = 30.
    EXPECT_EQ(doc["load"]["leftOut"].get_uint64().value(), 30u);
    for (const auto& [name, m] : {std::pair<const char*, const CopMeasures&>{"left", expected.left}, {"right", expected.right},
                                  {"combined", expected.combined}})
        for (const NamedMeasure& n : NamedMeasures(m))
            EXPECT_EQ(doc[name][n.name].get_double().value(), n.value.value()) << name << "." << n.name;
    EXPECT_EQ(doc["load"]["meanLeft"].get_double().value(), expected.load.meanLeft.value());
    const simdjson::dom::array spans = doc["leftOutSpans"].get_array().value();
    // Two entries, not three: the device line must not be listed as a span left out.
    ASSERT_EQ(spans.size(), 2u);
    const simdjson::dom::element silent = spans.at(0).value();
    EXPECT_EQ(std::string_view(silent["plate"].get_string().value()), "left");
    EXPECT_EQ(std::string_view(silent["kind"].get_string().value()), "silent");
    // Index 40 at 50 samples a second is 0.8 s and index 60 is 1.2 s. The comparison can be exact
    // because a correctly rounded division gives the same double as the literal.
    EXPECT_EQ(silent["fromS"].get_double().value(), 0.8);
    EXPECT_EQ(silent["toS"].get_double().value(), 1.2);
    EXPECT_EQ(silent["samplesLeftOut"].get_uint64().value(), 20u);
    EXPECT_EQ(std::string_view(spans.at(1).value()["kind"].get_string().value()), "damaged");

    // A span that meets only part of the silence counts that part.
    const test::CommandResult part = RunCommand(cmd + " --json --from 1 --to 3");
    // This span is samples 50 to 149, and the left plate's silence is 40 to 59, so they share 50
    // to 59, which is 10 samples. The totals and the listed span must both show the shared part,
    // not the full 20.
    ASSERT_EQ(part.exitCode, 0) << part.output;
    const simdjson::dom::element partDoc = parser.parse(part.output);
    EXPECT_EQ(partDoc["left"]["leftOut"].get_uint64().value(), 10u);
    EXPECT_EQ(partDoc["leftOutSpans"].at(0)["samplesLeftOut"].get_uint64().value(), 10u);

    const test::CommandResult text = RunCommand(cmd);
    ASSERT_EQ(text.exitCode, 0) << text.output;
    // The text form names a damaged span as a damaged journal and a silent one as silent, in the
    // order of the spans file, with the times of the JSON form to two decimals.
    EXPECT_NE(text.output.find("left out left plate silent 0.80 s – 1.20 s (20 samples); right plate: journal damaged 2.00 s – 2.20 s (10 samples)"),
              std::string::npos)
        << text.output;
    EXPECT_NE(text.output.find("30 left out)"), std::string::npos) << text.output;
}

TEST(FootctlExport, CsvReadsBackAsTheDataFile) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    test::TempDir dir;
    const std::string script = (dir.path() / "check_csv.py").string();
    std::ofstream(script) << kCheckCsv;

    // A recording footctl record wrote from a replayed real trial, and one with the data file's
    // awkward numbers: tenths, tiny and huge values, -0, the non-finite values, feet without load.
    Pressure1 odd = Recording();
    // The values go to three places. Left posX takes them in samples 0 to 8, where the left foot
    // has no load, right TopLeft in 1 to 9, and right sum in 20 to 28. A right sum of 0.1 is under
    // the script's 0.5 threshold and counts as no load, as do nan and negative infinity, while
    // positive infinity leaves the combined centre undefined, so its cells must be empty.
    const float awkward[] = {0.1f, 1E-05f, -0.0f, 3.4028235E+38f, 1.4E-45f, 548.0f, std::nanf(""), INFINITY, -INFINITY};
    for (std::size_t k = 0; k < std::size(awkward); ++k) {
        odd.zuoList[k].posX = odd.youList[k + 1].TopLeft = awkward[k];
        odd.youList[k + 20].sum = awkward[k];
    }
    const std::string files[] = {std::string(FOOTSTATION_FIXTURES_DIR) + "/data_file/pds13cf1_replay.txt",
                                 WriteFile(dir, "odd.txt", odd)};
    int n = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // The counter gives each export a new name. With a shared name the second file's export
        // would be refused, as the check at the end of the loop shows.
        const std::string csv = (dir.path() / ("export" + std::to_string(++n) + ".csv")).string();
        // No plate size or distance is given, so the script's 16 by 30 plates, 20 apart, have to
        // equal footctl's defaults. If those change, kCheckCsv must change with them.
        const std::string cmd = ShellQuote(kFootctl) + " export " + ShellQuote(file);
        const test::CommandResult r = RunCommand(cmd + " --out " + ShellQuote(csv));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output, csv + "\n");
        // A failed assert in the script ends python3 with a non-zero code and a traceback on
        // standard error, which is joined to the output so that the failing row shows up in the
        // test's message.
        const test::CommandResult check = RunCommand("python3 " + ShellQuote(script) + " " + ShellQuote(file) + " " +
                                                     ShellQuote(csv) + " 2>&1");
        EXPECT_EQ(check.exitCode, 0) << check.output;
        EXPECT_EQ(check.output.rfind("ok ", 0), 0u) << check.output;

        // Without --out the same text goes to standard output; an existing file is never replaced.
        EXPECT_EQ(RunCommand(cmd).output, test::ReadFile(csv));
        const test::CommandResult again = RunCommand(cmd + " --out " + ShellQuote(csv) + " 2>&1");
        EXPECT_EQ(again.exitCode, 1) << again.output;
    }
    // The script looks columns up by name and would accept them in another order, so this check
    // pins the order of the first ones. The 60 characters end in the middle of the sixth column's
    // name.
    EXPECT_EQ(test::ReadFile(dir.path() / "export1.csv").substr(0, 60),
              "index,time_s,left_sum,left_TopLeft,left_TopRight,left_Bottom");
}

}  // namespace
}  // namespace footstation
