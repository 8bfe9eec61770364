// footctl export --format and footctl import on real files: the formats' files written (never over
// another), the refusals with their exit status, and an imported trial measured by footctl
// metrics.

#include <gtest/gtest.h>
#include <simdjson.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/c3d_file.h"
#include "review/review_fixture.h"
#include "storage/data_file.h"
#include "support/run_command.h"
#include "support/test_support.h"

namespace footstation {
namespace {

using test::kFootctl;
using test::RunCommand;
using test::ShellQuote;

// Gives each test a folder with one uncalibrated data file in it. Members are initialised in the
// order of their declaration, so dir has to stay above data, whose path is built from it.
struct FootctlExchange : ::testing::Test {
    test::TempDir dir;
    std::filesystem::path data = dir.path() / "recording_2024_03_07_10_11_12_123.mp4.txt";

    // A fatal failure here keeps the test's body from running, so the tests need no check of their
    // own that footctl exists. The file holds 100 samples, 2 s at 50 a second, with the left load
    // cycling through 30 to 34.
    void SetUp() override {
        ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
        std::ofstream(data, std::ios::binary)
            << WriteDataFileText(test::MakeRecording(100, [](int k) { return 30.0f + static_cast<float>(k % 5); },
                                                     [](int) { return 28.0f; }));
    }
    // Writes the calibration of both plates beside the data file, under its full name with .meta
    // added. It is separate from SetUp so that a test can first see how an uncalibrated file is
    // treated.
    void Calibrate() {
        std::ofstream(data.string() + ".meta", std::ios::binary)
            << R"({"calibration":{"left":{"kgPerUnit":0.1,"date":"2026-12-25T14:50:00"},"right":{"kgPerUnit":0.1,"date":"2026-12-25T14:50:00"}}})";
    }
    // The options go into the command as they are, so a caller has to quote the paths in them.
    // Error messages are merged into the output for the checks on their text.
    test::CommandResult Export(const std::string& options) {
        return RunCommand(ShellQuote(kFootctl) + " export " + ShellQuote(data.string()) + " " + options + " 2>&1");
    }
};

TEST_F(FootctlExchange, ExportsEachFormatAsANewFile) {
    const std::string c3d = (dir.path() / "out.c3d").string();
    // Without a calibration C3D and .mot are refused, and nothing is written.
    for (const std::string format : {"c3d", "mot"}) {
        // Both formats aim at the same path, which must still be free for the export that succeeds
        // later on.
        const test::CommandResult refused = Export("--format " + format + " --out " + ShellQuote(c3d));
        EXPECT_EQ(refused.exitCode, 1) << refused.output;
        EXPECT_NE(refused.output.find("neither plate was calibrated"), std::string::npos) << refused.output;
        EXPECT_FALSE(std::filesystem::exists(c3d));
    }
    Calibrate();
    // The silent spans kept beside the data file become events.
    std::ofstream(dir.path() / "recording_2024_03_07_10_11_12_123.mp4.silent", std::ios::binary) << "right 10 20\n";
    const test::CommandResult written = Export("--format c3d --out " + ShellQuote(c3d));
    ASSERT_EQ(written.exitCode, 0) << written.output;
    const std::string bytes = test::ReadFile(c3d);
    const C3dRead read = ReadC3d(bytes);
    ASSERT_TRUE(read.file) << read.error;
    // One frame for each sample of the data file.
    EXPECT_EQ(read.file->frames, 100u);
    EXPECT_EQ(read.file->Strings("EVENT", "LABELS"), (std::vector<std::string>{"Start", "Stop", "Plate silent", "Plate back"}));
    // Each event takes two numbers, minutes and then seconds. The last of 100 samples lies at 99 /
    // 50 = 1.98 s, and the silent span from 10 to 20 gives 0.2 s and 0.4 s. The literals are
    // floats because C3D stores 32-bit values, and 0.2f widened to double differs from 0.2.
    EXPECT_EQ(read.file->Numbers("EVENT", "TIMES"), (std::vector<double>{0, 0, 0, 1.98f, 0, 0.2f, 0, 0.4f}));
    // The same again: the file is there, and stays as it is.
    const test::CommandResult again = Export("--format c3d --out " + ShellQuote(c3d));
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.output.find("is there already"), std::string::npos) << again.output;
    // The refusal must leave every byte of the first export in place.
    EXPECT_EQ(test::ReadFile(c3d), bytes);

