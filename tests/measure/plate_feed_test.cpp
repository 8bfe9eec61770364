// Every reading kept, at its own time: the left plate fed as real plates and networks feed it
// (jitter, Wi-Fi bursts, a clock a little fast or slow, a new source port per datagram, a second
// device on the port), each datagram carrying its own number, and every reading's sample in the
// recorded data file checked against the time the plate sent it. Real plate links on loopback;
// the test clock stands for the wall clock, and each datagram is taken from the socket at its own
// arrival time on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "storage/data_file.h"
#include "storage/silent_spans.h"
#include "support/capture_scene.h"

namespace footstation {
namespace {

using test::PlateDatagram;

constexpr std::int64_t kStepNs = 20'000'000;
constexpr std::int64_t kMs = 1'000'000;

enum class From { Plate, NewPort, SecondDevice };

struct FeedReading {
    std::int64_t sentNs;     // when the plate sent it, from the feed's origin
    std::int64_t arrivesNs;  // when it reaches the station's socket, from the origin
    From from = From::Plate;
};

struct Feed {
    const char* what;
    double seconds;
    std::vector<FeedReading> readings;
    // What must hold of the plate's readings sent while recording.
    enum class Kept { All, AtLeast99Percent, AllButTheExcess } kept;
    std::int64_t withinSamples;  // each reading's sample at most this far from the sample of its time
    bool loadSteps = false;      // a load step at 3 s and at 43 s (bottom-left reading)
};

// `rate` readings a second from time 0 on, each arriving after delay(k).
template <class Delay>
std::vector<FeedReading> Regular(double rate, double seconds, Delay delay, From from = From::Plate,
                                 std::int64_t phaseNs = 0) {
    std::vector<FeedReading> out;
    for (std::size_t k = 0;; ++k) {
        const std::int64_t sent = phaseNs + TestClock::SecondsToNs(static_cast<double>(k) / rate);
        if (sent > TestClock::SecondsToNs(seconds)) break;
        out.push_back({sent, sent + delay(k, sent), from});
    }
    return out;
}

std::vector<Feed> Feeds() {
    std::mt19937 random(29);
    std::uniform_int_distribution<std::int64_t> upTo3ms(0, 3 * kMs), upTo2ms(0, 2 * kMs);
    const auto none = [](std::size_t, std::int64_t) { return std::int64_t{0}; };
    std::vector<Feed> feeds;
    // Sent 1 ms before the station's steps fall due: a delay of 0–3 ms moves the arrival across.
    feeds.push_back({"50/s, 0-3 ms random delay", 20.0,
                     Regular(50.0, 20.0, [&](std::size_t, std::int64_t) { return upTo3ms(random); }, From::Plate, 19 * kMs),
                     Feed::Kept::All, 1});
    // A Wi-Fi station in power save: five readings held back and delivered together every 100 ms.
    feeds.push_back({"bursts of 5 every 100 ms", 12.0,
                     Regular(50.0, 12.0, [](std::size_t, std::int64_t sent) {
                         const std::int64_t burst = 100 * kMs;
                         return (sent + burst - 1) / burst * burst - sent;
                     }),
                     Feed::Kept::AtLeast99Percent, 3});
    feeds.push_back({"49.5/s, 0-2 ms delay", 30.0,
                     Regular(49.5, 30.0, [&](std::size_t, std::int64_t) { return upTo2ms(random); }),
                     Feed::Kept::All, 1});
    feeds.push_back({"50.5/s, 0-2 ms delay", 30.0,
                     Regular(50.5, 30.0, [&](std::size_t, std::int64_t) { return upTo2ms(random); }),
                     Feed::Kept::AllButTheExcess, 1});
    feeds.push_back({"51/s, load steps 40 s apart", 44.0, Regular(51.0, 44.0, none), Feed::Kept::AllButTheExcess, 1,
                     true});
    feeds.push_back({"a new source port per datagram", 8.0, Regular(50.0, 8.0, none, From::NewPort), Feed::Kept::All,
                     1});
    // A second device on the same port, 10 ms out of step with the plate.
    Feed two{"two devices interleaving", 8.0, Regular(50.0, 8.0, none), Feed::Kept::All, 1};
    for (const FeedReading& r : Regular(50.0, 8.0, none, From::SecondDevice, 10 * kMs)) two.readings.push_back(r);
    std::stable_sort(two.readings.begin(), two.readings.end(),
                     [](const FeedReading& a, const FeedReading& b) { return a.arrivesNs < b.arrivesNs; });
    feeds.push_back(two);
    return feeds;
}

constexpr Ipv4Address kSecondDevice = 0x7F000002;  // 127.0.0.2
constexpr int kSecondDeviceReadings = 500000;      // its readings carry 500000 + k
constexpr double kRecordFrom = 2.0;                // the plate's clock is learnt before the recording

struct FeedScene : test::CaptureScene {
    std::int64_t originNs = 0;
    std::int64_t frames = 0;
    std::uint64_t handled = 0;
    test::LoopbackSender second{kSecondDevice};

