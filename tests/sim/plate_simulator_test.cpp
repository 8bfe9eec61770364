/*
 * Runs simulated plates, a replayed force recording and a scripted standing person, mostly through
 * the real engine, and compares what comes out with what was sent. A plate state becomes four
 * corner readings, then a datagram, then a parsed sample in each link's queue, and one frame lets
 * the engine work out load and centre. Feed has to be called before the results are read, since
 * they are those of the latest frame. The parser and the scenario are also checked on their own.
 */
#include "sim/plate_simulator.h"

#include <gtest/gtest.h>

#include "core/frame_loop.h"
#include "links/weighing_scale.h"
#include "measure/load_split.h"
#include "measure/headless_live_scene.h"
#include "support/test_support.h"

namespace footstation {
namespace {

// The engine fed straight through the links' queues (the socket path has its own tests).
struct Engine {
    TestFrameDriver driver;
    HeadlessLiveScene scene;  // links not started: fed through their queues
    WeighingScale& left = scene.left;
    WeighingScale& right = scene.right;
    WeighingScaleCaptureUI& ui = scene.ui;
    Engine() { driver.loop.Add(ui); }
    // Both plates get their sample before the single frame runs, so the engine sees a matching
    // pair.
    void Feed(const sim::PlatesState& s) {
        for (auto [link, foot] : {std::pair{&left, s.left}, std::pair{&right, s.right}}) {
            const std::string d = sim::PlateDatagram(sim::CornerReadings(foot));
            link->weighingScaleQueue.Push(*ReadScaleDatagram({reinterpret_cast<const std::uint8_t*>(d.data()), d.size()}));
        }
        driver.RunFrames(1);
    }
};

TEST(PlateSimulator, TheEngineFindsTheLoadAndCentreThatWereSent) {
    struct Case {
        float kg, a, b;
    };
    Engine e;
    // One engine serves all the cases. The last has no load but a centre of 0.3, and must read 0:
    // neither the sent centre nor the one from the 20 kg case before it may show.
    for (const Case c : {Case{35.3f, 0.0f, 0.0f}, Case{70.0f, 0.5f, -0.25f}, Case{20.0f, -1.0f, 1.0f}, Case{0.0f, 0.3f, 0.3f}}) {
        e.Feed({{c.kg, c.a, c.b}, {c.kg, c.a, c.b}});
        SCOPED_TRACE(testing::Message() << c.kg << " kg at " << c.a << ", " << c.b);
        // Readings are whole 0.1 kg units: the total is within rounding of the load.
        EXPECT_NEAR(e.ui.zuojiaoSum, c.kg, 0.2f);
        // Four units of 0.1 kg, as a share of the load: 4 / 353 ≈ 0.011 at 35.3 kg, and 0.02 at 20
        // kg. The lighter the load, the more rounded corner readings shift the centre.
        const float tolerance = c.kg > 0 ? 4.0f / (c.kg * 10.0f) : 0.0f;
        EXPECT_NEAR(e.ui.zuojiaoX / e.ui.widthMax, c.kg > 0 ? c.a : 0.0f, tolerance);
        EXPECT_NEAR(e.ui.youjiaoX / e.ui.widthMax, c.kg > 0 ? -c.a : 0.0f, tolerance);  // mirrored
        EXPECT_NEAR(e.ui.zuojiaoY / e.ui.heighMax, c.kg > 0 ? c.b : 0.0f, tolerance);
    }
}

TEST(PlateSimulator, DatagramsAreTwentyEightBytesOfRightAlignedReadings) {
    // Each reading is an equals sign and six characters padded on the left, 7 bytes, and four of
    // them make 28. A value too wide for its field is held at 999999, which keeps the length
    // fixed.
    EXPECT_EQ(sim::PlateDatagram({1, -20, 300, 4000000}), "=     1=   -20=   300=999999");
}

TEST(ForceRecordingReplay, RealTrialGivesTheKnownLoadsThroughTheEngine) {
    const auto replay =
        sim::ForceRecordingReplay::Load(std::string(FOOTSTATION_SHARED_DATA_DIR) + "/PDS13OR1grf.txt", {});
    EXPECT_EQ(replay.Rows(), 6000u);
    EXPECT_NEAR(replay.Duration(), 59.99, 1e-6);
    Engine e;
    double left = 0, right = 0;
    int n = 0;
    // Steps of 0.02 s match the length of a frame and give 3000 feeds, every second row of the
    // recording.
    for (double t = 0; t < replay.Duration(); t += 0.02, ++n) {
        e.Feed(replay.At(t));
        left += e.ui.zuojiaoSum;
        right += e.ui.youjiaoSum;
        // Quiet standing: each centre of pressure stays well inside the plate.
        ASSERT_LT(std::abs(e.ui.zuojiaoY), 0.3f * e.ui.heighMax) << t;
    }
    left /= n;
    right /= n;
    EXPECT_NEAR(left, 35.3, 0.1);
    EXPECT_NEAR(right, 29.5, 0.1);
    // 35.3 of 64.8 kg is 54.5 %, shown as 54, and the other foot's 45.5 % as 46, so the two shares
    // add up to 100.
    const LoadSplit split = ComputeLoadSplit(static_cast<float>(left), static_cast<float>(right));
    EXPECT_EQ(split.left, 54.0f);
    EXPECT_EQ(split.right, 46.0f);
    EXPECT_TRUE(e.ui.isZhanding);
}

TEST(ForceRecordingReplay, SaysWhatIsWrongWithAFile) {
    // EXPECT_THROW checks the type but not the text, so the inner handler compares the message and
    // throws on for the outer check.
    EXPECT_THROW(
        {
            try {
                sim::ForceRecordingReplay::Parse("Time\tLGRF_Y\n0\t1\n", {}, "trial.txt");
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "trial.txt: no column RGRF_Y");
                throw;
            }
        },
        std::runtime_error);
    // The header names every column, but the row holds three values for seven, which must be an
    // error and not be filled with zeros.
    EXPECT_THROW(sim::ForceRecordingReplay::Parse("Time\tLGRF_Y\tRGRF_Y\tLCOP_X\tLCOP_Z\tRCOP_X\tRCOP_Z\n0\t1\t2\n", {}, "t"),
                 std::runtime_error);
}

TEST(StandingScenario, StepsOnStandsAndStepsOff) {
    sim::StandingScenario::Settings s;
    s.stepOffAt = 10.0;
    sim::StandingScenario person(s);
    // At 0.5 s the person has not yet stepped on, and 1.5 s after stepOffAt the plate is empty
    // again. In between the two loads add up to about 70 kg, with 3 kg left for sway.
    EXPECT_LT(person.At(0.5).left.loadKg, 0.3f);
    const auto standing = person.At(5.0);
    EXPECT_NEAR(standing.left.loadKg + standing.right.loadKg, 70.0f, 3.0f);
    EXPECT_LT(std::abs(standing.left.b), 0.3f);
    EXPECT_LT(person.At(11.5).right.loadKg, 0.3f);
}

}  // namespace
}  // namespace footstation
