/*
 * Exposes two camera components to QML without a second copy of their settings: getters and
 * setters work on the component that each wrapper holds by value. The shared base can't see that
 * component's type, so it gets references to its link fields and writes through them. A link is
 * therefore kept twice, as a QPointer that QML reads back and as the plain pointer the component
 * uses, and the Link helpers set both together. Marker calls from QML enter through the base's
 * invokables and reach the component through protected virtuals. Links, settings and state have
 * one change signal each, shared by all properties of that kind.
 */
#pragma once
// The 3D foot view's components in the scene: CameraMove (the orbit camera with touch and mouse
// gestures; the review drives its markers) and TamrelSmoothUi3DCamera (the eased orbit camera),
// each a QML type that owns the component. Their scene links are the 3D view's adapters:
// SceneTransform (markers, line, model, zoom target, pivot), SceneCamera, ButtonElement (hold
// buttons), PointerInput, PickRayCaster and SceneObjectLink (shown and hidden objects). Links must
// be set by the time the scene has loaded: the components bind their hold buttons and record the
// start pose at start-up.
//
// QML names start in lower case: `moveBtn` is MoveBtn, `myLine` MyLine, `mesh` Mesh and so on.

#include <QPointF>
#include <QPointer>
#include <QVector3D>
#include <QtQml/qqmlregistration.h>

#include "qt/button_item.h"
#include "qt/component_object.h"
#include "qt/pick_ray_caster.h"
#include "qt/pointer_input.h"
#include "qt/scene_object_link.h"
#include "qt/scene_transform_object.h"
#include "view/camera_move.h"
#include "view/tamrel_smooth_ui_3d_camera.h"

namespace fsqt {

// What both cameras share: the markers, the line, the view's root, the hold button, the input, and
// the marker operations.
class FootViewObject : public ComponentObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(fsqt::SceneObjectLink* target READ target WRITE setTarget NOTIFY linksChanged)
    Q_PROPERTY(fsqt::ButtonElement* moveBtn READ moveBtn WRITE setMoveBtn NOTIFY linksChanged)
    Q_PROPERTY(fsqt::SceneTransform* leftPoint READ leftPoint WRITE setLeftPoint NOTIFY linksChanged)
    Q_PROPERTY(fsqt::SceneTransform* rightPoint READ rightPoint WRITE setRightPoint NOTIFY linksChanged)
    Q_PROPERTY(fsqt::SceneTransform* centerPoint READ centerPoint WRITE setCenterPoint NOTIFY linksChanged)
    Q_PROPERTY(fsqt::SceneTransform* myLine READ myLine WRITE setMyLine NOTIFY linksChanged)
    Q_PROPERTY(fsqt::PointerInput* input READ input WRITE setInput NOTIFY linksChanged)

public:
    // The component's own link fields, which the properties write.
    struct Fields {
        // References to pointers, so an assignment through them changes the component's own field
        // and not a copy. They can't be bound anew later, and they hold only as long as the
        // component, which each derived class keeps as a member.
        footstation::SceneObject*& target;
        footstation::MyButton*& MoveBtn;
        footstation::Transform*& leftPoint;
        footstation::Transform*& rightPoint;
        footstation::Transform*& centerPoint;
        footstation::Transform*& MyLine;
        // Points to a const Input: the component can read the pointer input through this link but
        // not change it.
        const footstation::Input*& input;
    };
    // Runs before the derived class's component member is constructed, so it only stores the
    // references. Reading or writing a link in this constructor would touch a field that the
    // component's own constructor has still to set.
    FootViewObject(Fields fields, QObject* parent) : ComponentObject(parent), fields_(fields) {}

    // The cameras start before the rest of the scene: they record their start poses then, which a
    // review opened in the very first frame (footstation --open) already resets to.
    int JoinOrder() const override { return -1; }

