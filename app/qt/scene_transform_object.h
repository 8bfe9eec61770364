#pragma once
// The 3D scene's transforms on Qt Quick 3D. The station owns every pose: a SceneTransform holds one
// footstation::Transform that the station's components move, and publishes it after every frame as the
// local position, rotation and scale of the Quick 3D node that shows it:
//
//   Node {
//       position: marker.nodePosition; rotation: marker.nodeRotation; scale: marker.nodeScale
//   }
//
// The node hierarchy must mirror the transforms' (`parentTransform`): a node whose transform has a
// parent is a child of that parent's node.
//
// Axes. The station's scene has x right, y up, z forward, and a camera looks along its own +z;
// Qt Quick 3D has z towards the viewer and a camera looks along its own −z. Mirroring z turns one
// into the other: positions (x, y, z) become (x, y, −z) and rotations (w, x, y, z) become
// (w, −x, −y, z); scales stay. Mirroring each local pose mirrors the whole hierarchy, so what the
// window shows is what a host with the station's axes would show. Meshes symmetric in z (Qt's
// cube, sphere and cylinder) need no change.
//
// `position`, `eulerAngles` and `scale` are the local pose in the station's axes (degrees, Euler
// order z, x, y as in platform/transform.h): the scene sets the start pose with them, and they
// read what the station made of it.

#include <QPointer>
#include <QQuaternion>
#include <QSizeF>
#include <QVector3D>
#include <QtQml/qqmlregistration.h>

#include "core/component.h"
#include "platform/camera.h"
#include "platform/transform.h"
#include "qt/component_object.h"

namespace fsqt {

inline QVector3D ToQt(glm::vec3 v) { return {v.x, v.y, -v.z}; }
inline glm::vec3 FromQt(const QVector3D& v) { return {v.x(), v.y(), -v.z()}; }
inline QQuaternion ToQt(const glm::quat& q) { return {q.w, -q.x, -q.y, q.z}; }

class SceneTransform : public ComponentObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVector3D position READ position WRITE setPosition NOTIFY poseChanged)
    Q_PROPERTY(QVector3D eulerAngles READ eulerAngles WRITE setEulerAngles NOTIFY poseChanged)
    Q_PROPERTY(QVector3D scale READ scale WRITE setScale NOTIFY poseChanged)
    Q_PROPERTY(fsqt::SceneTransform* parentTransform READ parentTransform WRITE setParentTransform NOTIFY parentChanged)
    // In the world, station axes.
    Q_PROPERTY(QVector3D worldPosition READ worldPosition NOTIFY poseChanged)
    // The local pose in Qt Quick 3D's axes, for the node that shows it.
    Q_PROPERTY(QVector3D nodePosition READ nodePosition NOTIFY poseChanged)
    Q_PROPERTY(QQuaternion nodeRotation READ nodeRotation NOTIFY poseChanged)
    Q_PROPERTY(QVector3D nodeScale READ nodeScale NOTIFY poseChanged)

public:
    explicit SceneTransform(QObject* parent = nullptr);
    ~SceneTransform() override { Leave(); }

    footstation::Transform& transform() { return *transform_; }
    const footstation::Transform& transform() const { return *transform_; }
    footstation::Component& component() override { return placeholder_; }
    // Publishes a pose the station changed during the frame.
    void Publish() override;

    QVector3D position() const;
    void setPosition(const QVector3D& p);
    QVector3D eulerAngles() const;
    void setEulerAngles(const QVector3D& degrees);
    QVector3D scale() const;
    void setScale(const QVector3D& s);
    SceneTransform* parentTransform() const { return parentTransform_; }
    void setParentTransform(SceneTransform* p);
    QVector3D worldPosition() const;
    QVector3D nodePosition() const { return ToQt(transform_->LocalPosition()); }
    QQuaternion nodeRotation() const { return ToQt(transform_->LocalRotation()); }
    QVector3D nodeScale() const;

signals:
    void poseChanged();
    void parentChanged();

protected:
    // A derived object that carries its transform elsewhere (a camera) points the object at it.
    void UseTransform(footstation::Transform& t) { transform_ = &t; }

private:
    struct Pose {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        bool operator==(const Pose&) const = default;
    };
    Pose Current() const;
    void Changed();

    footstation::Transform own_;
    footstation::Transform* transform_ = &own_;
    // A transform is no behaviour of its own: it joins the loop only to be published after frames.
    footstation::Component placeholder_;
    QPointer<SceneTransform> parentTransform_;
    QMetaObject::Connection parentGone_;
    Pose published_;
};

// A perspective camera (footstation::Camera): its transform as above, its vertical field of view and the
// size of the view it draws into, in the same units as the pointer positions (PointerInput), so
// that screen rays go through the point under the pointer. Bind `fieldOfView` of the
// PerspectiveCamera to it.
class SceneCamera : public SceneTransform {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double fieldOfView READ fieldOfView WRITE setFieldOfView NOTIFY cameraChanged)
    Q_PROPERTY(QSizeF viewSize READ viewSize WRITE setViewSize NOTIFY cameraChanged)

public:
    explicit SceneCamera(QObject* parent = nullptr);

    footstation::Camera& camera() { return camera_; }
    double fieldOfView() const { return camera_.fieldOfView; }
    void setFieldOfView(double degrees);
    QSizeF viewSize() const { return {camera_.pixelSize.x, camera_.pixelSize.y}; }
    void setViewSize(const QSizeF& size);

signals:
    void cameraChanged();

private:
    footstation::Camera camera_;
};

}  // namespace fsqt
