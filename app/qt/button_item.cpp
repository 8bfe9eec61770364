/*
 * Turns Qt Quick mouse, hover and touch events into pointer calls on the owned button_, and passes
 * that button's event lists back to the scene as signals. A press refreshes button_.active, sets
 * pressed_ and sends a down; the release clears pressed_, sends an up, and adds a click if the
 * press was still held and the pointer is inside the item. Losing the grab sends the up without a
 * click. Mouse and touch share pressed_, while touchId_ names the one finger being followed.
 */
#include "qt/button_item.h"

#include <QMouseEvent>
#include <QTouchEvent>
#include <QtQml/qqml.h>

#include "qt/station.h"

namespace fsqt {
namespace {

footstation::PointerButton FromQt(Qt::MouseButton b) {
    switch (b) {
        case Qt::RightButton: return footstation::PointerButton::Right;
        case Qt::MiddleButton: return footstation::PointerButton::Middle;
        default: return footstation::PointerButton::Left;
    }
}

}  // namespace

ButtonElement::ButtonElement(QQuickItem* parent) : ScreenElementItem(parent) {
    // A QQuickItem accepts no mouse buttons by default, so without this the press handler would
    // not be called.
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton);
    setAcceptHoverEvents(true);
    setAcceptTouchEvents(true);
    button_.onClick.AddListener([this] { emit clicked(); });
    button_.onDoubleClick().AddListener([this] { emit doubleClicked(); });
    button_.onButtonDown.AddListener([this] { emit buttonDown(); });
    button_.onButtonUp.AddListener([this] { emit buttonUp(); });
    button_.onButtonEnter.AddListener([this] { emit buttonEnter(); });
    button_.onButtonExit.AddListener([this] { emit buttonExit(); });
}

ButtonElement::~ButtonElement() = default;

void ButtonElement::componentComplete() {
    ScreenElementItem::componentComplete();
    // Clicks are timed on the station's frame loop.
    if (Station* s = Station::Of(qmlEngine(this))) button_.loop = &s->Loop();
}

void ButtonElement::setInteractable(bool on) {
    if (button_.interactable == on) return;
    button_.interactable = on;
    emit interactableChanged();
}

void ButtonElement::setSingleClickEnabled(bool on) {
    button_.singleClickEnabled = on;
    emit settingsChanged();
}

void ButtonElement::setDoubleClickEnabled(bool on) {
    button_.doubleClickEnabled = on;
    emit settingsChanged();
}

// QML works in double while the station button keeps a float, so 0.3 reads back as about
// 0.30000001.
void ButtonElement::setDoubleClickTime(double seconds) {
    button_.doubleClickTime = static_cast<float>(seconds);
    emit settingsChanged();
}

void ButtonElement::SyncActive() { button_.active = isVisible() && isEnabled(); }

void ButtonElement::SetPressed(bool on) {
    if (pressed_ == on) return;
    pressed_ = on;
    emit pressedChanged();
}

void ButtonElement::SetHovered(bool on) {
    if (hovered_ == on) return;
    hovered_ = on;
    emit hoveredChanged();
}

// Both changes are reported after they have happened, so SyncActive() already reads the new
// visibility and enabled state.
void ButtonElement::itemChange(ItemChange change, const ItemChangeData& value) {
    ScreenElementItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemEnabledHasChanged) SyncActive();
}

void ButtonElement::mousePressEvent(QMouseEvent* event) {
    event->accept();
    SyncActive();
    SetPressed(true);
    // Remembered for mouseUngrabEvent(), which is not told which button was held.
    mouseButton_ = FromQt(event->button());
    button_.OnPointerDown(mouseButton_);
}

void ButtonElement::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Read before SetPressed(false) clears it. After an ungrab it is already false, so a late
    // release makes no click.
    const bool wasPressed = pressed_;
    SetPressed(false);
    SyncActive();
    button_.OnPointerUp(FromQt(event->button()));
    // A click: pressed and released on the button.
    if (wasPressed && contains(event->position())) button_.OnPointerClick(FromQt(event->button()));
}

// The grab taken from a held button (another item took the pointer, a popup opened, the window
// lost it): it is released, so that nothing stays held without a pointer.
void ButtonElement::mouseUngrabEvent() {
    // An ungrab that follows an ordinary release finds pressed_ cleared and sends no second up.
    if (!pressed_) return;
    SetPressed(false);
    button_.OnPointerUp(mouseButton_);
}

void ButtonElement::hoverEnterEvent(QHoverEvent* event) {
    event->accept();
    SetHovered(true);
    button_.OnPointerEnter();
}

void ButtonElement::hoverLeaveEvent(QHoverEvent* event) {
    event->accept();
    SetHovered(false);
    button_.OnPointerExit();
}

void ButtonElement::touchEvent(QTouchEvent* event) {
    event->accept();
    SyncActive();
    for (const QEventPoint& p : event->points()) {
        // One finger at a time: with touchId_ at 0, a press with id 1 is skipped, and so is its
        // release, as the ids differ.
        if (p.state() == QEventPoint::Pressed && touchId_ < 0) {
            touchId_ = p.id();
            SetPressed(true);
            // A finger does not hover first, so the enter is sent with the press and the matching
            // exit after the release; hovered_ stays as it was.
            button_.OnPointerEnter();
            button_.OnPointerDown(footstation::PointerButton::Touch);
        } else if (p.state() == QEventPoint::Released && p.id() == touchId_) {
            touchId_ = -1;
            const bool wasPressed = pressed_;
            SetPressed(false);
            button_.OnPointerUp(footstation::PointerButton::Touch);
            if (wasPressed && contains(p.position())) button_.OnPointerClick(footstation::PointerButton::Touch);
            button_.OnPointerExit();
        }
    }
}

void ButtonElement::touchUngrabEvent() {
    // touchId_ is back at -1 after a normal release, so this acts only on a touch cut short: up
    // and exit, no click.
    if (touchId_ >= 0) {
        touchId_ = -1;
        SetPressed(false);
        button_.OnPointerUp(footstation::PointerButton::Touch);
        button_.OnPointerExit();
    }
}

}  // namespace fsqt
