#include "qt/pick_ray_caster.h"

#include <QMetaProperty>
#include <QVariant>
#include <QVector3D>

#include "qt/scene_transform_object.h"

namespace fsqt {

void PickRayCaster::setView(QQuickItem* v) {
    if (v == view_) return;
    view_ = v;
    emit viewChanged();
}

std::optional<glm::vec3> PickRayCaster::Raycast(const footstation::Ray& ray) const {
    if (!view_) return std::nullopt;
    // The pick result is a value type of the View3D's QML interface; it is reached through the
    // meta-object system, as QML reaches it.
    const QMetaType resultType = QMetaType::fromName("QQuick3DPickResult");  // registered with the 3D types
    if (!resultType.isValid() || !resultType.metaObject()) return std::nullopt;
    QVariant result(resultType);
    const bool called = QMetaObject::invokeMethod(view_, "rayPick", Qt::DirectConnection,
                                                  QGenericReturnArgument("QQuick3DPickResult", result.data()),
                                                  Q_ARG(QVector3D, ToQt(ray.origin)), Q_ARG(QVector3D, ToQt(ray.direction)));
    if (!called) return std::nullopt;
    const QMetaObject* meta = resultType.metaObject();
    auto read = [&](const char* name) {
        const int i = meta->indexOfProperty(name);
        return i < 0 ? QVariant() : meta->property(i).readOnGadget(result.constData());
    };
    if (!read("objectHit").value<QObject*>()) return std::nullopt;
    return FromQt(read("scenePosition").value<QVector3D>());
}

}  // namespace fsqt
