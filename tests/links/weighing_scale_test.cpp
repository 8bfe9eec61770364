#include "links/weighing_scale.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/frame_loop.h"
#include "core/log.h"
#include "support/test_support.h"

namespace footstation {
namespace {

using test::LoopbackSender;
using test::WaitFor;

// Borrows the string's storage and takes the length from size(), so embedded zero bytes count; the
// string must outlive the span.
std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A started plate link on an ephemeral loopback port.
struct LinkFixture : ::testing::Test {
    TestFrameDriver driver;
    WeighingScale link;
    LoopbackSender sender;
    void SetUp() override {
        // Port 0 lets the system pick a free port, so runs side by side do not collide; BoundPort
        // gives the real number.
        link.port = 0;
        link.bindAddress = "127.0.0.1";
        driver.loop.Add(link);
        driver.RunFrames(1);
        ASSERT_TRUE(link.error.empty()) << link.error;
        ASSERT_NE(link.BoundPort(), 0);
    }
    void Send(const std::string& bytes) { sender.Send(link.BoundPort(), bytes); }
};

TEST(CutScaleDatagram, CutsFourRecordsAndIgnoresLeadBytesAndTheRest) {
    struct Case {
        std::string datagram;
        bool queued;
        std::vector<std::string> joins;
    };
    // Lead bytes 0, 9, A and 0xff, then 12 bytes past the 28 that are read. The literal is split
    // after \xff because a hex escape would swallow the digits that follow.
    const std::string forty = "0000001" "9000002" "A000003" "\xff" "000004" "XXXXXXXXXXXX";
    // Record k covers bytes 7k to 7k + 6: the first is skipped and the other six become join, so
    // four records need 28 bytes. In the second case record 1 is bytes 7 to 13, giving "   200".
    // The last case passes its length because the string would otherwise end at the first zero
    // byte.
    const Case cases[] = {
        {std::string(27, '1'), false, {}},
        {"=   100=   200=   300=   400", true, {"   100", "   200", "   300", "   400"}},
        {forty, true, {"000001", "000002", "000003", "000004"}},
        {"1abcdef2ghijkl3mnopqr4stuvwx", true, {"abcdef", "ghijkl", "mnopqr", "stuvwx"}},
        {std::string("\0" "12\0\0\0\0" "\0" "000000" "\0" "000000" "\0" "000000", 28), true,
         {std::string("12\0\0\0\0", 6), "000000", "000000", "000000"}},
    };
    for (const Case& c : cases) {
        std::string why;
        auto list = CutScaleDatagram(Bytes(c.datagram), &why);
        ASSERT_EQ(list.has_value(), c.queued) << c.datagram.size() << " bytes";
        if (!list) {
            EXPECT_NE(why.find("27 bytes"), std::string::npos) << why;
            continue;
        }
        ASSERT_EQ(list->size(), 4u);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ((*list)[k].join, c.joins[k]);
            EXPECT_EQ((*list)[k].pm, 0);
        }
    }
}

TEST_F(LinkFixture, QueuesDatagramsInOrderAndLogsShortOnes) {
    ScopedLogCapture log;
    Send(std::string(27, '0'));
    Send(test::PlateDatagram(1, 2, 3, 4));
    ASSERT_TRUE(WaitFor([&] { return link.weighingScaleQueue.Count() == 1; }));
    EXPECT_EQ(link.FailedCount(), 1u);
    EXPECT_TRUE(log.sink().Contains("shorter than 28"));
    auto list = link.weighingScaleQueue.TryTake();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->readings[0], 1);
    EXPECT_EQ(list->readings[3], 4);
}

TEST_F(LinkFixture, DropsTheOldestAtTheCap) {
    // A full queue keeps the newest second of data.
    for (int i = 0; i < 60; ++i) Send(test::PlateDatagram(i, 0, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return link.ReceivedCount() == 60; }));
    EXPECT_EQ(link.weighingScaleQueue.Count(), 50u);
    EXPECT_EQ(link.DroppedCount(), 10u);
    EXPECT_EQ(link.weighingScaleQueue.TryTake()->readings[0], 10);
}

