/*
 * Drives the components and their step routines from one clock. Tick first runs outstanding Start
 * calls and posted tasks, then the due fixed steps, Update, the routines and LateUpdate. Fixed
 * steps keep their own account of elapsed time, apart from the frame's, so RunDueFixedSteps can
 * take them between frames without Tick counting that time again. Callbacks may add or remove
 * components and start or stop routines at any point, so passes walk snapshots and look each entry
 * up again in the live list before using it.
 */
#include "core/frame_loop.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"

namespace footstation {

double FrameLoopTime(const FrameLoop* loop) { return loop ? loop->Time() : 0.0; }

// By now the derived part is gone, so the OnDisable() and Destroyed() that Remove calls are the
// base's empty ones. What matters here is that the loop drops its pointer and the component's
// routines.
Component::~Component() {
    if (loop_) loop_->Remove(*this);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (loop_) loop_->EnableChanged(*this);
}

void Component::StartRoutine(Routine routine) {
    if (!loop_) {
        Log::Error("step routine started on a component that is not in a frame loop: " + name);
        return;
    }
    loop_->StartRoutine(*this, std::move(routine));
}

void Component::StopAllRoutines() {
    if (loop_) loop_->StopRoutines(*this);
}

namespace {
// Rounds to the nearest nanosecond, so that 0.02 s becomes exactly 20000000 ns and steps add up
// without drift.
std::int64_t ToNs(double seconds) { return static_cast<std::int64_t>(std::llround(seconds * 1e9)); }
}  // namespace

FrameLoop::FrameLoop(const Clock& clock)
    : clock_(clock),
      startNs_(clock.NowNs()),
      lastFrameNs_(startNs_),
      lastAccountNs_(startNs_),
      fixedStepClockNs_(startNs_) {}

// Components are removed while the loop's members still exist. This also clears their loop
// pointer, so a component that outlives the loop does not call back into it.
FrameLoop::~FrameLoop() {
    RemoveAll();
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
}

// The loop pointer is set before the callbacks, so Created() and OnEnable() can already start
// routines. Start() waits for the next RunStarts.
void FrameLoop::Add(Component& component) {
    if (component.loop_ == this) return;
    component.loop_ = this;
    components_.push_back(&component);
    component.Created();
    if (component.enabled_) component.OnEnable();
}

void FrameLoop::Remove(Component& component) {
    auto it = std::find(components_.begin(), components_.end(), &component);
    if (it == components_.end()) return;
    if (component.enabled_) component.OnDisable();
    StopRoutines(component);
    component.Destroyed();
    // Searched afresh because the callbacks above may have added or removed components, which
    // invalidates the first iterator.
    components_.erase(std::find(components_.begin(), components_.end(), &component));
    component.loop_ = nullptr;
}

void FrameLoop::RemoveAll() {
    while (!components_.empty()) Remove(*components_.back());
}

void FrameLoop::EnableChanged(Component& component) {
    if (component.enabled_)
        component.OnEnable();
    else
        component.OnDisable();
}

template <class F>
void FrameLoop::ForEachEnabled(F&& f) {
    // A snapshot: components added during the pass join at the next one.
    const std::vector<Component*> snapshot = components_;
    for (Component* c : snapshot) {
        // An earlier callback may have removed or destroyed this component, so the pointer is only
        // compared until it is found in the live list.
        if (std::find(components_.begin(), components_.end(), c) == components_.end()) continue;
        if (c->enabled_ && c->started_) f(*c);
    }
}

void FrameLoop::RunStarts() {
    const std::vector<Component*> snapshot = components_;
    for (Component* c : snapshot) {
        if (std::find(components_.begin(), components_.end(), c) == components_.end()) continue;
        if (c->enabled_ && !c->started_) {
            // Set before the call, so a Start() that leads back into RunStarts is not run twice.
            c->started_ = true;
            c->Start();
        }
    }
}

void FrameLoop::Post(std::function<void()> task) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(task));
}