    SceneObjectLink* target() const { return target_; }
    // Works with the plain Link because a SceneObjectLink converts to the SceneObject pointer the
    // field expects. Buttons and transforms need helpers of their own, since there the component
    // is given an object reached through the wrapper.
    void setTarget(SceneObjectLink* o) { Link(target_, fields_.target, o); }
    ButtonElement* moveBtn() const { return moveBtn_; }
    void setMoveBtn(ButtonElement* b) { LinkButton(moveBtn_, fields_.MoveBtn, b); }
    SceneTransform* leftPoint() const { return leftPoint_; }
    void setLeftPoint(SceneTransform* t) { LinkTransform(leftPoint_, fields_.leftPoint, t); }
    SceneTransform* rightPoint() const { return rightPoint_; }
    void setRightPoint(SceneTransform* t) { LinkTransform(rightPoint_, fields_.rightPoint, t); }
    SceneTransform* centerPoint() const { return centerPoint_; }
    void setCenterPoint(SceneTransform* t) { LinkTransform(centerPoint_, fields_.centerPoint, t); }
    SceneTransform* myLine() const { return myLine_; }
    void setMyLine(SceneTransform* t) { LinkTransform(myLine_, fields_.MyLine, t); }
    PointerInput* input() const { return input_; }
    void setInput(PointerInput* i) { Link(input_, fields_.input, i); }

    // The marker operations: loads in total units; panel positions of the review's 2D markers;
    // `bili` 0 at the left marker, 1 at the right.
    Q_INVOKABLE void setCylinder(double left, double right) { SetCylinder(static_cast<float>(left), static_cast<float>(right)); }
    // Takes QML's point and number types; its protected counterpart SetPos takes glm::vec2 and
    // float, which is what the components work with.
    Q_INVOKABLE void setPos(QPointF left, QPointF right, double bili);
    Q_INVOKABLE void set3DActive(bool isActive) { Set3DActive(isActive); }
    // Pure virtual, so a call made through the base type still resets the camera that the object
    // really holds.
    Q_INVOKABLE virtual void reset() = 0;

signals:
    // Sent by the Link helpers on every write, also when the same object is set again, and shared
    // by all link properties: one new link makes the bindings on every other link evaluate again.
    void linksChanged();
    void settingsChanged();
    void stateChanged();

protected:
    // These three are the base's only way to the component's marker operations. A further camera
    // type has to forward each of them, or it stays abstract and can't be created in the scene.
    virtual void SetCylinder(float left, float right) = 0;
    virtual void SetPos(glm::vec2 left, glm::vec2 right, float bili) = 0;
    virtual void Set3DActive(bool isActive) = 0;

    template <class Held, class Field>
    void Link(QPointer<Held>& held, Field*& field, Held* value) {
        // `held` becomes null by itself when the object is destroyed, while `field` keeps its
        // address until the next call. A linked object therefore has to live until its link is
        // replaced or the component has stopped using it.
        held = value;
        // An implicit pointer conversion from the scene type to the component's type. It keeps
        // null as null and adjusts the address where the target is not the first base class, which
        // a reinterpreting cast would not do.
        field = value;
        emit linksChanged();
    }
    void LinkTransform(QPointer<SceneTransform>& held, footstation::Transform*& field, SceneTransform* t) {
        held = t;
        // The component gets the address of the transform behind the scene object, not of the
        // scene object itself. The test comes first because transform() can't be called on null;
        // clearing the property in QML thus clears the component's field too.
        field = t ? &t->transform() : nullptr;
        emit linksChanged();
    }
    void LinkButton(QPointer<ButtonElement>& held, footstation::MyButton*& field, ButtonElement* b) {
        held = b;
        // The same step for buttons: the component sees the MyButton that the QML item hands out,
        // and null when no button is linked.
        field = b ? &b->button() : nullptr;
        emit linksChanged();
    }
    // Sets a setting and tells the scene.
    template <class T, class V>
    void Setting(T& field, V value) {
        // QML numbers arrive as double and are narrowed to the field's type. Where that is a
        // float, a written 0.1 reads back as about 0.10000000149, so scene code should not compare
        // a setting for equality with the number it wrote.
        field = static_cast<T>(value);
        // Emitted even when the value is unchanged, and for all settings alike, so a handler can't
        // tell from the signal which one was written.
        emit settingsChanged();
    }

private:
    Fields fields_;
    // The side of each link that the getters return. A QPointer turns null when its object is
    // deleted, so QML then reads null and not a stale address. Nothing here owns the linked
    // objects.
    QPointer<SceneObjectLink> target_;
    QPointer<ButtonElement> moveBtn_;
    QPointer<SceneTransform> leftPoint_, rightPoint_, centerPoint_, myLine_;
    QPointer<PointerInput> input_;
};

