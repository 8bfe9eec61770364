#include "core/frame_loop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/log.h"

namespace footstation {
namespace {

struct Probe : Component {
    std::vector<std::string>* calls;
    int fixedSteps = 0;
    int frames = 0;
    explicit Probe(std::vector<std::string>* c) : calls(c) {}
    void Created() override { calls->push_back("created"); }
    void Start() override { calls->push_back("start"); }
    void OnEnable() override { calls->push_back("enable"); }
    void OnDisable() override { calls->push_back("disable"); }
    void FixedUpdate() override { ++fixedSteps; }
    void Update() override { ++frames; }
    void LateUpdate() override { calls->push_back("late"); }
};

TEST(FrameLoop, EntryPointsRunInOrder) {
    std::vector<std::string> calls;
    TestFrameDriver d;
    Probe p(&calls);
    d.loop.Add(p);
    d.RunFrames(1);
    p.SetEnabled(false);
    d.RunFrames(2);  // disabled: nothing runs
    p.SetEnabled(true);
    d.RunFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"created", "enable", "start", "late", "disable", "enable", "late"}));
    EXPECT_EQ(p.frames, 2);
}

TEST(FrameLoop, FixedStepsFollowTimeNotFrames) {
    struct Case {
        double frameSeconds;
        int frames;
        int expectedSteps;
    };
    for (const Case c : {Case{0.02, 50, 50}, Case{1.0 / 60.0, 60, 50}, Case{0.005, 400, 100}, Case{0.1, 10, 50}}) {
        std::vector<std::string> calls;
        TestFrameDriver d;
        Probe p(&calls);
        d.loop.Add(p);
        d.RunFrames(c.frames, c.frameSeconds);
        EXPECT_EQ(p.fixedSteps, c.expectedSteps) << "frame " << c.frameSeconds;
    }
}

TEST(FrameLoop, LongFrameCatchUpIsCapped) {
    std::vector<std::string> calls;
    TestFrameDriver d;
    d.loop.maximumDeltaTime = 0.1;
    Probe p(&calls);
    d.loop.Add(p);
    d.RunFrames(1, 2.0);  // a two-second stall
    EXPECT_EQ(p.fixedSteps, 5);
    EXPECT_NEAR(d.loop.Time(), 0.1, 1e-12);
    EXPECT_NEAR(d.loop.UnscaledTime(), 2.0, 1e-12);
}