    const std::string tsv = (dir.path() / "out.tsv").string();
    const test::CommandResult table = Export("--format tsv --out " + ShellQuote(tsv));
    ASSERT_EQ(table.exitCode, 0) << table.output;
    // A TSV export writes two files and prints both paths; the second is the JSON that describes
    // the table, named after it with the extension changed.
    EXPECT_EQ(test::OutputLines(table.output).at(1), (dir.path() / "out.json").string());
    simdjson::dom::parser parser;
    EXPECT_EQ(parser.parse(test::ReadFile(dir.path() / "out.json"))["SamplingFrequency"].get_int64().value(), 50);

    const test::CommandResult mot = Export("--format mot");  // to standard output
    ASSERT_EQ(mot.exitCode, 0) << mot.output;
    const std::vector<std::string> motLines = test::OutputLines(mot.output);  // CR LF from a Windows console program
    ASSERT_GT(motLines.size(), 3u);
    EXPECT_EQ(motLines[2], "nRows=100");
    // 100 rows, as nRows says, and 7 lines of head before them.
    EXPECT_EQ(motLines.size(), 107u);

    // Usage errors, status 2: a format that is not known, and the two formats that cannot go to
    // standard output. A refused export, as above, has status 1.
    for (const std::string bad : {"--format xls", "--format c3d", "--format tsv"}) {
        const test::CommandResult usage = Export(bad);
        EXPECT_EQ(usage.exitCode, 2) << bad;
        EXPECT_NE(usage.output.find(bad == "--format xls" ? "csv, c3d, mot or tsv" : "needs --out"), std::string::npos) << usage.output;
    }
}

TEST_F(FootctlExchange, ImportedTrialIsMeasured) {
    const std::string root = (dir.path() / "root").string();
    // Standard error stays out of this output, because its first line is used as a path below.
    const test::CommandResult imported =
        RunCommand(ShellQuote(kFootctl) + " import " + ShellQuote(std::string(FOOTSTATION_SHARED_DATA_DIR) + "/PDS13CF1grf.txt") +
                   " --data-root " + ShellQuote(root));
    ASSERT_EQ(imported.exitCode, 0) << imported.output;
    const std::string file = test::OutputLines(imported.output).at(0);
    // The imported trial lands in the data root's own data folder, where recordings are kept, with
    // its .meta beside it.
    EXPECT_EQ(std::filesystem::path(file).parent_path(), std::filesystem::path(root) / "yalidian");
    EXPECT_TRUE(std::filesystem::exists(file + ".meta"));
    const test::CommandResult metrics = RunCommand(ShellQuote(kFootctl) + " metrics " + ShellQuote(file) + " --json");
    ASSERT_EQ(metrics.exitCode, 0) << metrics.output;
    simdjson::dom::parser parser;
    const simdjson::dom::element doc = parser.parse(metrics.output);
    EXPECT_EQ(doc["span"]["samples"].get_uint64().value(), 3000u);
    // A positive area shows that the centres of pressure came through the import, not just the
    // number of samples.
    EXPECT_GT(doc["combined"]["ellipseArea95Cm2"].get_double().value(), 0.0);

    // This table has the time and both loads but no centre-of-pressure columns; the refusal has to
    // name all four that are absent.
    const std::string bad = (dir.path() / "bad.txt").string();
    std::ofstream(bad) << "Time\tLGRF_Y\tRGRF_Y\n0\t300\t300\n";
    const test::CommandResult refused = RunCommand(ShellQuote(kFootctl) + " import " + ShellQuote(bad) + " --data-root " +
                                                   ShellQuote(root) + " 2>&1");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("LCOP_X, LCOP_Z, RCOP_X and RCOP_Z"), std::string::npos) << refused.output;
}

}  // namespace
}  // namespace footstation