// The orbit camera of the review's 3D view (the review's `smoothUi3DCamera` is its cameraMove()).
class CameraMoveObject : public FootViewObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(CameraMove)
    Q_PROPERTY(fsqt::ButtonElement* magnifyMoveBtn READ magnifyMoveBtn WRITE setMagnifyMoveBtn NOTIFY linksChanged)
    Q_PROPERTY(fsqt::SceneObjectLink* mesh READ mesh WRITE setMesh NOTIFY linksChanged)
    Q_PROPERTY(fsqt::SceneObjectLink* video READ video WRITE setVideo NOTIFY linksChanged)
    Q_PROPERTY(fsqt::SceneObjectLink* image3D READ image3D WRITE setImage3D NOTIFY linksChanged)
    Q_PROPERTY(fsqt::SceneObjectLink* magnify READ magnify WRITE setMagnify NOTIFY linksChanged)
    Q_PROPERTY(fsqt::SceneCamera* myCamera READ myCamera WRITE setMyCamera NOTIFY linksChanged)
    Q_PROPERTY(fsqt::SceneTransform* zoomTarget READ zoomTarget WRITE setZoomTarget NOTIFY linksChanged)
    Q_PROPERTY(fsqt::SceneTransform* model READ model WRITE setModel NOTIFY linksChanged)
    Q_PROPERTY(fsqt::SceneTransform* transform READ transform WRITE setTransform NOTIFY linksChanged)
    Q_PROPERTY(fsqt::PickRayCaster* physics READ physics WRITE setPhysics NOTIFY linksChanged)
    // Settings.
    Q_PROPERTY(int zoomRate READ zoomRate WRITE setZoomRate NOTIFY settingsChanged)
    Q_PROPERTY(double maxObservationDis READ maxObservationDis WRITE setMaxObservationDis NOTIFY settingsChanged)
    Q_PROPERTY(double minObservationDis READ minObservationDis WRITE setMinObservationDis NOTIFY settingsChanged)
    Q_PROPERTY(double maxDisH READ maxDisH WRITE setMaxDisH NOTIFY settingsChanged)
    Q_PROPERTY(double maxDisV READ maxDisV WRITE setMaxDisV NOTIFY settingsChanged)
    Q_PROPERTY(double deltaMoveSpeed READ deltaMoveSpeed WRITE setDeltaMoveSpeed NOTIFY settingsChanged)
    Q_PROPERTY(double rotSpeed READ rotSpeed WRITE setRotSpeed NOTIFY settingsChanged)
    Q_PROPERTY(double maxRotV READ maxRotV WRITE setMaxRotV NOTIFY settingsChanged)
    Q_PROPERTY(bool longPressPans READ longPressPans WRITE setLongPressPans NOTIFY settingsChanged)
    // State, published after every frame.
    Q_PROPERTY(bool isMove READ isMove NOTIFY stateChanged)
    Q_PROPERTY(int touchType READ touchType NOTIFY stateChanged)
    Q_PROPERTY(double rotV READ rotV NOTIFY stateChanged)
    Q_PROPERTY(double currentObservationDis READ currentObservationDis NOTIFY stateChanged)

