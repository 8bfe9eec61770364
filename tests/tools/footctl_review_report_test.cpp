// footctl inspect's review figures: the opening angles, and the metrics at one sample, from a real
// data file.

#include <gtest/gtest.h>

#include <fstream>

#include "storage/data_file.h"
#include "support/run_command.h"
#include "support/test_support.h"

namespace footstation {
namespace {

using test::kFootctl;

// Writes a three-sample recording to a temporary data file and runs the built footctl on it
// through the shell, so each expected figure can be worked out by hand from the points and loads
// given here. One command line serves a text run, a JSON run at one sample and a run past the end.
WeighingScaleCapture At(float x, float y, float sum) {
    WeighingScaleCapture s;
    s.posX = x;
    s.posY = y;
    s.sum = sum;
    return s;
}

TEST(FootctlInspect, ShowsWhatTheReviewShows) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    test::TempDir dir;
    const auto file = (dir.path() / "recording_2024_03_07_10_11_12_123.mp4.txt").string();
    Pressure1 p;
    p.zuoList = {At(0, -100, 25), At(5, 0, 30), At(10, 100, 20)};
    p.youList = {At(-20, 100, 25), At(3, 50, 10), At(0, 0, 30)};
    std::ofstream(file, std::ios::binary) << WriteDataFileText(p);
    const std::string cmd = test::ShellQuote(kFootctl) + " inspect " + test::ShellQuote(file);

    // Left runs from (0, -100) to (10, 100): atan(10/200) is 2.9°. Right spans (0, 0) and (-20,
    // 100): atan(-20/100) is -11.3°.
    const test::CommandResult text = test::RunCommand(cmd);
    ASSERT_EQ(text.exitCode, 0) << text.output;
    EXPECT_NE(text.output.find("opening     left 2.9\u00B0, right -11.3\u00B0"), std::string::npos) << text.output;

    // Sample 1 carries 30 and 10, so the shares are 30/40 and 10/40. The percents match a base of
    // 50, the largest combined load (25+25, 20+30).
    const test::CommandResult json = test::RunCommand(cmd + " --at 1 --json");
    ASSERT_EQ(json.exitCode, 0) << json.output;
    for (const char* member :
         {"\"index\":1,", "\"loads\":{\"left\":\"30\",\"right\":\"10\",\"both\":\"40\"}",
          "\"percents\":{\"left\":\"60\",\"right\":\"20\",\"both\":\"80\"}", "\"shares\":{\"left\":0.75,\"right\":0.25}",
          "\"shareTexts\":{\"left\":\"75%\",\"right\":\"25%\"}", "\"tooltips\":{\"left\":\"30.00\",\"right\":\"10.00\",\"both\":\"40.00\"}",
          "\"centreShare\":0.25,", "\"stanceWidth\":\"20.1cm\""})
        EXPECT_NE(json.output.find(member), std::string::npos) << member << "\n" << json.output;

    // Three samples make 2 the last index; 2>&1 lets the message be found on either stream.
    const test::CommandResult beyond = test::RunCommand(cmd + " --at 3 2>&1");
    EXPECT_EQ(beyond.exitCode, 1);
    EXPECT_NE(beyond.output.find("sample 3 is outside 0"), std::string::npos) << beyond.output;
}

}  // namespace
}  // namespace footstation
