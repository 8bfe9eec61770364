#pragma once
// A scene object the station shows and hides (footstation::SceneObject; QML type SceneObjectLink): any item
// or 3D node of the scene, through its `visible` property. The station's writes do not remove a
// binding on that property, but the next change of the binding wins: leave it unbound.
//
//   SceneObjectLink { id: viewRoot; item: view3d }

#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "platform/scene_object.h"

namespace fsqt {

class SceneObjectLink : public QObject, public footstation::SceneObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* item READ item WRITE setItem NOTIFY itemChanged)

public:
    explicit SceneObjectLink(QObject* parent = nullptr) : QObject(parent) {}

    QObject* item() const { return item_; }
    void setItem(QObject* item) {
        if (item == item_) return;
        item_ = item;
        emit itemChanged();
    }

    bool Visible() const override { return item_ && item_->property("visible").toBool(); }
    void SetVisible(bool visible) override {
        if (item_) item_->setProperty("visible", visible);
    }

signals:
    void itemChanged();

private:
    QPointer<QObject> item_;
};

}  // namespace fsqt