public:
    // Has to give the base a Fields bound to move_, because the base has no default constructor.
    explicit CameraMoveObject(QObject* parent = nullptr);
    // The last moment at which the component can still be reached: after this body move_ is
    // destroyed, and in the base destructor component() would no longer lead here. Each concrete
    // camera therefore leaves in its own destructor instead of relying on FootViewObject.
    ~CameraMoveObject() override { Leave(); }

    // Typed access for C++ callers that need CameraMove itself; component() returns the same
    // object as its base type.
    footstation::CameraMove& cameraMove() { return move_; }
    footstation::Component& component() override { return move_; }
    void Publish() override;

    ButtonElement* magnifyMoveBtn() const { return magnifyMoveBtn_; }
    void setMagnifyMoveBtn(ButtonElement* b) { LinkButton(magnifyMoveBtn_, move_.MagnifyMoveBtn, b); }
    SceneObjectLink* mesh() const { return mesh_; }
    void setMesh(SceneObjectLink* o) { Link(mesh_, move_.Mesh, o); }
    SceneObjectLink* video() const { return video_; }
    void setVideo(SceneObjectLink* o) { Link(video_, move_.Video, o); }
    SceneObjectLink* image3D() const { return image3D_; }
    void setImage3D(SceneObjectLink* o) { Link(image3D_, move_.Image3D, o); }
    SceneObjectLink* magnify() const { return magnify_; }
    void setMagnify(SceneObjectLink* o) { Link(magnify_, move_.Magnify, o); }
    SceneCamera* myCamera() const { return myCamera_; }
    void setMyCamera(SceneCamera* c);
    SceneTransform* zoomTarget() const { return zoomTarget_; }
    void setZoomTarget(SceneTransform* t) { LinkTransform(zoomTarget_, move_.zoomTarget, t); }
    SceneTransform* model() const { return model_; }
    void setModel(SceneTransform* t) { LinkTransform(model_, move_.model, t); }
    SceneTransform* transform() const { return transform_; }
    void setTransform(SceneTransform* t) { LinkTransform(transform_, move_.transform, t); }
    PickRayCaster* physics() const { return physics_; }
    void setPhysics(PickRayCaster* p) { Link(physics_, move_.physics, p); }

    int zoomRate() const { return move_.zoomRate; }
    // Written straight into the component, with no copy in the wrapper, so the component uses the
    // new value the next time it reads the field.
    void setZoomRate(int v) { Setting(move_.zoomRate, v); }
    double maxObservationDis() const { return move_.maxObservationDis; }
    void setMaxObservationDis(double v) { Setting(move_.maxObservationDis, v); }
    double minObservationDis() const { return move_.minObservationDis; }
    void setMinObservationDis(double v) { Setting(move_.minObservationDis, v); }
    double maxDisH() const { return move_.maxDisH; }
    void setMaxDisH(double v) { Setting(move_.maxDisH, v); }
    double maxDisV() const { return move_.maxDisV; }
    void setMaxDisV(double v) { Setting(move_.maxDisV, v); }
    double deltaMoveSpeed() const { return move_.deltaMoveSpeed; }
    void setDeltaMoveSpeed(double v) { Setting(move_.deltaMoveSpeed, v); }
    double rotSpeed() const { return move_.rotSpeed; }
    void setRotSpeed(double v) { Setting(move_.rotSpeed, v); }
    double maxRotV() const { return move_.maxRotV; }
    void setMaxRotV(double v) { Setting(move_.maxRotV, v); }
    bool longPressPans() const { return move_.longPressPans; }
    void setLongPressPans(bool v) { Setting(move_.longPressPans, v); }

    // The state getters ask the component at the moment of the call. Bindings, however, read them
    // again only on stateChanged, so a script may see a newer value than a bound item shows.
    bool isMove() const { return move_.IsMove(); }
    // QML gets the enumerator's number. Reordering footstation::TouchType would change the meaning
    // of every comparison a scene makes with touchType, without a compile error.
    int touchType() const { return static_cast<int>(move_.CurrentTouchType()); }
    double rotV() const { return move_.RotV(); }
    // Read-only for the scene, unlike `distance` of the eased camera: here only the component
    // moves the value.
    double currentObservationDis() const { return move_.currentObservationDis; }

    Q_INVOKABLE void reset() override { move_.Reset(); }
    // The enlarged view's panels.
    Q_INVOKABLE void openVideo() { move_.OpenVideo(); }
    // Like the other commands, it only forwards and emits nothing; a change of state that follows
    // from it reaches bindings with the next stateChanged.
    Q_INVOKABLE void openImage3D() { move_.OpenImage3D(); }
    Q_INVOKABLE void closeBtn() { move_.CloseBtn(); }

