/*
 * Reads and writes one pose through transform_ and tells QML when it changes. The setters write
 * and signal at once, while Publish catches moves the station made by comparing the pose with the
 * last signalled copy, published_. SceneCamera redirects the same methods to the transform inside
 * its camera.
 */
#include "qt/scene_transform_object.h"

namespace fsqt {
namespace {

QVector3D ToVector(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 ToGlm(const QVector3D& v) { return {v.x(), v.y(), v.z()}; }

}  // namespace

SceneTransform::SceneTransform(QObject* parent) : ComponentObject(parent) { placeholder_.name = "Transform"; }

SceneTransform::Pose SceneTransform::Current() const {
    return {transform_->LocalPosition(), transform_->LocalRotation(), transform_->LocalScale()};
}

void SceneTransform::Publish() {
    if (Current() == published_) return;
    Changed();
}

// The copy is taken before the signal, so a Publish that follows a setter finds no difference and
// does not signal the same pose twice.
void SceneTransform::Changed() {
    published_ = Current();
    emit poseChanged();
}

QVector3D SceneTransform::position() const { return ToVector(transform_->LocalPosition()); }

void SceneTransform::setPosition(const QVector3D& p) {
    transform_->SetLocalPosition(ToGlm(p));
    Changed();
}

QVector3D SceneTransform::eulerAngles() const { return ToVector(transform_->LocalEulerAngles()); }

void SceneTransform::setEulerAngles(const QVector3D& degrees) {
    transform_->SetLocalEulerAngles(ToGlm(degrees));
    Changed();
}

QVector3D SceneTransform::scale() const { return ToVector(transform_->LocalScale()); }

void SceneTransform::setScale(const QVector3D& s) {
    transform_->SetLocalScale(ToGlm(s));
    Changed();
}

QVector3D SceneTransform::nodeScale() const { return ToVector(transform_->LocalScale()); }

QVector3D SceneTransform::worldPosition() const { return ToVector(transform_->Position()); }

void SceneTransform::setParentTransform(SceneTransform* p) {
    if (p == parentTransform_) return;
    // The old parent's connection goes first; otherwise its later destruction would clear the link
    // to the new parent.
    disconnect(parentGone_);
    parentTransform_ = p;
    // The local pose stays what the scene set: the node hierarchy mirrors it as it is.
    transform_->SetParent(p ? &p->transform() : nullptr, false);
    // A transform must never point at a parent that is gone (the scene is torn down in any order).
    if (p)
        parentGone_ = connect(p, &QObject::destroyed, this, [this] {
            transform_->SetParent(nullptr, false);
            parentTransform_ = nullptr;
        });
    emit parentChanged();
    // The local pose is the same, but worldPosition shares poseChanged and now depends on another
    // parent.
    Changed();
}

// camera_ is constructed after the base class, so the base starts on its own transform and is
// switched over here in the body.
SceneCamera::SceneCamera(QObject* parent) : SceneTransform(parent) { UseTransform(camera_.transform); }

void SceneCamera::setFieldOfView(double degrees) {
    camera_.fieldOfView = static_cast<float>(degrees);
    emit cameraChanged();
}

void SceneCamera::setViewSize(const QSizeF& size) {
    camera_.pixelSize = {static_cast<float>(size.width()), static_cast<float>(size.height())};
    emit cameraChanged();
}

}  // namespace fsqt
