/*
 * Holds the members that do more than forward one value: unpacking points for the component,
 * handing the component's fields to the base, and signalling state. Both Publish() functions take
 * a fresh snapshot and signal only if it differs from the last one.
 */
#include "qt/foot_view_object.h"

namespace fsqt {

void FootViewObject::setPos(QPointF left, QPointF right, double bili) {
    SetPos({static_cast<float>(left.x()), static_cast<float>(left.y())},
           {static_cast<float>(right.x()), static_cast<float>(right.y())}, static_cast<float>(bili));
}

CameraMoveObject::CameraMoveObject(QObject* parent)
    : FootViewObject({move_.target, move_.MoveBtn, move_.leftPoint, move_.rightPoint, move_.centerPoint, move_.MyLine,
                      move_.input},
                     parent) {}

void CameraMoveObject::setMyCamera(SceneCamera* c) {
    myCamera_ = c;
    move_.myCamera = c ? &c->camera() : nullptr;
    emit linksChanged();
}

void CameraMoveObject::Publish() {
    const Shown now{move_.IsMove(), move_.CurrentTouchType(), move_.RotV(), move_.currentObservationDis};
    if (now == shown_) return;
    shown_ = now;
    emit stateChanged();
}

TamrelSmoothUi3DCameraObject::TamrelSmoothUi3DCameraObject(QObject* parent)
    : FootViewObject({camera_.target, camera_.MoveBtn, camera_.leftPoint, camera_.rightPoint, camera_.centerPoint,
                      camera_.MyLine, camera_.input},
                     parent) {}

// Signals at once but leaves shown_ alone. If the last snapshot held 5 and 3 is written, the next
// Publish() compares 3 with 5 and signals a second time, unless the camera is back at 5 by then.
void TamrelSmoothUi3DCameraObject::setDistance(double v) {
    camera_.distance = static_cast<float>(v);
    emit stateChanged();
}

void TamrelSmoothUi3DCameraObject::setTargetDistance(double v) {
    camera_.targetDistance = static_cast<float>(v);
    emit stateChanged();
}

void TamrelSmoothUi3DCameraObject::Publish() {
    const Shown now{camera_.IsMove(), camera_.X(), camera_.Y(), camera_.TargetX(), camera_.TargetY(), camera_.distance,
                    camera_.targetDistance};
    if (now == shown_) return;
    shown_ = now;
    emit stateChanged();
}

}  // namespace fsqt
