#pragma once
// The station's ray cast (footstation::RayCaster) on a Quick 3D view (QML type PickRayCaster): the first
// pickable model that a ray meets, by the view's own picking (View3D.rayPick), so the zoom aims at
// what the operator sees. Rays and hit points are in the station's axes (scene_transform_object.h
// mirrors them into the view's). Only models with `pickable: true` are hit.

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "platform/camera.h"

namespace fsqt {

class PickRayCaster : public QObject, public footstation::RayCaster {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)

public:
    explicit PickRayCaster(QObject* parent = nullptr) : QObject(parent) {}

    QQuickItem* view() const { return view_; }
    void setView(QQuickItem* v);

    std::optional<glm::vec3> Raycast(const footstation::Ray& ray) const override;

signals:
    void viewChanged();

private:
    QPointer<QQuickItem> view_;
};

}  // namespace fsqt
