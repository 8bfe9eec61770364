/*
 * Forwards each pointer event to the event list bound for it, if there is one.
 */
#include "recordings/jpg_button.h"

#include "core/log.h"

namespace footstation {

void JPGButton::OnPointerDown(PointerButton) {
    Log::Info(" OnPointerDown ");
    if (onTouchDown) onTouchDown->Invoke();
}

void JPGButton::OnPointerUp(PointerButton) {
    if (onTouchUp) onTouchUp->Invoke();
}

}  // namespace footstation
