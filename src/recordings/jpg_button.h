#pragma once
// A small press-and-release control: a pointer going down on it logs " OnPointerDown " and
// raises onTouchDown; the release of that pointer raises onTouchUp (no log line). Either list may
// be absent, and then only the logging happens. The layout binds the lists (a hold-to-record
// button: StartRecording on down, StopRecording on up).

#include <optional>

#include "core/component.h"
#include "core/event_channel.h"
#include "platform/button.h"

namespace footstation {

class JPGButton : public Component {
public:
    std::optional<EventList> onTouchDown;
    std::optional<EventList> onTouchUp;

    // The platform's pointer events on the control.
    void OnPointerDown(PointerButton button = PointerButton::Left);
    void OnPointerUp(PointerButton button = PointerButton::Left);
};

}  // namespace footstation
