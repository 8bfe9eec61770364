/*
 * Turns pointer events into event lists and pairs clicks into double clicks. clickCount and
 * lastClickTime together hold the pending click, and OnPointerClick is the one place that changes
 * them.
 */
#include "view/my_button.h"

#include <chrono>
#include <limits>

#include "core/frame_loop.h"
#include "platform/profiler.h"

namespace footstation {
namespace {

// Subtracting minus infinity gives plus infinity, which is never below doubleClickTime, so an idle
// button cannot complete a pair.
constexpr float kNever = -std::numeric_limits<float>::infinity();

// Seconds since the first call: the clock of a button that has no frame loop.
double SteadySeconds() {
    static const auto origin = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
}

}  // namespace

void MyButton::OnPointerDown(PointerButton button) {
    Button::OnPointerDown(button);
    onButtonDown.Invoke();
}

void MyButton::OnPointerUp(PointerButton button) {
    Button::OnPointerUp(button);
    onButtonUp.Invoke();
}

void MyButton::OnPointerEnter() {
    Button::OnPointerEnter();
    onButtonEnter.Invoke();
}

void MyButton::OnPointerExit() {
    Button::OnPointerExit();
    onButtonExit.Invoke();
}

void MyButton::OnPointerClick(PointerButton) {
    if (!active || !interactable) return;
    if (singleClickEnabled) {
        ProfilerMarker("Button.onClick");
        onClick.Invoke();
    }
    if (!doubleClickEnabled) return;
    ++clickCount;
    if (clickCount >= 2) {
        // With the 0.3 s default, a pending click stamped 10.0 and a second at 10.2 make a pair; a
        // second at 10.5 does not.
        if (RealTimeNow() - lastClickTime < doubleClickTime) {
            ProfilerMarker("Button.onDoubleClick");
            doubleClickEvent.Invoke();
            // Cleared after the handlers, which therefore still see a count of 2; a quick third
            // click starts afresh.
            lastClickTime = kNever;
            clickCount = 0;
            return;
        }
        clickCount = 1;  // too late: this click is the first of a new pair
    }
    lastClickTime = FrameStartTime();
}

float MyButton::FrameStartTime() const {
    return static_cast<float>(loop ? loop->UnscaledTime() : SteadySeconds());
}

float MyButton::RealTimeNow() const {
    return static_cast<float>(loop ? loop->RealtimeSinceStartup() : SteadySeconds());
}

}  // namespace footstation
