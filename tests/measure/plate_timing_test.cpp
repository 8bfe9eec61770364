// What a sample's time means: each fixed step takes every datagram that had arrived by its own
// time, so plates a little faster or slower than the station, a stalled frame loop and junk among
// the readings never move the data away from the wall clock. Real plate links on loopback; the
// test clock stands for the wall clock, and each datagram is sent (and taken from the socket) at
// its own time on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "core/log.h"
#include "storage/data_file.h"
#include "support/capture_scene.h"

namespace footstation {
namespace {

using test::PlateDatagram;

// The left plate sending on a time line of the test clock, the frame loop running at 60 frames a
// second except while stalled.
struct PlateTimeline : test::CaptureScene {
    struct Sent {
        std::int64_t atNs;
        int reading;
    };
    std::vector<Sent> sent;
    std::int64_t originNs = -1;  // clock time where the time line begins (its first Play)
    std::int64_t frames = 0;     // frames of the time line so far, stalled ones too

    // Waits for the receive thread without the 1 ms polls of WaitFor: thousands of datagrams.
    bool Delivered(std::uint64_t count) {
        const auto deadline = std::chrono::steady_clock::now() + test::kDeliveryTimeout;
        while (left.ReceivedCount() < count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::yield();
        }
        return true;
    }

    // Plays `seconds` on from where the time line stands: `rate` datagrams a second carrying
    // reading(t) as their top-left reading (t: seconds since the time line began), a frame every
    // 1/60 s unless [stallFrom, stallTo) holds it, and `between` after each datagram.
    void Play(double seconds, double rate, const std::function<int(double)>& reading, double stallFrom = -1,
              double stallTo = -1, const std::function<void()>& between = {}) {
        if (originNs < 0) originNs = driver.clock.NowNs();
        const std::int64_t end = driver.clock.NowNs() + TestClock::SecondsToNs(seconds);
        const auto datagramAt = [&](std::size_t k) {
            return originNs + TestClock::SecondsToNs(static_cast<double>(k) / rate);
        };
        const auto frameAt = [&](std::int64_t j) { return originNs + (j + 1) * 1'000'000'000 / 60; };
        while (true) {
            const std::int64_t d = datagramAt(sent.size()), f = frameAt(frames);
            const std::int64_t next = std::min(d, f);
            if (next > end) break;
            driver.clock.AdvanceNs(next - driver.clock.NowNs());
            if (d <= f) {
                const int value = reading(static_cast<double>(d - originNs) * 1e-9);
                sender.Send(left.BoundPort(), PlateDatagram(value, 0, 0, 0));
                sent.push_back({d, value});
                ASSERT_TRUE(Delivered(sent.size())) << "datagram " << sent.size();
                if (between) between();
            } else {
                const double t = static_cast<double>(f - originNs) * 1e-9;
                if (!(t >= stallFrom && t < stallTo)) driver.loop.Tick();
                ++frames;
            }
        }
    }
    double Now() const { return originNs < 0 ? 0.0 : static_cast<double>(driver.clock.NowNs() - originNs) * 1e-9; }

    // The reading of the last datagram sent at or before clock time `atNs` (0 before any).
    int ReadingAt(std::int64_t atNs) const {
        int value = 0;
        for (const Sent& s : sent)
            if (s.atNs <= atNs) value = s.reading;
        return value;
    }
    int Shown() const { return static_cast<int>(std::lround(ui.zuojiaoSum * 10.0f)); }
    std::int64_t StepNs() const { return driver.loop.FixedStepClockNs(); }

    std::vector<WeighingScaleCapture> Recorded(const std::string& base) {
        StopRecording();
        RecordingRead read = ReadDataFile(DataFile(base));
        return read.zuoList ? *read.zuoList : std::vector<WeighingScaleCapture>{};
    }
};

struct PlateRateFixture : ::testing::TestWithParam<double>, PlateTimeline {
    void SetUp() override { Start(); }
    void TearDown() override { driver.loop.RemoveAll(); }
};

// Plates whose clock runs 2 % fast or slow: two load steps 40 s apart by the wall clock stand
// 2000 samples apart in the data, as the video films them.
TEST_P(PlateRateFixture, EachSampleStaysWhereTheWallClockPutsIt) {
    const std::string base = StartRecording();
    Play(42.0, GetParam(), [](double t) { return t < 1.0 ? 1000 : t < 41.0 ? 2000 : 3000; });
    const std::vector<WeighingScaleCapture> samples = Recorded(base);
    const auto first = [&](float sum) {
        return std::find_if(samples.begin(), samples.end(), [&](const WeighingScaleCapture& s) { return s.sum == sum; }) -
               samples.begin();
    };
    const auto step1 = first(200.0f), step2 = first(300.0f);
    ASSERT_LT(step2, static_cast<std::ptrdiff_t>(samples.size()));
    EXPECT_NEAR(static_cast<double>(step2 - step1), 2000.0, 1.0);
    EXPECT_EQ(left.DroppedCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(FastAndSlowPlates, PlateRateFixture, ::testing::Values(51.0, 49.0));

struct PlateTimingFixture : ::testing::Test, PlateTimeline {
    void SetUp() override { Start(); }
    void TearDown() override { driver.loop.RemoveAll(); }
};

// A stall of 0.6 s or 2 s, with and without a recording: from the first frame after it the screen
// shows the plate's latest datagram again, and a recording holds at each sample what the plate
// sent by that sample's time.
TEST_F(PlateTimingFixture, AStallLeavesNoLastingLag) {
    const auto ramp = [](double t) { return static_cast<int>(std::lround(t * 50.0)) % 3000; };
    for (const bool recording : {false, true}) {
        for (const double stall : {0.6, 2.0}) {
            SCOPED_TRACE(testing::Message() << (recording ? "recording, " : "live, ") << stall << " s stall");
            std::string base;
            std::int64_t firstStepNs = 0;
            if (recording) {
                storage.clock.AdvanceMs(2000);  // each recording its own name
                base = StartRecording();
                firstStepNs = driver.loop.FixedStepClockNs() + 20'000'000;
            }
            const double from = Now() + 0.5;
            Play(0.5 + stall, 50.0, ramp, from, from + stall);
            // Every frame from the first after the stall on: at most one step behind the plate.
            for (int i = 0; i < 30; ++i) {
                Play(1.0 / 60.0, 50.0, ramp);
                ASSERT_EQ(Shown(), ReadingAt(StepNs())) << "frame " << i << " after the stall";
                ASSERT_LE(driver.clock.NowNs() - StepNs(), 20'000'000);
            }
            if (recording) {
                const std::vector<WeighingScaleCapture> samples = Recorded(base);
                ASSERT_GT(samples.size(), 75u);
                for (std::size_t i = 0; i < samples.size(); ++i)
                    ASSERT_EQ(samples[i].sum * 10.0f,
                              static_cast<float>(ReadingAt(firstStepNs + static_cast<std::int64_t>(i) * 20'000'000)))
                        << "sample " << i;
            }
        }
    }
}

// 2000 junk datagrams a second (28 bytes that are no readings, and 65 000 bytes) from the same
// sender as the readings: every reading reaches the data, no junk counts as delivered.
TEST_F(PlateTimingFixture, JunkAmongTheReadingsDisplacesNoReading) {
    ScopedLogCapture log;
    const std::string base = StartRecording();
    const std::int64_t firstStepNs = driver.loop.FixedStepClockNs() + 20'000'000;
    const std::string junk28(28, 'x');
    const std::string junkLong(65000, 'j');
    std::uint64_t junk = 0;
    Play(4.0, 50.0, [](double t) { return 1 + static_cast<int>(std::lround(t * 50.0)); }, -1, -1, [&] {
        for (int i = 0; i < 40; ++i) sender.Send(left.BoundPort(), i % 8 == 0 ? junkLong : junk28);
        junk += 40;
        ASSERT_TRUE(test::WaitFor([&] { return left.FailedCount() + left.KernelDroppedCount() >= junk; }));
    });
    EXPECT_EQ(left.ReceivedCount(), sent.size());
    EXPECT_EQ(left.DroppedCount(), 0u);
    const std::vector<WeighingScaleCapture> samples = Recorded(base);
    ASSERT_GE(samples.size(), 195u);
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i].sum * 10.0f, static_cast<float>(ReadingAt(firstStepNs + static_cast<std::int64_t>(i) * 20'000'000)))
            << "sample " << i;
}

// Two devices on the left plate's port: the station keeps to the first, says so, and takes the
// second only once the first has been silent for 2 s.
TEST_F(PlateTimingFixture, ASecondSenderIsTakenOnlyAfterTheFirstFellSilent) {
    test::LoopbackSender second(0x7F000002);  // 127.0.0.2: another device
    Step(PlateDatagram(100, 0, 0, 0));
    EXPECT_EQ(left.SenderConflict(), "");
    second.Send(left.BoundPort(), PlateDatagram(900, 0, 0, 0));
    ASSERT_TRUE(test::WaitFor([&] { return left.RejectedSenderCount() == 1; }));
    Step(PlateDatagram(200, 0, 0, 0));
    EXPECT_EQ(ui.zuojiaoSum, 20.0f);
    const std::string conflict = left.SenderConflict();
    EXPECT_EQ(conflict, "two devices send to the left plate's port: taking 127.0.0.1, refusing 127.0.0.2");

    // The first falls silent; the second is refused until 2 s have passed since the first's last.
    driver.RunFrames(90);  // 1.8 s
    second.Send(left.BoundPort(), PlateDatagram(900, 0, 0, 0));
    ASSERT_TRUE(test::WaitFor([&] { return left.RejectedSenderCount() == 2; }));
    driver.RunFrames(15);  // 2.1 s
    second.Send(left.BoundPort(), PlateDatagram(900, 0, 0, 0));
    ASSERT_TRUE(test::WaitFor([&] { return left.ReceivedCount() == 3; }));
    driver.RunFrames(1);
    EXPECT_EQ(ui.zuojiaoSum, 90.0f);
    EXPECT_EQ(left.RejectedSenderCount(), 2u);
    EXPECT_EQ(left.SenderConflict(), "");  // the second is the plate's device now
}

}  // namespace
}  // namespace footstation