protected:
    // Reached through the base's setCylinder, which has already narrowed the loads to float. The
    // override stays protected so that scene and C++ callers share that one entrance.
    void SetCylinder(float left, float right) override { move_.SetCylinder(left, right); }
    void SetPos(glm::vec2 left, glm::vec2 right, float bili) override { move_.SetPos(left, right, bili); }
    void Set3DActive(bool isActive) override { move_.Set3DActive(isActive); }

private:
    // Held by value, so its address stays the same for the wrapper's whole life. The references in
    // the base's Fields and the one returned by component() depend on that; replacing it with a
    // component that can be swapped would leave them pointing at the old one.
    footstation::CameraMove move_;
    QPointer<ButtonElement> magnifyMoveBtn_;
    QPointer<SceneObjectLink> mesh_, video_, image3D_, magnify_;
    QPointer<SceneCamera> myCamera_;
    QPointer<SceneTransform> zoomTarget_, model_, transform_;
    QPointer<PickRayCaster> physics_;

    // A snapshot of the four properties that notify with stateChanged, made to be compared as a
    // whole. A new state property needs a member here too, or two snapshots that differ only in it
    // would count as equal.
    struct Shown {
        bool isMove = false;
        footstation::TouchType touchType = footstation::TouchType::NoneFinger;
        float rotV = 0, currentObservationDis = 0;
        // Compares every member, and the floats exactly: a rotV going from 10 to 10.001 makes two
        // snapshots differ, as there is no tolerance.
        bool operator==(const Shown&) const = default;
    } shown_;
};

// The eased orbit camera; `transform` is the camera it carries (a SceneCamera).
class TamrelSmoothUi3DCameraObject : public FootViewObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TamrelSmoothUi3DCamera)
    Q_PROPERTY(fsqt::SceneTransform* pivot READ pivot WRITE setPivot NOTIFY linksChanged)
    Q_PROPERTY(fsqt::SceneTransform* transform READ transform WRITE setTransform NOTIFY linksChanged)
    // Settings.
    Q_PROPERTY(QVector3D pivotOffset READ pivotOffset WRITE setPivotOffset NOTIFY settingsChanged)
    Q_PROPERTY(double minDistance READ minDistance WRITE setMinDistance NOTIFY settingsChanged)
    Q_PROPERTY(double maxDistance READ maxDistance WRITE setMaxDistance NOTIFY settingsChanged)
    Q_PROPERTY(double zoomSpeed READ zoomSpeed WRITE setZoomSpeed NOTIFY settingsChanged)
    Q_PROPERTY(double xSpeed READ xSpeed WRITE setXSpeed NOTIFY settingsChanged)
    Q_PROPERTY(double ySpeed READ ySpeed WRITE setYSpeed NOTIFY settingsChanged)
    Q_PROPERTY(bool allowYTilt READ allowYTilt WRITE setAllowYTilt NOTIFY settingsChanged)
    Q_PROPERTY(double yMinLimit READ yMinLimit WRITE setYMinLimit NOTIFY settingsChanged)
    Q_PROPERTY(double yMaxLimit READ yMaxLimit WRITE setYMaxLimit NOTIFY settingsChanged)
    // The present and the target distance: settings the component also moves.
    Q_PROPERTY(double distance READ distance WRITE setDistance NOTIFY stateChanged)
    Q_PROPERTY(double targetDistance READ targetDistance WRITE setTargetDistance NOTIFY stateChanged)
    // State, published after every frame.
    Q_PROPERTY(bool isMove READ isMove NOTIFY stateChanged)
    Q_PROPERTY(double x READ x NOTIFY stateChanged)
    Q_PROPERTY(double y READ y NOTIFY stateChanged)
    Q_PROPERTY(double targetX READ targetX NOTIFY stateChanged)
    Q_PROPERTY(double targetY READ targetY NOTIFY stateChanged)