    bool Handled(std::uint64_t count) {
        const auto deadline = std::chrono::steady_clock::now() + test::kDeliveryTimeout;
        while (left.ReceivedCount() + left.RejectedSenderCount() < count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::yield();
        }
        return true;
    }
    std::int64_t Since() const { return driver.clock.NowNs() - originNs; }
    // Starts the scene with the feed's origin on the step grid (the loop's steps fall due at
    // whole multiples of 20 ms), plays the feed up to kRecordFrom and starts a recording there.
    std::string StartFeed(const Feed& feed, std::size_t& next) {
        Start();
        driver.clock.AdvanceNs(kStepNs - driver.clock.NowNs() % kStepNs);
        originNs = driver.clock.NowNs();
        Play(feed, next, TestClock::SecondsToNs(kRecordFrom));
        return StartRecording();
    }
    // Runs the feed's arrivals and 60 frames a second up to `untilNs` from the origin.
    void Play(const Feed& feed, std::size_t& next, std::int64_t untilNs) {
        while (true) {
            const std::int64_t a = next < feed.readings.size() ? feed.readings[next].arrivesNs : INT64_MAX;
            const std::int64_t f = (frames + 1) * 1'000'000'000 / 60;
            const std::int64_t at = std::min(a, f);
            if (at > untilNs) break;
            driver.clock.AdvanceNs(originNs + at - driver.clock.NowNs());
            if (a <= f) {
                const FeedReading& r = feed.readings[next];
                const int k = static_cast<int>(next);
                const int loadStep = r.sentNs < TestClock::SecondsToNs(3.0)    ? 1000
                                     : r.sentNs < TestClock::SecondsToNs(43.0) ? 2000
                                                                               : 3000;
                const std::string datagram = PlateDatagram(
                    r.from == From::SecondDevice ? kSecondDeviceReadings + k : 1 + k, feed.loadSteps ? loadStep : 0, 0, 0);
                if (r.from == From::SecondDevice)
                    second.Send(left.BoundPort(), datagram);
                else if (r.from == From::NewPort)
                    test::LoopbackSender().Send(left.BoundPort(), datagram);
                else
                    sender.Send(left.BoundPort(), datagram);
                ++next;
                ASSERT_TRUE(Handled(++handled)) << "datagram " << next;
            } else {
                driver.loop.Tick();
                ++frames;
            }
        }
    }
};

TEST(PlateFeeds, EveryReadingLandsInTheSampleOfItsTime) {
    for (const Feed& feed : Feeds()) {
        SCOPED_TRACE(feed.what);
        FeedScene s;
        std::size_t next = 0;
        const std::string base = s.StartFeed(feed, next);
        const std::int64_t firstStepNs = s.driver.loop.FixedStepClockNs() + kStepNs - s.originNs;
        s.Play(feed, next, TestClock::SecondsToNs(feed.seconds));
        const std::int64_t stopNs = s.Since();
        s.StopRecording();
        const RecordingRead read = ReadDataFile(s.DataFile(base));
        ASSERT_TRUE(read.zuoList);
        const std::vector<WeighingScaleCapture>& samples = *read.zuoList;
        ASSERT_EQ(samples.size(), static_cast<std::size_t>((stopNs - firstStepNs) / kStepNs + 1));

        std::map<int, std::size_t> sampleOf;  // reading number -> first sample holding it
        for (std::size_t i = 0; i < samples.size(); ++i) sampleOf.emplace(static_cast<int>(samples[i].TopLeft), i);
        // The plate's readings sent while recording, but for the last 200 ms (still on the way at the
        // stop): the sample whose step's time is the first at or after the reading was sent.
        std::size_t checked = 0, kept = 0, worst = 0;
        std::map<std::int64_t, int> perSample;
        for (std::size_t k = 0; k < feed.readings.size(); ++k) {
            const FeedReading& r = feed.readings[k];
            if (r.from == From::SecondDevice) {
                EXPECT_FALSE(sampleOf.count(kSecondDeviceReadings + static_cast<int>(k))) << "second device's " << k;
                continue;
            }
            if (r.sentNs <= firstStepNs - kStepNs || r.sentNs > stopNs - 200 * kMs) continue;
            const std::int64_t own = (r.sentNs - firstStepNs + kStepNs - 1) / kStepNs;
            ++perSample[own];
            ++checked;
            const auto it = sampleOf.find(1 + static_cast<int>(k));
            if (it == sampleOf.end()) continue;
            ++kept;
            const std::int64_t off = static_cast<std::int64_t>(it->second) - own;
            worst = std::max<std::size_t>(worst, static_cast<std::size_t>(std::llabs(off)));
            EXPECT_LE(std::llabs(off), feed.withinSamples) << "reading " << k << " sent at " << r.sentNs / kMs
                                                           << " ms is in sample " << it->second << ", its own is " << own;
        }
        ASSERT_GT(checked, 200u);
        switch (feed.kept) {
            case Feed::Kept::All: EXPECT_EQ(kept, checked) << checked - kept << " readings lost"; break;
            case Feed::Kept::AtLeast99Percent: EXPECT_GE(kept * 100, checked * 99) << kept << " of " << checked; break;
            case Feed::Kept::AllButTheExcess: {
                // The excess: readings beyond one a sample. One more may go where a sample's
                // neighbour took its place.
                std::size_t excess = 0;
                for (const auto& [sample, n] : perSample) excess += static_cast<std::size_t>(n - 1);
                EXPECT_GT(excess, 0u);
                EXPECT_LE(checked - kept, excess + 1) << "excess " << excess;
                EXPECT_GE(checked - kept, excess > 0 ? excess - 1 : 0) << "excess " << excess;
                break;
            }
        }
        if (feed.loadSteps) {
            const auto first = [&](float bottomLeft) {
                return std::find_if(samples.begin(), samples.end(),
                                    [&](const WeighingScaleCapture& c) { return c.BottomLeft == bottomLeft; }) -
                       samples.begin();
            };
            EXPECT_NEAR(static_cast<double>(first(3000.0f) - first(2000.0f)), 2000.0, 1.0);
        }
        const bool secondDevice = std::any_of(feed.readings.begin(), feed.readings.end(),
                                              [](const FeedReading& r) { return r.from == From::SecondDevice; });
        if (secondDevice) {
            EXPECT_GT(s.left.RejectedSenderCount(), 300u);
            s.second.Send(s.left.BoundPort(), PlateDatagram(1, 0, 0, 0));
            ASSERT_TRUE(s.Handled(++s.handled));
            const std::string conflict = s.left.SenderConflict();
            EXPECT_EQ(conflict.rfind("two devices send to the left plate's port: taking 127.0.0.1", 0), 0u) << conflict;
            EXPECT_NE(conflict.find("refusing 127.0.0.2"), std::string::npos) << conflict;
        } else {
            EXPECT_EQ(s.left.RejectedSenderCount(), 0u);
        }
        EXPECT_EQ(s.left.DroppedCount(), 0u);
        s.driver.loop.RemoveAll();
    }
}

// A plate taken over by another device after a silence, and later sending two streams from one
// address: both are said live and kept with the recording as spans naming the addresses.
TEST(PlateFeeds, AnotherDeviceAndTwoStreamsAreKeptWithTheRecording) {
    const auto none = [](std::size_t, std::int64_t) { return std::int64_t{0}; };
    Feed feed{"taken over, then doubled", 10.0, {}, Feed::Kept::All, 1};
    for (const FeedReading& r : Regular(50.0, 3.0, none)) feed.readings.push_back(r);
    for (const FeedReading& r : Regular(50.0, 10.0, none, From::SecondDevice, TestClock::SecondsToNs(5.5)))
        feed.readings.push_back(r);
    for (const FeedReading& r : Regular(50.0, 10.0, none, From::SecondDevice, TestClock::SecondsToNs(8.0) + 10 * kMs))
        feed.readings.push_back(r);
    std::stable_sort(feed.readings.begin(), feed.readings.end(),
                     [](const FeedReading& a, const FeedReading& b) { return a.arrivesNs < b.arrivesNs; });
    FeedScene s;
    std::size_t next = 0;
    const std::string base = s.StartFeed(feed, next);
    s.Play(feed, next, TestClock::SecondsToNs(9.5));
    EXPECT_TRUE(s.left.DoubledRate());
    const std::string said = s.left.SenderConflict();
    EXPECT_NE(said.find("the left plate sends"), std::string::npos) << said;
    EXPECT_NE(said.find("two streams from 127.0.0.2"), std::string::npos) << said;
    s.Play(feed, next, TestClock::SecondsToNs(feed.seconds));
    s.StopRecording();
    EXPECT_EQ(s.left.RejectedSenderCount(), 0u);  // the first had been silent for 2 s

    std::vector<SilentSpan> device, streams;
    for (const SilentSpan& span : LoadSilentSpans(base)) {
        if (span.kind == SilentSpan::Kind::Device) device.push_back(span);
        if (span.kind == SilentSpan::Kind::Streams) streams.push_back(span);
    }
    // Samples stand for 2 s on: the new device from 5.5 s (sample 175) to the end (400).
    ASSERT_EQ(device.size(), 1u);
    EXPECT_NEAR(device[0].first, 175.0, 1.0);
    EXPECT_EQ(device[0].end, 400u);
    EXPECT_EQ(device[0].addresses, "127.0.0.1 127.0.0.2");
    EXPECT_EQ(DescribeSpan(device[0]), "left plate fed by 127.0.0.2, not 127.0.0.1");
    // Two streams from 8 s on, flagged once the last second held more than 1.5 times the rate.
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_GT(streams[0].first, 300u);
    EXPECT_LT(streams[0].first, 350u);
    EXPECT_EQ(streams[0].end, 400u);
    EXPECT_EQ(streams[0].addresses, "127.0.0.2");
    s.driver.loop.RemoveAll();
}

}  // namespace
}  // namespace footstation
