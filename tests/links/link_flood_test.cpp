// The links under a flood: a thread blasts garbage at a link's port while the device's real
// datagrams arrive at 50 Hz. The link must still deliver the real ones and count every datagram
// it did not deliver. Loopback only; the flood is bounded in count and in time. How many of the
// device's datagrams come through depends on the machine's speed (a slow one drops more in the
// system's queue): the test holds a floor that a machine of two cores under the sanitizers keeps
// with a margin, and bench/flood_bench.sh measures the rate itself.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "core/frame_loop.h"
#include "core/log.h"
#include "links/udp_manager.h"
#include "links/weighing_scale.h"
#include "support/test_support.h"

#ifndef _WIN32  // a flood of a Windows host's loopback under an emulator tests the emulator

namespace footstation {
namespace {

constexpr int kRealDatagrams = 100;  // two seconds at 50 Hz
constexpr std::uint64_t kFloodPerMs = 100;  // 100 000 datagrams a second
constexpr std::uint64_t kFloodCap = 2'000'000;
constexpr auto kFloodTimeCap = std::chrono::seconds(10);

// Sends garbage from `from` to `port` at 100 000 datagrams a second until stopped (or the caps
// are reached).
class Flood {
public:
    Flood(Ipv4Address from, std::uint16_t port, std::size_t bytes) : garbage_(bytes, 0x5A) {
        socket_.Bind(from, 0);
        thread_ = std::jthread([this, port] {
            const auto start = std::chrono::steady_clock::now();
            const auto deadline = start + kFloodTimeCap;
            for (auto now = start; !stop_.load() && sent_.load() < kFloodCap && now < deadline;
                 now = std::chrono::steady_clock::now()) {
                const auto due = kFloodPerMs * static_cast<std::uint64_t>(
                                                   std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count() + 1);
                while (sent_.load() < due) {
                    socket_.SendTo(garbage_, {kLoopbackAddress, port});
                    sent_.fetch_add(1);
                }
                std::this_thread::sleep_until(now + std::chrono::milliseconds(1));
            }
        });
    }
    std::uint64_t Stop() {
        stop_ = true;
        thread_.join();
        return sent_.load();
    }

private:
    std::vector<std::uint8_t> garbage_;
    UdpSocket socket_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> sent_{0};
    std::jthread thread_;
};

// Sends `kRealDatagrams` real datagrams at 50 Hz (real time: the device's own pace).
void SendAtFiftyHertz(std::uint16_t port, const std::string& datagram) {
    test::LoopbackSender device;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRealDatagrams; ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(20 * i));
        device.Send(port, datagram);
    }
}

struct Counts {
    std::function<std::uint64_t()> delivered, notDelivered;
};

// Runs the flood and the device, then waits until every datagram sent is accounted for (the
// system reports its drops with the next datagram, so a probe is sent now and then).
void FloodAndAccount(std::uint16_t port, Ipv4Address floodFrom, std::size_t garbageBytes, const std::string& real,
                     const Counts& counts, bool floodReachesTheLink) {
    Flood flood(floodFrom, port, garbageBytes);
    SendAtFiftyHertz(port, real);
    const std::uint64_t garbage = flood.Stop();
    ASSERT_GT(garbage, 20'000u) << "the flood was too slow to prove anything";
    test::LoopbackSender probe;
    std::uint64_t probes = 0;
    const std::uint64_t expected = floodReachesTheLink ? garbage : 0;
    const bool accounted = test::WaitFor([&] {
        if (counts.delivered() + counts.notDelivered() >= kRealDatagrams + probes + expected) return true;
        probe.Send(port, real);
        ++probes;
        return false;
    });
    EXPECT_TRUE(accounted) << "delivered " << counts.delivered() << ", counted as not delivered "
                           << counts.notDelivered() << ", sent " << kRealDatagrams + probes + expected;
    EXPECT_EQ(counts.delivered() + counts.notDelivered(), kRealDatagrams + probes + expected);
    // The flood did not crowd the device out: at least half of its datagrams came through (a fast
    // machine delivers all but a few; ThreadSanitizer on a busy machine 80 % and more).
    EXPECT_GE(counts.delivered(), static_cast<std::uint64_t>(kRealDatagrams / 2))
        << garbage << " garbage datagrams, " << probes << " probes";
}

struct PlateFlood : ::testing::Test {
    TestFrameDriver driver;
    WeighingScale link;
    void Open() {
        link.port = 0;
        link.bindAddress = "127.0.0.1";
        link.queueCapacity = 10'000;  // the test takes nothing: the queue must not be what drops
        driver.loop.Add(link);
        driver.RunFrames(1);
        ASSERT_TRUE(link.error.empty()) << link.error;
    }
    Counts PlateCounts() {
        return {[this] { return link.ReceivedCount(); },
                [this] { return link.FailedCount() + link.RejectedSenderCount() + link.KernelDroppedCount(); }};
    }
};

TEST_F(PlateFlood, ShortGarbageFromLoopbackNeitherCrowdsOutThePlateNorGoesUncounted) {
    Open();
    ASSERT_TRUE(link.Receiver().KernelDropsReported());
    FloodAndAccount(link.BoundPort(), kLoopbackAddress, 8, test::PlateDatagram(10, 20, 30, 40), PlateCounts(), true);
    EXPECT_GT(link.FailedCount(), 0u);
}

TEST_F(PlateFlood, AFloodFromAnUnacceptedSenderIsCountedAndCrowdsOutNothing) {
    const Ipv4Address stranger = 0x7F000002;  // 127.0.0.2, outside the accepted networks
    link.acceptedSenders = {"127.0.0.1/32"};
    Open();
    FloodAndAccount(link.BoundPort(), stranger, 28, test::PlateDatagram(1, 2, 3, 4), PlateCounts(), true);
    EXPECT_GT(link.RejectedSenderCount(), 0u);
}

TEST_F(PlateFlood, WithAnExpectedSenderTheSystemDropsEveryOtherSender) {
    link.expectedSender = "127.0.0.1";
    Open();
    FloodAndAccount(link.BoundPort(), 0x7F000002, 28, test::PlateDatagram(1, 2, 3, 4), PlateCounts(), false);
    EXPECT_EQ(link.RejectedSenderCount() + link.FailedCount(), 0u);  // none of the flood reached the link
}

TEST(MatFlood, GarbageFromLoopbackNeitherCrowdsOutTheMatNorGoesUncounted) {
    TestFrameDriver driver;
    UDPManager link;
    link.ip = "127.0.0.1";
    link.port = 0;
    link.queueCapacity = 10'000;
    driver.loop.Add(link);
    driver.RunFrames(1);
    ASSERT_TRUE(link.error.empty()) << link.error;
    std::string frame(1121, '\0');
    for (std::size_t r = 0; r < 32; ++r) {
        frame[1 + r * 35] = 0x5A;
        frame[2 + r * 35] = static_cast<char>(r);
    }
    FloodAndAccount(link.BoundPort(), kLoopbackAddress, 64, frame,
                    {[&] { return link.FrameCount(); },
                     [&] {
                         return link.IgnoredCount() + link.FailedCount() + link.RejectedSenderCount() +
                                link.KernelDroppedCount();
                     }},
                    true);
    EXPECT_GT(link.IgnoredCount(), 0u);
}

}  // namespace
}  // namespace footstation

#endif
