#pragma once
// Touch, mouse and keyboard input for the station's components (footstation::Input), from Qt's pointer
// events on an area of the screen (QML type PointerInput, laid out over a 3D view).
//
// The area watches its window's events without taking them, so the buttons and views inside it
// keep working as they are (a hold button under the pointer still gets its press and release).
// What the station reads in a frame is what arrived since the previous frame (footstation::HeadlessInput's
// frame rules):
//
//   touches          those that began on the area, until they end (they may leave it meanwhile);
//                    positions in the area's units from its bottom-left corner, y up
//   mouse buttons    0 primary, 1 secondary, 2 middle: held when pressed on the area, until released
//   mouse position   the pointer over the area, in the same units
//   "Mouse X", "Mouse Y"   the pointer's motion over the area (or while a button pressed on it is
//                    held), in units of `pixelsPerAxisUnit` (10 area units by default), y up
//   "Mouse ScrollWheel"    the wheel over the area, in notches (a touchpad's fractions of one),
//                    positive away from the operator
//   Control keys     either Control key (reported as the left one), from the window's key and
//                    pointer events
//
// Mouse events that a touch screen synthesises from touches are ignored: the touches count.

#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <set>

#include "platform/input.h"

namespace fsqt {

class PointerInput : public QQuickItem, public footstation::Input {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double pixelsPerAxisUnit READ pixelsPerAxisUnit WRITE setPixelsPerAxisUnit NOTIFY settingsChanged)

public:
    explicit PointerInput(QQuickItem* parent = nullptr);
    ~PointerInput() override;

    double pixelsPerAxisUnit() const { return pixelsPerAxisUnit_; }
    void setPixelsPerAxisUnit(double v);

    void componentComplete() override;

    // footstation::Input (all read nothing until the area is in a station's scene)
    int TouchCount() const override { return state_ ? state_->TouchCount() : 0; }
    footstation::Touch GetTouch(int index) const override { return state_ ? state_->GetTouch(index) : footstation::Touch{}; }
    bool GetMouseButton(int button) const override { return state_ && state_->GetMouseButton(button); }
    glm::vec3 MousePosition() const override { return state_ ? state_->MousePosition() : glm::vec3(0.0f); }
    float GetAxis(std::string_view name) const override { return state_ ? state_->GetAxis(name) : 0.0f; }
    bool GetKey(footstation::KeyCode key) const override { return state_ && state_->GetKey(key); }

signals:
    void settingsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void Watch(QQuickWindow* window);
    // The area's point of a window point, from its bottom-left corner, y up.
    glm::vec2 ToArea(QPointF windowPoint) const;
    bool Inside(QPointF windowPoint) const;
    void OnMouse(QEvent* event);
    void OnTouch(QEvent* event);

    std::unique_ptr<footstation::HeadlessInput> state_;  // the frame-by-frame state the station reads
    QPointer<QQuickWindow> watched_;
    double pixelsPerAxisUnit_ = 10.0;
    unsigned pressedButtons_ = 0;    // bits of the mouse buttons pressed on the area
    bool haveLastMouse_ = false;
    QPointF lastMouse_;              // the last pointer position, window coordinates
    std::set<int> touches_;          // ids of the touches that began on the area
};

}  // namespace fsqt