// Each step stands for the clock time it fell due, and stalls of any length (capped or not) skip
// whole steps: the steps stay on the grid of the fixed step from start-up.
TEST(FrameLoop, EveryStepStandsForItsOwnTimeOnTheGridAlsoAfterStalls) {
    struct Steps : Component {
        const FrameLoop* loop = nullptr;
        std::vector<std::int64_t> at;
        void FixedUpdate() override { at.push_back(loop->FixedStepClockNs()); }
    };
    TestFrameDriver d;
    d.clock.AdvanceNs(123'456);  // start-up somewhere on the clock
    FrameLoop loop(d.clock);
    Steps steps;
    steps.loop = &loop;
    loop.Add(steps);
    const std::int64_t start = d.clock.NowNs();
    for (const double frame : {0.0333, 0.613, 0.0171, 2.0, 0.05, 0.0167}) {
        d.clock.Advance(frame);
        const std::size_t before = steps.at.size();
        loop.Tick();
        for (std::size_t i = before; i < steps.at.size(); ++i) {
            EXPECT_EQ((steps.at[i] - start) % 20'000'000, 0) << "after a frame of " << frame << " s";
            EXPECT_LE(steps.at[i], d.clock.NowNs());
            if (i > 0) {
                EXPECT_GT(steps.at[i], steps.at[i - 1]);
            }
        }
        // The last step of a frame is the one due last: never a step behind the clock.
        ASSERT_GT(steps.at.size(), 0u);
        EXPECT_LT(d.clock.NowNs() - steps.at.back(), 20'000'000);
    }
    loop.RemoveAll();
}

TEST(FrameLoop, AHeldCatchUpRunsTheStepsOfALongerStall) {
    std::vector<std::string> calls;
    TestFrameDriver d;
    d.loop.maximumDeltaTime = 0.1;
    Probe p(&calls);
    d.loop.Add(p);
    d.loop.HoldCatchUp(2.5);
    d.loop.HoldCatchUp(1.0);  // holds nest; the longest counts until the last is released
    d.RunFrames(1, 2.0);
    EXPECT_EQ(p.fixedSteps, 100);
    d.RunFrames(1, 3.0);  // beyond the hold: capped at it
    EXPECT_EQ(p.fixedSteps, 225);
    d.loop.ReleaseCatchUp();
    d.RunFrames(1, 2.0);
    EXPECT_EQ(p.fixedSteps, 325);
    d.loop.ReleaseCatchUp();
    d.loop.ReleaseCatchUp();  // one too many does nothing
    d.RunFrames(1, 2.0);
    EXPECT_EQ(p.fixedSteps, 330);
    EXPECT_EQ(d.loop.CatchUpHolds(), 0);
}

TEST(FrameLoop, FixedStepLengthIsASetting) {
    std::vector<std::string> calls;
    TestFrameDriver d;
    d.loop.fixedDeltaTime = 0.01;
    Probe p(&calls);
    d.loop.Add(p);
    d.Advance(1.0);
    EXPECT_EQ(p.fixedSteps, 100);
}

TEST(FrameLoop, FixedStepsCanRunBetweenFramesOnTime) {
    // 60 frames a second against 50 steps: every sixth frame has no step, so a host pumps the
    // steps that fall due between frames. The steps then run at their own times, and the frames
    // do not run them a second time.
    std::vector<std::string> calls;
    TestFrameDriver d;
    Probe p(&calls);
    d.loop.Add(p);
    d.loop.Tick();
    EXPECT_EQ(d.loop.NextFixedStepDueNs(), 20'000'000);
    d.clock.AdvanceNs(20'000'000);
    EXPECT_EQ(d.loop.RunDueFixedSteps(), 1);
    EXPECT_EQ(d.loop.RunDueFixedSteps(), 0);
    EXPECT_EQ(d.loop.NextFixedStepDueNs(), 40'000'000);
    d.clock.AdvanceNs(13'333'333);  // the frame at 33.3 ms: no step due yet
    d.loop.Tick();
    EXPECT_EQ(p.fixedSteps, 1);
    d.clock.AdvanceNs(6'666'667);
    EXPECT_EQ(d.loop.RunDueFixedSteps(), 1);
    EXPECT_EQ(p.fixedSteps, 2);
    EXPECT_EQ(p.frames, 2);
}

TEST(FrameLoop, PostedTasksRunOnTheNextFrame) {
    TestFrameDriver d;
    int ran = 0;
    d.loop.Post([&] { ++ran; });
    EXPECT_EQ(ran, 0);
    d.RunFrames(1);
    EXPECT_EQ(ran, 1);
}

struct RoutineHost : Component {};

Routine CountFrames(int* counter, int frames) {
    for (int i = 0; i < frames; ++i) {
        ++*counter;
        co_await NextFrame();
    }
}

Routine WaitThenSet(double seconds, bool* flag) {
    co_await WaitSeconds(seconds);
    *flag = true;
}

Routine WaitForCondition(const bool* gate, int* after) {
    co_await WaitUntil([gate] { return *gate; });
    ++*after;
}

Routine AwaitResult(AsyncResult<std::string> result, std::string* out) {
    *out = co_await Await<std::string>(result);
}

Routine Throws(int* before) {
    ++*before;
    co_await NextFrame();
    throw std::runtime_error("boom");
}

TEST(StepRoutine, WaitsResumeOnTheFrameLoop) {
    TestFrameDriver d;
    RoutineHost host;
    d.loop.Add(host);

    int counter = 0;
    host.StartRoutine(CountFrames(&counter, 3));
    EXPECT_EQ(counter, 1);  // runs at once up to its first wait
    d.RunFrames(5);
    EXPECT_EQ(counter, 3);

    bool done = false;
    host.StartRoutine(WaitThenSet(0.5, &done));
    d.Advance(0.48);
    EXPECT_FALSE(done);
    d.Advance(0.02);
    EXPECT_TRUE(done);

    bool gate = false;
    int after = 0;
    host.StartRoutine(WaitForCondition(&gate, &after));
    d.RunFrames(3);
    EXPECT_EQ(after, 0);
    gate = true;
    d.RunFrames(1);
    EXPECT_EQ(after, 1);

    AsyncResult<std::string> result;
    std::string out;
    host.StartRoutine(AwaitResult(result, &out));
    d.loop.Post([result] { result.Complete("text"); });
    d.RunFrames(1);
    EXPECT_EQ(out, "text");
}

TEST(StepRoutine, StopAllEndsOnlyTheOwnersRoutines) {
    TestFrameDriver d;
    RoutineHost a, b;
    d.loop.Add(a);
    d.loop.Add(b);
    int ca = 0, cb = 0;
    a.StartRoutine(CountFrames(&ca, 100));
    b.StartRoutine(CountFrames(&cb, 100));
    d.RunFrames(2);
    a.StopAllRoutines();
    d.RunFrames(3);
    EXPECT_EQ(ca, 3);
    EXPECT_EQ(cb, 6);
}

TEST(StepRoutine, AFailureEndsTheRoutineWithTheErrorInTheLog) {
    ScopedLogCapture log;
    TestFrameDriver d;
    RoutineHost host;
    host.name = "host";
    d.loop.Add(host);
    int before = 0;
    host.StartRoutine(Throws(&before));
    d.RunFrames(3);
    EXPECT_EQ(before, 1);
    EXPECT_TRUE(log.sink().Contains("boom"));
}

}  // namespace
}  // namespace footstation
