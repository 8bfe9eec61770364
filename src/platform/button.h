#pragma once
// The platform's UI button: an interactable flag, an active flag and a click event list. The host
// forwards pointer events on the button's screen element to the On… entry points; derived buttons
// (MyButton) add their own handling after the base's.

#include "core/event_channel.h"

namespace footstation {

enum class PointerButton { Left, Right, Middle, Touch };

class Button {
public:
    virtual ~Button() = default;

    bool interactable = true;
    bool active = true;
    EventList onClick;

    virtual void OnPointerDown(PointerButton) {}
    virtual void OnPointerUp(PointerButton) {}
    virtual void OnPointerEnter() {}
    virtual void OnPointerExit() {}
    // The base click: raises onClick when the button is active and interactable.
    virtual void OnPointerClick(PointerButton) {
        if (active && interactable) onClick.Invoke();
    }

    // Convenience for code and tests: a primary-button click.
    void Click() { OnPointerClick(PointerButton::Left); }
};

}  // namespace footstation