public:
    // Like CameraMoveObject's constructor, it must supply the base's Fields, here bound to the
    // link fields of camera_.
    explicit TamrelSmoothUi3DCameraObject(QObject* parent = nullptr);
    // Needed although the other camera does the same: camera_ belongs to this class and is gone
    // before the base destructor begins.
    ~TamrelSmoothUi3DCameraObject() override { Leave(); }

    footstation::TamrelSmoothUi3DCamera& camera() { return camera_; }
    footstation::Component& component() override { return camera_; }
    void Publish() override;

    SceneTransform* pivot() const { return pivot_; }
    void setPivot(SceneTransform* t) { LinkTransform(pivot_, camera_.pivot, t); }
    SceneTransform* transform() const { return transform_; }
    void setTransform(SceneTransform* t) { LinkTransform(transform_, camera_.transform, t); }

    QVector3D pivotOffset() const { return {camera_.pivotOffset.x, camera_.pivotOffset.y, camera_.pivotOffset.z}; }
    // Copied component by component in the same order, with no swap of axes and no change of sign,
    // so the offset is given in the component's own coordinates. The static_cast in Setting
    // changes nothing here, as both sides are vec3.
    void setPivotOffset(const QVector3D& v) { Setting(camera_.pivotOffset, glm::vec3(v.x(), v.y(), v.z())); }
    double minDistance() const { return camera_.minDistance; }
    // Stored without a look at maxDistance, so the two can be written in either order. Moving the
    // range from 1 … 3 to 5 … 9 may set the minimum first and pass through 5 … 3; a check here
    // would refuse or bend that step.
    void setMinDistance(double v) { Setting(camera_.minDistance, v); }
    double maxDistance() const { return camera_.maxDistance; }
    void setMaxDistance(double v) { Setting(camera_.maxDistance, v); }
    double zoomSpeed() const { return camera_.zoomSpeed; }
    void setZoomSpeed(double v) { Setting(camera_.zoomSpeed, v); }
    double xSpeed() const { return camera_.xSpeed; }
    void setXSpeed(double v) { Setting(camera_.xSpeed, v); }
    double ySpeed() const { return camera_.ySpeed; }
    void setYSpeed(double v) { Setting(camera_.ySpeed, v); }
    bool allowYTilt() const { return camera_.allowYTilt; }
    void setAllowYTilt(bool v) { Setting(camera_.allowYTilt, v); }
    double yMinLimit() const { return camera_.yMinLimit; }
    void setYMinLimit(double v) { Setting(camera_.yMinLimit, v); }
    double yMaxLimit() const { return camera_.yMaxLimit; }
    void setYMaxLimit(double v) { Setting(camera_.yMaxLimit, v); }
    double distance() const { return camera_.distance; }
    void setDistance(double v);
    double targetDistance() const { return camera_.targetDistance; }
    void setTargetDistance(double v);

    bool isMove() const { return camera_.IsMove(); }
    double x() const { return camera_.X(); }
    double y() const { return camera_.Y(); }
    double targetX() const { return camera_.TargetX(); }
    double targetY() const { return camera_.TargetY(); }

    // Goes directly to the component, so QML and C++ callers holding only a FootViewObject get
    // this camera's own reset.
    Q_INVOKABLE void reset() override { camera_.Reset(); }

protected:
    // Together with the next two, the same set that CameraMoveObject forwards, so code that places
    // the markers can work with either camera through the base type.
    void SetCylinder(float left, float right) override { camera_.SetCylinder(left, right); }
    void SetPos(glm::vec2 left, glm::vec2 right, float bili) override { camera_.SetPos(left, right, bili); }
    void Set3DActive(bool isActive) override { camera_.Set3DActive(isActive); }

private:
    footstation::TamrelSmoothUi3DCamera camera_;
    QPointer<SceneTransform> pivot_, transform_;

    // Holds the seven values that notify with stateChanged. `distance` and `targetDistance` are
    // among them although the scene can write them, because the component moves them as well and a
    // change from that side has to show in the comparison.
    struct Shown {
        bool isMove = false;
        float x = 0, y = 0, targetX = 0, targetY = 0, distance = 0, targetDistance = 0;
        bool operator==(const Shown&) const = default;
    } shown_;
};

}  // namespace fsqt