TEST_F(LinkFixture, DisableEndsAWaitingReceivePromptlyAndTheLinkStaysClosed) {
    const auto before = std::chrono::steady_clock::now();
    // Nothing has been sent, so the stop has to interrupt a waiting receive rather than count on
    // traffic to end it.
    link.SetEnabled(false);
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_LT(took, test::kPromptStop);
    EXPECT_FALSE(link.IsRunning());
    link.SetEnabled(true);
    driver.RunFrames(2);
    EXPECT_FALSE(link.IsRunning());
    // The port was released: another socket can bind it.
    UdpSocket again;
    EXPECT_NO_THROW(again.Bind(kLoopbackAddress, link.BoundPort()));
}

// A flood of bad datagrams is counted in full but logged only up to a budget a second; the
// summary lines count the rest, so the log still accounts for every failure.
TEST_F(LinkFixture, FailuresAreAllCountedButOnlyTheFirstOfASecondLogged) {
    ScopedLogCapture log;
    for (int i = 0; i < 300; ++i) Send("short");
    // A burst can overflow the socket's receive buffer; without the datagrams lost there the sum
    // might not reach 300.
    ASSERT_TRUE(WaitFor([&] { return link.FailedCount() + link.KernelDroppedCount() == 300; }));
    const std::string where = "plate link on port " + std::to_string(link.BoundPort()) + ": ";
    // Reads the log afresh on each call, so the call after the flush sees the summary as well.
    auto lines = [&] {
        std::vector<std::string> out;
        for (const auto& e : log.sink().Entries())
            if (e.line.rfind(where, 0) == 0 && e.line.find("shorter than 28") != std::string::npos) out.push_back(e.line);
        return out;
    };
    // 20 a second: the 300 arrive within one second, or at worst straddle two.
    EXPECT_GE(lines().size(), 20u);
    EXPECT_LE(lines().size(), 40u);

    Log::FlushRepeats();  // as at shutdown: the count of what was held back
    std::uint64_t accounted = 0;
    for (const std::string& l : lines()) {
        const auto more = l.find(" (and ");
        // A plain line stands for one failure, a summary for itself plus the number after the six
        // characters of " (and ". If all 300 fail within one second, 20 plain lines give 20 and a
        // summary with 279 gives 280.
        accounted += more == std::string::npos ? 1 : 1 + std::stoull(l.substr(more + 6));
    }
    EXPECT_EQ(accounted, link.FailedCount());
    EXPECT_LE(lines().size(), 41u);
}

TEST(WeighingScale, TakenPortSetsTheErrorAndRunsNoThread) {
    UdpSocket holder;
    holder.Bind(kLoopbackAddress, 0);
    TestFrameDriver driver;
    WeighingScale link;
    link.bindAddress = "127.0.0.1";
    link.port = holder.LocalPort();
    ScopedLogCapture log;
    driver.loop.Add(link);
    driver.RunFrames(1);
    EXPECT_EQ(link.failure.code, LinkFailure::AddressInUse);
    EXPECT_EQ(link.error, "error: " + link.failure.message);
    EXPECT_FALSE(link.IsRunning());
    EXPECT_EQ(link.weighingScaleQueue.Count(), 0u);
}

TEST(WeighingScale, DropsDatagramsFromSendersOutsideTheAcceptedNetworks) {
    TestFrameDriver driver;
    WeighingScale link;
    link.port = 0;
    link.bindAddress = "127.0.0.1";
    link.acceptedSenders = {"192.168.0.0/16"};  // loopback not accepted
    driver.loop.Add(link);
    driver.RunFrames(1);
    LoopbackSender sender;
    sender.Send(link.BoundPort(), test::PlateDatagram(1, 1, 1, 1));
    // The rejection count shows that the datagram did arrive, so the empty queue is the filter's
    // doing and not a matter of timing.
    ASSERT_TRUE(WaitFor([&] { return link.RejectedSenderCount() == 1; }));
    EXPECT_EQ(link.weighingScaleQueue.Count(), 0u);
}

