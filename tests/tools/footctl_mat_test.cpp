// footctl simulate --mat, run as a process, received by the station's own mat and plate links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <string>

#include "core/frame_loop.h"
#include "links/udp_manager.h"
#include "links/weighing_scale.h"
#include "support/run_command.h"
#include "support/test_support.h"

namespace footstation {
namespace {

TEST(FootctlSimulate, SendsMatFramesOfTwoFeetThatAgreeWithThePlates) {
    ASSERT_FALSE(test::kFootctl.empty()) << "built without footctl (FOOTSTATION_TOOLS=OFF): this test cannot run";
    TestFrameDriver driver;
    UDPManager mat;
    WeighingScale left, right;
    mat.ip = left.bindAddress = right.bindAddress = "127.0.0.1";
    mat.port = left.port = right.port = 0;
    mat.queueCapacity = left.queueCapacity = right.queueCapacity = 1000;  // keep every frame
    driver.loop.Add(mat);
    driver.loop.Add(left);
    driver.loop.Add(right);
    driver.RunFrames(1);
    ASSERT_TRUE(mat.error.empty() && left.error.empty() && right.error.empty());

    // A person standing still, 400 N on the left foot and 300 N on the right, from the first
    // datagram on.
    test::TempDir dir;
    const auto trial = dir.path() / "trial.txt";
    {
        std::ofstream out(trial);
        out << "Time\tLGRF_Y\tRGRF_Y\tLCOP_X\tLCOP_Z\tRCOP_X\tRCOP_Z\n";
        for (int i = 0; i <= 20; ++i)
            out << i * 0.1 << "\t400\t300\t" << 0.2 + 0.001 * i << "\t-0.08\t0.2\t0.08\n";
    }
    const std::string command = test::kFootctl + " simulate --replay " + trial.string() +
                                " --duration 1 --mat-rate 20 --left 127.0.0.1:" +
                                std::to_string(left.BoundPort()) + " --right 127.0.0.1:" +
                                std::to_string(right.BoundPort()) + " --mat 127.0.0.1:" +
                                std::to_string(mat.BoundPort()) + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // Loopback delivers what was sent; the link may still be working through it.
    ASSERT_TRUE(test::WaitFor([&] { return mat.FrameCount() >= 15; })) << mat.FrameCount();
    EXPECT_EQ(mat.IgnoredCount() + mat.FailedCount(), 0u);

    MatCellList last;
    while (auto frame = mat.colorQueue.TryTake()) last = std::move(*frame);
    double leftSum = 0, rightSum = 0;
    for (std::size_t k = 0; k < kMatCells; ++k) (k % 32 < 16 ? leftSum : rightSum) += last[k];
    ASSERT_GT(leftSum, 0);
    ASSERT_GT(rightSum, 0);

    // The plates' last datagrams: the left foot's share of the load, as the mat shows it.
    auto total = [](WeighingScale& link) {
        std::optional<PlateReading> latest;
        while (auto l = link.weighingScaleQueue.TryTake()) latest = std::move(l);
        double sum = 0;
        for (const std::int32_t reading : latest->readings) sum += reading;
        return sum;
    };
    const double l = total(left), r = total(right);
    EXPECT_NEAR(leftSum / (leftSum + rightSum), l / (l + r), 0.05);
}

}  // namespace
}  // namespace footstation
