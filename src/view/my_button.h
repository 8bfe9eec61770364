#pragma once
// The station's button: the platform button plus press, release, enter and exit event lists and a
// double click beside the ordinary click. The camera views use press and release as hold buttons;
// the scene may bind any of the lists.
//
// Every pointer handler first lets the base button do its own handling, then raises its list; this
// holds for every pointer button (left, right, middle) and for touches. The click replaces the
// base's click handling:
//   1. not active or not interactable: the click is ignored (the four lists above still run);
//   2. singleClickEnabled: marker "Button.onClick", then the base click list (onClick);
//   3. doubleClickEnabled: the click is counted. A second counted click less than doubleClickTime
//      seconds (exclusive) after the pending one raises the double click (marker
//      "Button.onDoubleClick", then onDoubleClick()) and ends the pair; a later one becomes the
//      pending click of a new pair.
// The pending click is stamped with the unscaled time at the start of the present frame
// (FrameLoop::UnscaledTime); the second click is measured against the real time now
// (FrameLoop::RealtimeSinceStartup). Nothing expires on its own: a pending click only grows old.
//
// Runs on the frame-loop thread, like all UI handlers.

#include <cstdint>
#include <limits>

#include "core/event_channel.h"
#include "platform/button.h"

namespace footstation {

class FrameLoop;

class MyButton : public Button {
public:
    // `frameLoop` is where the clicks' times come from (a scene link, may be set later).
    explicit MyButton(const FrameLoop* frameLoop = nullptr) : loop(frameLoop) {}

    // Scene link: the frame loop whose clock times the clicks. Without one the button falls back
    // to the process's steady clock for both times (seconds since the first such click).
    const FrameLoop* loop = nullptr;

    EventList onButtonDown;   // a pointer pressed the button
    EventList onButtonUp;     // the pointer was released
    EventList onButtonExit;   // a pointer left the button
    EventList onButtonEnter;  // a pointer entered the button
    bool singleClickEnabled = true;   // every click raises the base click list
    bool doubleClickEnabled = false;  // clicks are counted for double clicks
    float doubleClickTime = 0.3f;     // seconds; the two clicks must be less than this apart

    // The double-click list: read it, add to it, or replace it as a whole.
    EventList& onDoubleClick() { return doubleClickEvent; }
    const EventList& onDoubleClick() const { return doubleClickEvent; }
    void SetOnDoubleClick(EventList list) { doubleClickEvent = std::move(list); }

    void OnPointerDown(PointerButton button) override;
    void OnPointerUp(PointerButton button) override;
    void OnPointerEnter() override;
    void OnPointerExit() override;
    void OnPointerClick(PointerButton button) override;

    // The double-click state, for the scene's diagnostics and tests: idle is 0 and -infinity.
    std::int32_t ClickCount() const { return clickCount; }
    float LastClickTime() const { return lastClickTime; }

private:
    float FrameStartTime() const;
    float RealTimeNow() const;

    float lastClickTime = -std::numeric_limits<float>::infinity();  // seconds since start-up of the pending click; -infinity when idle
    std::int32_t clickCount = 0;  // clicks counted towards the pending double click
    EventList doubleClickEvent;
};

}  // namespace footstation
