#pragma once
// A button on Qt Quick: carries the pointer events on its area (press, release, enter, exit and
// click, for every mouse button and every touch) into a station button's entry points. The button
// it drives is its own (a plain platform button) unless the scene gives it another. The look is
// the QML drawn inside; `pressed` and `hovered` are there for it.

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "platform/button.h"
#include "qt/screen_element_item.h"

namespace fsqt {

class ButtonElement : public ScreenElementItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool interactable READ interactable WRITE setInteractable NOTIFY interactableChanged)
    Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)
    Q_PROPERTY(bool hovered READ hovered NOTIFY hoveredChanged)

public:
    explicit ButtonElement(QQuickItem* parent = nullptr);
    ~ButtonElement() override;

    // The station button the pointer events go to (never null).
    fs::Button& button() { return *button_; }
    // Replaces the driven button (a derived button with its own events); the click signal follows it.
    void SetButton(fs::Button* button);

    bool interactable() const { return button_->interactable; }
    void setInteractable(bool on);
    bool pressed() const { return pressed_; }
    bool hovered() const { return hovered_; }

signals:
    // Raised with the station button's click event list.
    void clicked();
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

    std::unique_ptr<fs::Button> own_;
    fs::Button* button_;
    bool pressed_ = false;
    bool hovered_ = false;
    int touchId_ = -1;
};

}  // namespace fsqt
