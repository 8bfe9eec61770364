// footctl monitor as a user runs it: its "dropped" figure counts every datagram a plate link did
// not deliver, bad ones included.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/run_command.h"
#include "support/test_support.h"

namespace footstation {
namespace {

TEST(FootctlMonitor, DroppedCountsTheBadDatagramsToo) {
    ASSERT_FALSE(test::kFootctl.empty()) << "footctl was not built";
    // Port 0 lets the system choose free ports, so the test cannot know them until footctl prints
    // them. The first loop stops at that line and leaves the rest of the pipe for the second loop.
    std::FILE* pipe = test::OpenPipe(test::ShellQuote(test::kFootctl) +
                                     " monitor --left-port 0 --right-port 0 --bind 127.0.0.1 --duration 2.5 2>&1");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char line[4096];
    int leftPort = 0, rightPort = 0;
    while (std::fgets(line, sizeof line, pipe)) {
        output += line;
        if (std::sscanf(line, "monitoring plates on ports %d (left) and %d (right)", &leftPort, &rightPort) == 2) break;
    }
    ASSERT_GT(leftPort, 0) << output;
    test::LoopbackSender sender;
    // Seven datagrams of five bytes are too short to be a plate's, and the right plate gets one
    // good one.
    for (int i = 0; i < 7; ++i) sender.Send(static_cast<std::uint16_t>(leftPort), std::string("short"));
    sender.Send(static_cast<std::uint16_t>(rightPort), test::PlateDatagram(1, 2, 3, 4));
    std::string last;
    // Reading goes on until footctl exits. The last line with the figure is kept, since earlier
    // ones may predate the datagrams.
    while (std::fgets(line, sizeof line, pipe)) {
        output += line;
        if (std::string(line).find("dropped") != std::string::npos) last = line;
    }
    EXPECT_EQ(test::ClosePipe(pipe), 0) << output;
    EXPECT_NE(last.find("dropped 7/0"), std::string::npos) << output;
}

}  // namespace
}  // namespace footstation
