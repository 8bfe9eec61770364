#pragma once
// A button on Qt Quick: carries the pointer events on its area (press, release, enter, exit and
// click, for every mouse button and every touch) into the entry points of the station's button,
// MyButton, which it owns. Its event lists are there for the scene as signals (clicked,
// doubleClicked, buttonDown, buttonUp, buttonEnter, buttonExit); its click settings as properties.
// The look is the QML drawn inside; `pressed` and `hovered` are there for it.

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "view/my_button.h"
#include "qt/screen_element_item.h"

namespace fsqt {

class ButtonElement : public ScreenElementItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool interactable READ interactable WRITE setInteractable NOTIFY interactableChanged)
    Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)
    Q_PROPERTY(bool hovered READ hovered NOTIFY hoveredChanged)
    Q_PROPERTY(bool singleClickEnabled READ singleClickEnabled WRITE setSingleClickEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool doubleClickEnabled READ doubleClickEnabled WRITE setDoubleClickEnabled NOTIFY settingsChanged)
    Q_PROPERTY(double doubleClickTime READ doubleClickTime WRITE setDoubleClickTime NOTIFY settingsChanged)

public:
    explicit ButtonElement(QQuickItem* parent = nullptr);
    ~ButtonElement() override;

    // The station button the pointer events go to.
    footstation::MyButton& button() { return button_; }

    bool interactable() const { return button_.interactable; }
    void setInteractable(bool on);
    bool pressed() const { return pressed_; }
    bool hovered() const { return hovered_; }
    bool singleClickEnabled() const { return button_.singleClickEnabled; }
    void setSingleClickEnabled(bool on);
    bool doubleClickEnabled() const { return button_.doubleClickEnabled; }
    void setDoubleClickEnabled(bool on);
    double doubleClickTime() const { return button_.doubleClickTime; }
    void setDoubleClickTime(double seconds);

    void componentComplete() override;

    // A click from the keyboard (Space or Return on the focused button): what a pointer click does.
    Q_INVOKABLE void activate() { button_.OnPointerClick(footstation::PointerButton::Left); }

signals:
    // Raised with the station button's event lists.
    void clicked();
    void doubleClicked();
    void buttonDown();
    void buttonUp();
    void buttonEnter();
    void buttonExit();
    void settingsChanged();
    void interactableChanged();
    void pressedChanged();
    void hoveredChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void touchEvent(QTouchEvent* event) override;
    void touchUngrabEvent() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void SyncActive();
    void SetPressed(bool on);
    void SetHovered(bool on);

    footstation::MyButton button_;
    bool pressed_ = false;
    bool hovered_ = false;
    int touchId_ = -1;
    footstation::PointerButton mouseButton_{};  // the button of the press that holds it
};

}  // namespace fsqt
