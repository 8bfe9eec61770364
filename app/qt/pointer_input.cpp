/*
 * Turns the events of the window around the item into input state that the station polls. The
 * event filter hands mouse and touch events to OnMouse and OnTouch, which decide whether they
 * belong to the area, convert them to its coordinates and write them into state_, from which the
 * getters read. Until componentComplete has found a Station there is no state_, and the filter
 * lets events pass unread. Watch keeps the filter on the item's current window.
 */
#include "qt/pointer_input.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQuickWindow>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QtQml/qqml.h>

#include "core/frame_loop.h"
#include "qt/station.h"

namespace fsqt {
namespace {

constexpr double kWheelNotch = 120.0;     // angle delta of one wheel notch (eighths of a degree)
constexpr float kAxisPerNotch = 1.0f;     // "Mouse ScrollWheel" per notch

// The index is also the bit position in pressedButtons_, so -1 has to be ruled out before
// shifting. Plain moves give -1 too, as their button() is NoButton.
int ButtonIndex(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return 0;
        case Qt::RightButton: return 1;
        case Qt::MiddleButton: return 2;
        default: return -1;
    }
}

}  // namespace

PointerInput::PointerInput(QQuickItem* parent) : QQuickItem(parent) {}

PointerInput::~PointerInput() { Watch(nullptr); }

// Zero and negative values are dropped without a signal and the old value stays, since OnMouse
// divides by it.
void PointerInput::setPixelsPerAxisUnit(double v) {
    if (v <= 0.0 || v == pixelsPerAxisUnit_) return;
    pixelsPerAxisUnit_ = v;
    emit settingsChanged();
}

// The station is looked up through the QML engine. If there is none, state_ stays null and the
// getters report no input.
void PointerInput::componentComplete() {
    QQuickItem::componentComplete();
    if (Station* s = Station::Of(qmlEngine(this))) state_ = std::make_unique<footstation::HeadlessInput>(s->Loop());
    Watch(window());
}

// value.window is null when the item leaves its window, which takes the filter off the old one.
void PointerInput::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) Watch(value.window);
}

// Safe to call repeatedly: the same window does not get a second filter. watched_ is a QPointer,
// so a window deleted meanwhile reads as null and is not touched.
void PointerInput::Watch(QQuickWindow* window) {
    if (window == watched_) return;
    if (watched_) watched_->removeEventFilter(this);
    watched_ = window;
    if (watched_) watched_->installEventFilter(this);
}

// Qt's y runs down from the top. In an area 200 high, the local point (30, 50) becomes (30, 150).
glm::vec2 PointerInput::ToArea(QPointF windowPoint) const {
    const QPointF p = mapFromScene(windowPoint);
    return {static_cast<float>(p.x()), static_cast<float>(height() - p.y())};
}

// A hidden or disabled area starts no press or touch, but those already begun can still end, as
// releases are not tested with this.
bool PointerInput::Inside(QPointF windowPoint) const {
    return isVisible() && isEnabled() && contains(mapFromScene(windowPoint));
}

bool PointerInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched != watched_ || !state_) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            OnMouse(event);
            break;
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            OnTouch(event);
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Control) state_->SetKey(footstation::KeyCode::LeftControl, event->type() == QEvent::KeyPress);
            break;
        }
        case QEvent::Leave:
            // The pointer left the window: where it comes back is no motion.
            haveLastMouse_ = false;
            break;
        case QEvent::FocusOut:
            // Keys released while the window had no focus never arrive.
            state_->SetKey(footstation::KeyCode::LeftControl, false);
            break;
        default:
            break;
    }
    return false;  // watched, never taken
}

void PointerInput::OnMouse(QEvent* event) {
    auto* pointer = static_cast<QSinglePointEvent*>(event);
    // A touch screen's synthesised mouse: the touches are what counts.
    if (pointer->pointingDevice() && pointer->pointingDevice()->type() == QInputDevice::DeviceType::TouchScreen) return;
    // Each pointer event carries the modifiers, which corrects the Control state when its key
    // event went elsewhere.
    state_->SetKey(footstation::KeyCode::LeftControl, pointer->modifiers().testFlag(Qt::ControlModifier));
    const QPointF at = pointer->scenePosition();
    const bool inside = Inside(at);

    // An angle delta of 120 adds 1 to the axis, one of 30 adds 0.25. The return leaves lastMouse_
    // alone, so the next move still measures from the last mouse position.
    if (event->type() == QEvent::Wheel) {
        if (inside)
            state_->AddAxis("Mouse ScrollWheel",
                            static_cast<float>(static_cast<QWheelEvent*>(event)->angleDelta().y() / kWheelNotch) * kAxisPerNotch);
        return;
    }

    const int button = ButtonIndex(pointer->button());
    if (button >= 0 && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        if (inside) {
            pressedButtons_ |= 1u << button;
            state_->SetMouseButton(button, true);
        }
    } else if (button >= 0 && event->type() == QEvent::MouseButtonRelease) {
        // A release counts when its press began on the area, wherever the pointer is now. A press
        // made outside and released inside changes nothing.
        if (pressedButtons_ & (1u << button)) {
            pressedButtons_ &= ~(1u << button);
            state_->SetMouseButton(button, false);
        }
    }

    // Motion is what moves report: a press or release where the pointer was not seen before (a
    // synthetic event, a window that just got the pointer) is no motion.
    if (event->type() == QEvent::MouseMove && haveLastMouse_ && (inside || pressedButtons_ != 0)) {
        // Both points are converted with the same height, so it cancels out of the difference.
        // With 10 units per axis unit, a move 25 right and 5 up adds 2.5 to "Mouse X" and 0.5 to
        // "Mouse Y".
        const glm::vec2 motion = ToArea(at) - ToArea(lastMouse_);
        if (motion.x != 0.0f) state_->AddAxis("Mouse X", motion.x / static_cast<float>(pixelsPerAxisUnit_));
        if (motion.y != 0.0f) state_->AddAxis("Mouse Y", motion.y / static_cast<float>(pixelsPerAxisUnit_));
    }
    // The button just released is already out of pressedButtons_, so letting go of the last one
    // outside the area leaves the position as it was.
    if (inside || pressedButtons_ != 0) state_->SetMousePosition(ToArea(at));
    // Kept outside the area too, so the move that enters it reports one step and not a jump from
    // where the pointer left.
    lastMouse_ = at;
    haveLastMouse_ = true;
}

void PointerInput::OnTouch(QEvent* event) {
    if (event->type() == QEvent::TouchCancel) {
        state_->ReleaseAllTouches();
        touches_.clear();
        return;
    }
    for (const QEventPoint& p : static_cast<QTouchEvent*>(event)->points()) {
        const int id = p.id();
        const bool tracked = touches_.count(id) != 0;
        switch (p.state()) {
            case QEventPoint::Pressed:
                if (!tracked && Inside(p.scenePosition())) {
                    touches_.insert(id);
                    state_->PressTouch(id, ToArea(p.scenePosition()));
                }
                break;
            case QEventPoint::Updated:
                if (tracked) state_->MoveTouchTo(id, ToArea(p.scenePosition()));
                break;
            case QEventPoint::Released:
                // The move comes first so that the touch ends at its final position. Erasing the
                // id lets a later press with the same id count as new.
                if (tracked) {
                    state_->MoveTouchTo(id, ToArea(p.scenePosition()));
                    state_->ReleaseTouch(id);
                    touches_.erase(id);
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace fsqt