// The tasks are swapped out and run with the lock released, so a task may itself call Post; what
// it posts waits for the next Tick.
void FrameLoop::RunPosted() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(postMutex_);
        tasks.swap(posted_);
    }
    for (auto& t : tasks) t();
}

void FrameLoop::Tick() {
    const std::int64_t now = clock_.NowNs();
    std::int64_t delta = now - lastFrameNs_;
    if (delta < 0) delta = 0;
    lastFrameNs_ = now;
    unscaledNs_ = now - startNs_;
    const std::int64_t maxDelta = ToNs(maximumDeltaTime);
    if (delta > maxDelta) delta = maxDelta;
    frameDeltaNs_ = delta;
    ++frameCount_;

    RunStarts();
    RunPosted();
    AccountAndStep(now);
    // Advanced only after the fixed steps, so Start() and posted tasks still read the previous
    // frame's Time(), while Update() reads the new one. The delta is capped: with a
    // maximumDeltaTime of 0.1 s, a stall of 0.5 s moves Time() by 0.1 s but UnscaledTime() by 0.5
    // s.
    timeNs_ += delta;

    ForEachEnabled([](Component& c) { c.Update(); });
    ResumeRoutines();
    ForEachEnabled([](Component& c) { c.LateUpdate(); });
}

int FrameLoop::RunDueFixedSteps() {
    RunStarts();
    return AccountAndStep(clock_.NowNs());
}

// With 20 ms steps, a last account at 100 ms and 5 ms left over, the next step is due at 115 ms on
// the loop's clock.
std::int64_t FrameLoop::NextFixedStepDueNs() const {
    const std::int64_t fixedNs = std::max<std::int64_t>(1, ToNs(fixedDeltaTime));
    return lastAccountNs_ + (fixedNs - accumulatorNs_);
}

// Holds are counted and the longest one asked for applies until the last is released: after holds
// of 2 s and 5 s, one release still leaves 5 s. A hold can only raise the cap on fixed steps; the
// frame's delta keeps maximumDeltaTime.
void FrameLoop::HoldCatchUp(double seconds) {
    ++catchUpHolds_;
    heldCatchUpNs_ = std::max(heldCatchUpNs_, ToNs(seconds));
}

void FrameLoop::ReleaseCatchUp() {
    if (catchUpHolds_ == 0) return;
    if (--catchUpHolds_ == 0) heldCatchUpNs_ = 0;
}

int FrameLoop::AccountAndStep(std::int64_t now) {
    std::int64_t delta = now - lastAccountNs_;
    if (delta < 0) delta = 0;
    lastAccountNs_ = now;
    const std::int64_t maxDelta = std::max(ToNs(maximumDeltaTime), catchUpHolds_ > 0 ? heldCatchUpNs_ : 0);
    // Fixed steps: each runs at its own time, so Time() inside FixedUpdate is the step's time.
    const std::int64_t fixedNs = std::max<std::int64_t>(1, ToNs(fixedDeltaTime));
    // Beyond the cap whole steps are skipped (the oldest), so the steps keep their places on the
    // clock: what a consumer takes by a step's time, and how long after a device's datagram the
    // step falls due, are after a stall what they were before it.
    if (delta > maxDelta) delta -= (delta - maxDelta) / fixedNs * fixedNs;
    // With 20 ms steps and a cap of 100 ms, a delta of 250 ms loses seven whole steps and becomes
    // 110 ms: from an empty accumulator five steps run and 10 ms stay, the same remainder as
    // without the cap.
    accumulatorNs_ += delta;
    int steps = 0;
    while (accumulatorNs_ >= fixedNs) {
        accumulatorNs_ -= fixedNs;
        fixedTimeNs_ += fixedNs;
        // The moment this step fell due, not the moment it runs: at 1000 ms with 50 ms
        // accumulated, two 20 ms steps get 970 and 990 ms.
        fixedStepClockNs_ = now - accumulatorNs_;
        ++fixedStepCount_;
        ++steps;
        inFixedStep_ = true;
        ForEachEnabled([](Component& c) { c.FixedUpdate(); });
        inFixedStep_ = false;
    }
    return steps;
}

