#pragma once
// A frame-loop component: public fields are its settings (defaults in the declaration, the scene
// may override them) and its scene links (non-owning pointers); behaviour hangs on the entry points
// below, which the frame loop calls.
//
// Order of calls: Created() and, when enabled, OnEnable() as the component is added to a loop;
// Start() once, before its first fixed step or frame; then each frame FixedUpdate() for every fixed
// step that is due, Update(), its step routines, LateUpdate(). SetEnabled(false) calls OnDisable()
// and pauses all entries (its routines are not resumed while it is disabled). A component that
// must release something on disable (a socket, a thread) also does so in its own destructor: the
// base destructor leaves the loop but can no longer reach the derived OnDisable().

#include <string>

#include "core/routine.h"

namespace footstation {

class FrameLoop;

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    std::string name;

    virtual void Created() {}
    virtual void Start() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void Destroyed() {}

    bool IsEnabled() const { return enabled_; }
    // Switches the component on or off; calls OnEnable/OnDisable when it changes while in a loop.
    void SetEnabled(bool enabled);

    // The loop the component belongs to, or null before it is added.
    FrameLoop* Loop() const { return loop_; }
    bool IsStarted() const { return started_; }

    // Starts a step routine owned by this component: it runs at once up to its first wait. Needs
    // the component to be in a loop.
    void StartRoutine(Routine routine);
    // Stops every step routine this component started.
    void StopAllRoutines();

private:
    friend class FrameLoop;
    FrameLoop* loop_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
};

}  // namespace footstation