// With ADDRESS:PORT the plate's own socket alone gets through; a bad setting is a set-up failure.
TEST(WeighingScale, AnExpectedSenderWithAPortTakesThatSocketAlone) {
    LoopbackSender plate, other;
    TestFrameDriver driver;
    WeighingScale link, bad;
    link.port = bad.port = 0;
    link.bindAddress = bad.bindAddress = "127.0.0.1";
    link.expectedSender = "127.0.0.1:" + std::to_string(plate.socket().LocalPort());
    bad.expectedSender = "plate.local";
    ScopedLogCapture log;
    driver.loop.Add(link);
    driver.loop.Add(bad);
    driver.RunFrames(1);
    ASSERT_TRUE(link.error.empty()) << link.error;
    EXPECT_EQ(bad.failure.code, LinkFailure::BadSetting);
    EXPECT_FALSE(bad.IsRunning());
    other.Send(link.BoundPort(), test::PlateDatagram(9, 9, 9, 9));
    plate.Send(link.BoundPort(), test::PlateDatagram(1, 2, 3, 4));
    ASSERT_TRUE(WaitFor([&] { return link.ReceivedCount() == 1; }));
    auto list = link.weighingScaleQueue.TryTake();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->readings[0], 1);
    EXPECT_EQ(link.weighingScaleQueue.Count(), 0u);
    EXPECT_EQ(link.RejectedSenderCount(), 0u);  // the system dropped the other socket's datagram
}

TEST(SenderFilter, MatchesNetworksAndRejectsBadEntries) {
    SenderFilter defaults(DefaultAcceptedSenders());
    for (const char* ok : {"127.0.0.1", "10.20.30.40", "172.16.0.1", "172.31.255.255", "192.168.1.20", "169.254.3.4"})
        EXPECT_TRUE(defaults.Accepts(*ParseIpv4(ok))) << ok;
    for (const char* no : {"8.8.8.8", "172.32.0.1", "192.169.0.1", "0.0.0.0"})
        EXPECT_FALSE(defaults.Accepts(*ParseIpv4(no))) << no;
    // A prefix of 0 matches every address and a bare address is a valid entry; a prefix over 32 or
    // a name throws on construction.
    EXPECT_TRUE(SenderFilter({"0.0.0.0/0"}).Accepts(*ParseIpv4("8.8.8.8")));
    EXPECT_TRUE(SenderFilter({"8.8.8.8"}).Accepts(*ParseIpv4("8.8.8.8")));
    EXPECT_THROW(SenderFilter({"10.0.0.0/33"}), std::invalid_argument);
    EXPECT_THROW(SenderFilter({"lan"}), std::invalid_argument);
}

// One device per plate is known by its address: a new source port is the same device, another
// address is refused while the first sends; with the lock off every accepted sender is taken.
TEST(WeighingScale, OneDevicePerPlateByAddressAndTheLockCanBeSwitchedOff) {
    for (const bool lock : {true, false}) {
        SCOPED_TRACE(lock ? "lock on" : "lock off");
        TestFrameDriver driver;
        WeighingScale link;
        link.port = 0;
        link.bindAddress = "127.0.0.1";
        link.oneDevicePerPlate = lock;
        driver.loop.Add(link);
        driver.RunFrames(1);
        ASSERT_TRUE(link.error.empty()) << link.error;
        for (int i = 0; i < 5; ++i) LoopbackSender().Send(link.BoundPort(), test::PlateDatagram(i, 0, 0, 0));
        LoopbackSender(0x7F000002).Send(link.BoundPort(), test::PlateDatagram(9, 0, 0, 0));
        ASSERT_TRUE(WaitFor([&] { return link.ReceivedCount() + link.RejectedSenderCount() == 6; }));
        EXPECT_EQ(link.ReceivedCount(), lock ? 5u : 6u);
        EXPECT_EQ(link.SenderConflict().empty(), !lock) << link.SenderConflict();
    }
}

// Two other hosts taking turns on a plate's port (a spoofer, a misconfigured pair): every refusal
// counted, but the warning goes through the log's limiter, not one line a datagram.
TEST_F(LinkFixture, TwoDevicesWarningsAreLimited) {
    Send(test::PlateDatagram(1, 0, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return link.ReceivedCount() == 1; }));
    ScopedLogCapture log;
    LoopbackSender a(0x7F000002), b(0x7F000003);
    for (int i = 0; i < 100; ++i) (i % 2 ? a : b).Send(link.BoundPort(), test::PlateDatagram(9, 0, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return link.RejectedSenderCount() == 100; }));
    EXPECT_LE(log.sink().CountContaining("two devices send to the plate's port"), 2u);
    EXPECT_NE(link.SenderConflict().find("taking 127.0.0.1, refusing 127.0.0."), std::string::npos) << link.SenderConflict();
}

}  // namespace
}  // namespace footstation