double FrameLoop::Time() const {
    return static_cast<double>(inFixedStep_ ? fixedTimeNs_ : timeNs_) * 1e-9;
}

double FrameLoop::DeltaTime() const {
    return inFixedStep_ ? fixedDeltaTime : static_cast<double>(frameDeltaNs_) * 1e-9;
}

double FrameLoop::UnscaledTime() const { return static_cast<double>(unscaledNs_) * 1e-9; }

// Reads the clock at each call and so moves on within a frame, unlike UnscaledTime(), which stands
// still between Ticks.
double FrameLoop::RealtimeSinceStartup() const { return static_cast<double>(clock_.NowNs() - startNs_) * 1e-9; }

double FrameLoop::FixedTime() const { return static_cast<double>(fixedTimeNs_) * 1e-9; }

// Takes the coroutine handle over from the Routine; from here on CollectRoutines or the loop's
// destructor destroys it.
void FrameLoop::StartRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return;
    h.promise().loop = this;
    routines_.push_back({&owner, h});
    // Run at once up to the first wait. A copy of the record: the routine may start further
    // routines and so move the vector.
    RoutineRecord copy = routines_.back();
    Resume(copy);
    CollectRoutines();
}

bool FrameLoop::Resume(RoutineRecord& record) {
    Routine::Handle h = record.handle;
    // Marks the coroutine as executing, so that CollectRoutines does not destroy its frame if it
    // stops itself. This is a stack because a routine may start another one.
    running_.push_back(h);
    h.resume();
    running_.pop_back();
    if (h.done()) {
        if (h.promise().error) {
            try {
                std::rethrow_exception(h.promise().error);
            } catch (const std::exception& e) {
                Log::Error(std::string("step routine of ") + (record.owner->name.empty() ? "a component" : record.owner->name) +
                           " failed: " + e.what());
            } catch (...) {
                Log::Error("step routine failed with an unknown error");
            }
        }
        record.stopped = true;
        // The record passed in is a copy, so the entry in the list has to be found by its handle
        // and marked too.
        for (auto& r : routines_)
            if (r.handle == h) r.stopped = true;
        routinesDirty_ = true;
        return false;
    }
    return true;
}

void FrameLoop::ResumeRoutines() {
    // Snapshot of the handles: routines started during this pass run their first part in
    // StartRoutine and are resumed from the next frame on.
    std::vector<RoutineRecord> snapshot = routines_;
    for (const RoutineRecord& s : snapshot) {
        auto it = std::find_if(routines_.begin(), routines_.end(),
                               [&](const RoutineRecord& r) { return r.handle == s.handle; });
        if (it == routines_.end() || it->stopped) continue;
        Component* owner = it->owner;
        if (!owner->enabled_) continue;
        auto& promise = it->handle.promise();
        // A routine without a ready condition goes on at the next frame; one whose condition is
        // still false is asked again each frame.
        if (promise.ready && !promise.ready()) continue;
        RoutineRecord record = *it;
        Resume(record);
    }
    CollectRoutines();
}

// Routines that are waiting are destroyed at once. One that calls this from its own body runs on
// to its next wait or its end and is destroyed by a later collection.
void FrameLoop::StopRoutines(Component& owner) {
    for (auto& r : routines_)
        if (r.owner == &owner) r.stopped = true;
    routinesDirty_ = true;
    CollectRoutines();
}

void FrameLoop::CollectRoutines() {
    if (!routinesDirty_) return;
    std::vector<RoutineRecord> keep;
    bool anyRunning = false;
    for (auto& r : routines_) {
        const bool isRunning = std::find(running_.begin(), running_.end(), r.handle) != running_.end();
        if (r.stopped && !isRunning) {
            r.handle.destroy();
        } else {
            if (r.stopped) anyRunning = true;
            keep.push_back(r);
        }
    }
    routines_.swap(keep);
    // Stays set while a stopped routine is still executing, so that a later call comes back for
    // it.
    routinesDirty_ = anyRunning;
}

}  // namespace footstation
