#pragma once
// The frame loop: runs the components' entry points in order and keeps time.
//
// Each Tick() is one rendered frame. It reads the clock, runs due Start() calls and posted tasks,
// then as many fixed steps as the accumulator holds (FixedUpdate), then Update, the step routines
// and LateUpdate. Time is counted in nanoseconds, so fixed steps never drift. A long frame (the
// window was dragged, the machine stalled) is capped at `maximumDeltaTime` of catch-up: the fixed
// steps beyond that are skipped (whole steps, so the rest keep their places on the clock) rather
// than run in a burst, unless a component holds a longer
// catch-up (a capture that must not lose a step): then the steps of up to that many seconds run
// at the next frame.

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "core/clock.h"
#include "core/component.h"
#include "core/routine.h"

namespace footstation {

class FrameLoop {
public:
    explicit FrameLoop(const Clock& clock);
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // Settings.
    double fixedDeltaTime = 0.02;   // seconds per fixed step
    double maximumDeltaTime = 0.3333;  // most seconds one frame may advance the time

    // Adds a component (not owned): Created(), then OnEnable() when it is enabled.
    void Add(Component& component);
    // Disables (OnDisable), stops its routines, calls Destroyed() and forgets it.
    void Remove(Component& component);
    // Removes every component, last added first.
    void RemoveAll();

    // While held, one frame catches up on up to `seconds` of fixed steps (at least
    // maximumDeltaTime). Holds nest; each HoldCatchUp needs one ReleaseCatchUp, and the longest
    // catch-up asked for counts until the last hold is released. Frame-loop thread.
    void HoldCatchUp(double seconds);
    void ReleaseCatchUp();
    int CatchUpHolds() const { return catchUpHolds_; }

    // Runs one frame.
    void Tick();

    // Runs the fixed steps that are due by now without a frame. A host that renders slower than
    // the fixed step, or at a rate that does not divide it (60 frames a second against 50 steps),
    // calls this between frames so that every step runs on time: plate data then waits at most
    // one step, not two frames. Returns the number of steps run.
    int RunDueFixedSteps();
    // Clock time (Clock::NowNs) at which the next fixed step falls due, for a host's timer.
    std::int64_t NextFixedStepDueNs() const;

    // Thread-safe: runs `task` on the frame loop at the start of the next frame (how a worker
    // hands an asynchronous result back).
    void Post(std::function<void()> task);

    // Time of the present frame (or fixed step, inside FixedUpdate), in seconds since start-up,
    // advancing by at most maximumDeltaTime a frame.
    double Time() const;
    // Length of the present frame in seconds (fixedDeltaTime inside FixedUpdate).
    double DeltaTime() const;
    // Real seconds since start-up at the start of the present frame, never capped.
    double UnscaledTime() const;
    // Real seconds since start-up, now.
    double RealtimeSinceStartup() const;
    // Seconds of fixed steps run since start-up.
    double FixedTime() const;
    // The clock time (Clock::NowNs) the present fixed step stands for: when it fell due. Inside
    // FixedUpdate that is the step's own time, also in a catch-up after a stall, so a consumer
    // takes what arrived by then and no more; outside, the last step's. Where a long frame's
    // catch-up is capped, the steps skipped are the oldest: the ones that run stand for the
    // latest times.
    std::int64_t FixedStepClockNs() const { return fixedStepClockNs_; }
    std::int64_t FrameCount() const { return frameCount_; }
    std::int64_t FixedStepCount() const { return fixedStepCount_; }
    bool InFixedStep() const { return inFixedStep_; }

    const Clock& clock() const { return clock_; }

    // Used by Component.
    void StartRoutine(Component& owner, Routine routine);
    void StopRoutines(Component& owner);
    void EnableChanged(Component& component);

private:
    struct RoutineRecord {
        Component* owner;
        Routine::Handle handle;
        bool stopped = false;
    };

    void RunStarts();
    // Moves the clock time since the last accounting into the accumulator (capped) and runs the
    // fixed steps it holds.
    int AccountAndStep(std::int64_t now);
    void RunPosted();
    void ResumeRoutines();
    bool Resume(RoutineRecord& record);
    void CollectRoutines();
    template <class F>
    void ForEachEnabled(F&& f);

    const Clock& clock_;
    std::int64_t startNs_;
    std::int64_t lastFrameNs_;
    std::int64_t lastAccountNs_;
    std::int64_t timeNs_ = 0;          // capped frame-loop time
    std::int64_t frameDeltaNs_ = 0;
    std::int64_t unscaledNs_ = 0;
    std::int64_t fixedTimeNs_ = 0;
    std::int64_t accumulatorNs_ = 0;
    std::int64_t fixedStepClockNs_;
    std::int64_t frameCount_ = 0;
    std::int64_t fixedStepCount_ = 0;
    bool inFixedStep_ = false;
    int catchUpHolds_ = 0;
    std::int64_t heldCatchUpNs_ = 0;  // the longest catch-up asked for by the present holds

    std::vector<Component*> components_;
    std::vector<RoutineRecord> routines_;
    std::vector<Routine::Handle> running_;  // routines being resumed, innermost last
    bool routinesDirty_ = false;

    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
};

// Drives a loop from a test clock: each call advances the clock and runs exactly the frames and
// fixed steps that are due.
class TestFrameDriver {
public:
    TestFrameDriver() : loop(clock) {}
    TestClock clock;
    FrameLoop loop;

    // Runs `frames` frames of `frameSeconds` each.
    void RunFrames(int frames, double frameSeconds = 0.02) {
        for (int i = 0; i < frames; ++i) {
            clock.Advance(frameSeconds);
            loop.Tick();
        }
    }
    // Advances `seconds` of time in frames of `frameSeconds`; the last frame may be shorter.
    void Advance(double seconds, double frameSeconds = 0.02) {
        std::int64_t left = TestClock::SecondsToNs(seconds);
        const std::int64_t step = TestClock::SecondsToNs(frameSeconds);
        while (left > 0) {
            const std::int64_t d = left < step ? left : step;
            clock.AdvanceNs(d);
            loop.Tick();
            left -= d;
        }
    }
};

}  // namespace footstation
