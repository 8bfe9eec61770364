// The review's 3D foot view in a real window (under a virtual X server): the markers stand where
// and as high as the station put them and show so on screen; a drag on the held view turns and
// tilts the camera; the wheel zooms towards the point under the pointer, found by the view's own
// picking; two fingers zoom; the eased camera is a view of its own; Reset returns to the start
// pose; no QML warning. The frame loop runs on a test clock.

#include <QApplication>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QVector3D>
#include <QWheelEvent>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuick3D/qquick3d.h>
#include <QtTest/QtTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "qt/foot_view_object.h"
#include "qt/station.h"
#include "gui_test_support.h"
#include "support/test_support.h"

Q_IMPORT_QML_PLUGIN(FootstationPlugin)

namespace {

bool Near(const QVector3D& a, const QVector3D& b, float tolerance = 1e-4f) { return (a - b).length() <= tolerance; }
QByteArray Show(const QVector3D& v) { return QByteArray::number(v.x()) + ", " + QByteArray::number(v.y()) + ", " + QByteArray::number(v.z()); }

// The largest of the three colour channels, as 'r', 'g' or 'b', of a bright colour ('-' for a
// dark one: the background is nearly black).
char Dominant(QRgb c) {
    if (std::max({qRed(c), qGreen(c), qBlue(c)}) < 120) return '-';
    if (qBlue(c) > qRed(c) && qBlue(c) > qGreen(c)) return 'b';
    if (qRed(c) > qGreen(c) && qRed(c) > qBlue(c)) return 'r';
    return 'g';
}

}  // namespace

class AppView3DTest : public QObject, footstation::test::GuiStationFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void markersStandWhereAndAsHighAsTheirLoadsShowOnScreen();
    void holdAndDragTurnsAndTiltsTheCamera();
    void aHoldThatLosesItsPointerReleases();
    void wheelZoomsTowardsThePointUnderThePointer();
    void twoFingersSpreadZoomIn();
    void easedViewMovesOnlyItsOwnCamera();
    void enlargedViewHoldsTurnsAndZoomsOnItsOwnArea();
    void resetReturnsBothCamerasToTheirStartPoses();
    void screenGrabsAndRaisedNoQmlWarning();
    void cleanupTestCase();

private:
    QQuickWindow* Window() { return station_->Window(); }
    // The view's units per window pixel (the scene scales the view as the station's canvas is).
    double Units() { return 1.0 / footView_->mapRectToScene(QRectF(0, 0, 1, 1)).width(); }
    QPoint Centre() { return QPoint(Window()->width() / 2, Window()->height() / 2); }
    // Where a 3D node's local point is in the scene (Quick 3D's axes).
    static QVector3D ToScene(QObject* node, QVector3D local) {
        QVector3D out;
        QMetaObject::invokeMethod(node, "mapPositionToScene", Q_RETURN_ARG(QVector3D, out), Q_ARG(QVector3D, local));
        return out;
    }
    // Where a scene point shows in the view, in the view's units (top-left origin).
    QPointF OnScreen(QVector3D scenePoint) {
        QVector3D out;
        QMetaObject::invokeMethod(view3d_, "mapFrom3DScene", Q_RETURN_ARG(QVector3D, out), Q_ARG(QVector3D, scenePoint));
        return {out.x(), out.y()};
    }
    void Wheel(QPoint at, int angleDelta) {
        QWheelEvent wheel(at, Window()->mapToGlobal(at), QPoint(), QPoint(0, angleDelta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Window(), &wheel);
    }
    fsqt::SceneTransform& Pose(const char* name) { return *Object<fsqt::SceneTransform>(name); }

    QQuickItem* footView_ = nullptr;
    QQuickItem* view3d_ = nullptr;
    fsqt::CameraMoveObject* cameraMove_ = nullptr;
    fsqt::TamrelSmoothUi3DCameraObject* smooth_ = nullptr;
    QPointingDevice* touchScreen_ = nullptr;
};

void AppView3DTest::initTestCase() {
    fsqt::InstallationSettings s;
    s.dataRoot = DataRootSetting();
    MakeStation(s);
    // The scene file lies outside the module: it finds the module's QML types where Qt 6.4 does not
    // look by itself.
    station_->Engine().addImportPath(QStringLiteral("qrc:/qt/qml"));
    QVERIFY2(station_->Load(QUrl::fromLocalFile(QStringLiteral(APP_VIEW3D_SCENE))),
             qPrintable(station_->QmlWarnings().join(QLatin1Char('\n'))));
    QVERIFY(QTest::qWaitForWindowExposed(Window()));
    footView_ = Object<QQuickItem>("footView3D");
    view3d_ = qvariant_cast<QQuickItem*>(footView_->property("view3D"));
    QVERIFY(view3d_);
    cameraMove_ = Object<fsqt::CameraMoveObject>("cameraMove");
    smooth_ = Object<fsqt::TamrelSmoothUi3DCameraObject>("smoothCamera");
    touchScreen_ = QTest::createTouchDevice();
    Frame();  // start-up: the cameras record their start poses
    (void)Window()->grabWindow();  // one rendered frame: the view can pick from now on
}

void AppView3DTest::init() {
    footView_->setProperty("eased", false);
    QMetaObject::invokeMethod(footView_, "closeEnlarged");
    QMetaObject::invokeMethod(footView_, "resetView");
    Frame();
}

void AppView3DTest::markersStandWhereAndAsHighAsTheirLoadsShowOnScreen() {
    // The review's calls, with the 2D markers' panel positions (x sideways, y forwards).
    cameraMove_->setCylinder(30, 20);
    cameraMove_->setPos(QPointF(100, 600), QPointF(-200, -300), 0.4);
    Frame();

    // Each cylinder's base sits on its foot's plate (Quick 3D z = 0; the plates' centres 0.1 to the
    // left and to the right of the middle) at its panel position mapped onto that plate (forwards:
    // world y, sideways: world x; the left foot's mirrored), its top at twice its load in
    // thousandths of a unit above the plate (towards the viewer: Quick 3D +z).
    struct Case {
        const char* marker;
        QVector3D base;
        float height;
    };
    const float leftX = -0.1f + 100.0f / 1200 * -0.15f, leftY = 600.0f / 1200 * 0.15f;
    const float rightX = 0.1f - 200.0f / 1200 * 0.15f, rightY = -300.0f / 1200 * 0.15f;
    const Case cases[] = {
        {"leftMarker", {leftX, leftY, 0}, 0.060f},
        {"rightMarker", {rightX, rightY, 0}, 0.040f},
        {"centerMarker", {leftX + 0.4f * (rightX - leftX), leftY + 0.4f * (rightY - leftY), 0}, 0.100f},
    };
    for (const Case& c : cases) {
        QObject* cylinder = Object<QObject>(c.marker);
        const QVector3D base = ToScene(cylinder, {0, -50, 0});
        const QVector3D top = ToScene(cylinder, {0, 50, 0});
        QVERIFY2(Near(base, c.base), c.marker + QByteArray(" base ") + Show(base));
        QVERIFY2(Near(top, c.base + QVector3D(0, 0, c.height)), c.marker + QByteArray(" top ") + Show(top));
        QVERIFY(cylinder->property("visible").toBool());
    }
    // The line joins the two foot markers just above the plate (its length also counts their
    // difference in height, 0.01: it overshoots each by about 0.0002).
    QObject* line = Object<QObject>("lineModel");
    const QVector3D a = ToScene(line, {0, -50, 0}), b = ToScene(line, {0, 50, 0});
    QVERIFY2(Near(a, {rightX, rightY, 0.002f}, 5e-4f) || Near(b, {rightX, rightY, 0.002f}, 5e-4f), Show(a) + " / " + Show(b));
    QVERIFY2(Near(a, {leftX, leftY, 0.002f}, 5e-4f) || Near(b, {leftX, leftY, 0.002f}, 5e-4f), Show(a) + " / " + Show(b));

    // On screen: the station's own camera ray through the pixel where a marker's middle shows
    // passes through that middle (the camera, its field of view and the view's size agree), and the
    // pixel has the marker's colour (blue left, orange right).
    const QImage image = Window()->grabWindow();
    footstation::Camera& camera = Object<fsqt::SceneCamera>("orbitCamera")->camera();
    for (const auto& [marker, colour] : {std::pair{"leftMarker", 'b'}, std::pair{"rightMarker", 'r'}}) {
        const QVector3D middle = ToScene(Object<QObject>(marker), {0, 0, 0});
        const QPointF pixel = OnScreen(middle);
        const footstation::Ray ray = camera.ScreenPointToRay({static_cast<float>(pixel.x()), static_cast<float>(view3d_->height() - pixel.y()), 0});
        const glm::vec3 m = fsqt::FromQt(middle);
        const float missBy = glm::length(glm::cross(m - ray.origin, ray.direction));
        QVERIFY2(missBy < 1e-3f, marker + QByteArray(" ray misses by ") + QByteArray::number(missBy));
        const QPoint p = view3d_->mapToScene(pixel).toPoint() * Window()->devicePixelRatio();
        QCOMPARE(Dominant(image.pixel(p)), colour);
    }
    // The view's own image, as the animated-JPG capture reads it (an item grab of the 3D view),
    // shows them too.
    const QSharedPointer<QQuickItemGrabResult> grab = view3d_->grabToImage();
    QVERIFY(grab);
    bool ready = false;
    connect(grab.data(), &QQuickItemGrabResult::ready, this, [&] { ready = true; });
    QVERIFY(QTest::qWaitFor([&] { return ready; }, 5000));
    const QImage own = grab->image();
    for (const auto& [marker, colour] : {std::pair{"leftMarker", 'b'}, std::pair{"rightMarker", 'r'}}) {
        const QPointF pixel = OnScreen(ToScene(Object<QObject>(marker), {0, 0, 0}));
        const QPoint p(static_cast<int>(pixel.x() * own.width() / view3d_->width()), static_cast<int>(pixel.y() * own.height() / view3d_->height()));
        QCOMPARE(Dominant(own.pixel(p)), colour);
    }

    // No load: no marker.
    cameraMove_->setCylinder(0, 0);
    Frame();
    QVERIFY(!Object<QObject>("leftMarker")->property("visible").toBool());
    QVERIFY(!Object<QObject>("centerMarker")->property("visible").toBool());
}

void AppView3DTest::holdAndDragTurnsAndTiltsTheCamera() {
    fsqt::SceneTransform& model = Pose("modelPose");
    fsqt::SceneTransform& camera = Pose("orbitCamera");
    const QQuaternion modelStart = model.nodeRotation();
    const QVector3D cameraStart = camera.nodePosition();
    QObject* cameraNode = qvariant_cast<QObject*>(view3d_->property("camera"));

    // Without a hold, motion over the view changes nothing.
    QTest::mouseMove(Window(), Centre());
    QTest::mouseMove(Window(), Centre() + QPoint(-40, 0));
    Frame();
    QCOMPARE(model.nodeRotation(), modelStart);

    // Held with the secondary button: a drag to the left turns the model +2° about its up axis
    // (which points out of the plate, towards the viewer) in each frame that sees motion.
    QTest::mouseMove(Window(), Centre());
    Frame();
    QTest::mousePress(Window(), Qt::RightButton, Qt::NoModifier, Centre());
    Frame();
    QVERIFY(cameraMove_->isMove());
    for (int i = 1; i <= 3; ++i) {
        QTest::mouseMove(Window(), Centre() + QPoint(-10 * i, 0));
        Frame();
    }
    Frame();  // no motion: no step
    const QQuaternion turned = modelStart.inverted() * model.nodeRotation();
    float angle = 0;
    QVector3D axis;
    turned.getAxisAndAngle(&axis, &angle);
    QVERIFY2(std::fabs(angle - 6.0f) < 1e-3f, QByteArray::number(angle));
    // About the model's own up axis, which points out of the plate.
    QVERIFY2(Near(turned * QVector3D(0, 1, 0), QVector3D(0, 1, 0)), Show(axis));
    QCOMPARE(camera.nodePosition(), cameraStart);

    // A drag downwards tilts the camera about the model: +2° a frame, the tilt counted in rotV; the
    // view's camera node follows the station's camera.
    for (int i = 1; i <= 2; ++i) {
        QTest::mouseMove(Window(), Centre() + QPoint(-30, 10 * i));
        Frame();
    }
    QCOMPARE(cameraMove_->rotV(), 4.0);
    QVERIFY(!Near(camera.nodePosition(), cameraStart));
    QCOMPARE(camera.nodePosition().length(), cameraStart.length());  // an orbit about the plate's centre
    QVERIFY(Near(cameraNode->property("position").value<QVector3D>(), camera.nodePosition()));

    // Released: the hold ends, motion does nothing.
    QTest::mouseRelease(Window(), Qt::RightButton, Qt::NoModifier, Centre() + QPoint(-30, 20));
    Frame();
    QVERIFY(!cameraMove_->isMove());
    const QVector3D after = camera.nodePosition();
    QTest::mouseMove(Window(), Centre() + QPoint(-30, 60));
    Frame();
    QCOMPARE(camera.nodePosition(), after);
}

void AppView3DTest::aHoldThatLosesItsPointerReleases() {
    QTest::mousePress(Window(), Qt::RightButton, Qt::NoModifier, Centre());
    Frame();
    QVERIFY(cameraMove_->isMove());
    // Another item takes the pointer (as a popup or a dialog would): the hold ends.
    QQuickItem* hold = Object<QQuickItem>("orbitHold");
    QCOMPARE(Window()->mouseGrabberItem(), hold);
    hold->ungrabMouse();
    Frame();
    QVERIFY(!cameraMove_->isMove());
    QVERIFY(!hold->property("pressed").toBool());
    QTest::mouseRelease(Window(), Qt::RightButton, Qt::NoModifier, Centre());
    Frame();
    QVERIFY(!cameraMove_->isMove());
}

void AppView3DTest::wheelZoomsTowardsThePointUnderThePointer() {
    fsqt::SceneCamera& camera = *Object<fsqt::SceneCamera>("orbitCamera");
    fsqt::SceneTransform& zoomTarget = Pose("zoomTargetPose");
    // The pointer over the view, off its centre, over the plate.
    const QPoint at = Centre() + QPoint(60, 40);
    QTest::mouseMove(Window(), at);
    QCoreApplication::processEvents();
    QVERIFY(Object<QQuickItem>("orbitHold")->property("hovered").toBool());
    const glm::vec3 start = camera.transform().Position();

    Wheel(at, 120);  // one notch away from the operator: zoom in
    Frame();

    // The zoom target moved to where the ray through the pointer meets the plate's top (z = 0).
    const QPointF inView = view3d_->mapFromScene(at);
    const footstation::Ray ray = camera.camera().ScreenPointToRay({static_cast<float>(inView.x()), static_cast<float>(view3d_->height() - inView.y()), 0});
    const glm::vec3 expected = ray.origin + ray.direction * (-ray.origin.z / ray.direction.z);
    const glm::vec3 target = zoomTarget.transform().Position();
    QVERIFY2(glm::length(target - expected) < 1e-3f, Show(zoomTarget.worldPosition()));
    // The camera went one notch × 0.02 s × zoom rate 2 = 0.04 towards it.
    const glm::vec3 moved = camera.transform().Position() - start;
    QVERIFY2(std::fabs(glm::length(moved) - 0.04f) < 1e-4f, QByteArray::number(glm::length(moved)));
    QVERIFY(glm::dot(glm::normalize(moved), glm::normalize(target - start)) > 0.9999f);

    // The other way zooms out.
    Wheel(at, -120);
    Frame();
    QVERIFY(glm::length(camera.transform().Position() - start) < 1e-3f);
}

void AppView3DTest::twoFingersSpreadZoomIn() {
    fsqt::SceneCamera& camera = *Object<fsqt::SceneCamera>("orbitCamera");
    const glm::vec3 start = camera.transform().Position();
    const QPoint c = Centre();
    // Two fingers on the view (the first holds it), then spread 20 pixels a frame.
    QTest::touchEvent(Window(), touchScreen_).press(0, c - QPoint(40, 0)).press(1, c + QPoint(40, 0));
    Frame();
    QVERIFY(cameraMove_->isMove());
    QCOMPARE(cameraMove_->touchType(), static_cast<int>(footstation::TouchType::TwoFingerZoom));
    for (int i = 1; i <= 3; ++i) {
        QTest::touchEvent(Window(), touchScreen_).move(0, c - QPoint(40 + 10 * i, 0)).move(1, c + QPoint(40 + 10 * i, 0));
        Frame();
    }
    QTest::touchEvent(Window(), touchScreen_).release(0, c - QPoint(70, 0)).release(1, c + QPoint(70, 0));
    Frame(2);
    QVERIFY(!cameraMove_->isMove());
    // Towards the point of the plate between the fingers (the view's centre): three steps of 20
    // pixels (in the view's units) × 0.02 s × zoom rate 2 × 0.1 = 0.08 each.
    const glm::vec3 target = Pose("zoomTargetPose").transform().Position();
    QVERIFY2(std::fabs(target.z) < 1e-3f, Show(Pose("zoomTargetPose").worldPosition()));
    const glm::vec3 moved = camera.transform().Position() - start;
    const float expected = static_cast<float>(3 * 20 * Units() * 0.02 * 2 * 0.1);
    QVERIFY2(std::fabs(glm::length(moved) - expected) < 1e-4f, QByteArray::number(glm::length(moved)));
    QVERIFY(glm::dot(glm::normalize(moved), glm::normalize(target - start)) > 0.9999f);
}

void AppView3DTest::easedViewMovesOnlyItsOwnCamera() {
    QQuickItem* easedButton = Object<QQuickItem>("easedViewButton");
    QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, easedButton->mapToScene(QPointF(easedButton->width() / 2, easedButton->height() / 2)).toPoint());
    QCoreApplication::processEvents();
    QVERIFY(footView_->property("eased").toBool());
    QObject* easedNode = qvariant_cast<QObject*>(view3d_->property("camera"));
    fsqt::SceneTransform& eased = Pose("easedCamera");
    fsqt::SceneTransform& orbit = Pose("orbitCamera");
    const QVector3D orbitStart = orbit.nodePosition();

    // A drag upwards with the primary button tilts the eased camera; it eases over frames.
    QTest::mouseMove(Window(), Centre());
    Frame();
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, Centre());
    for (int i = 1; i <= 4; ++i) {
        QTest::mouseMove(Window(), Centre() - QPoint(0, 10 * i));
        Frame();
    }
    Frame(15);  // held still: the tilt eases on towards its target
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, Centre() - QPoint(0, 40));
    Frame();
    // Each frame 10 pixels (one axis unit of 10 of the view's units) × ySpeed 250 × −0.02: −5° of tilt.
    QCOMPARE(smooth_->targetY(), -20.0 * Units());
    QVERIFY2(smooth_->y() < -5.0 && smooth_->y() > -20.0, QByteArray::number(smooth_->y()));
    QVERIFY(!Near(eased.nodePosition(), QVector3D(0, 0, 1)));
    QVERIFY(Near(easedNode->property("position").value<QVector3D>(), eased.nodePosition()));
    QCOMPARE(orbit.nodePosition(), orbitStart);
    QCOMPARE(cameraMove_->rotV(), 0.0);

    // The secondary button drags only with a Control key held: 10 pixels sideways, +5° of spin
    // (in the view's units).
    for (const Qt::KeyboardModifiers keys : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        const double before = smooth_->targetX();
        QTest::mousePress(Window(), Qt::RightButton, keys, Centre());
        QTest::mouseEvent(QTest::MouseMove, Window(), Qt::NoButton, keys, Centre() + QPoint(10, 0));
        Frame();
        QTest::mouseRelease(Window(), Qt::RightButton, keys, Centre() + QPoint(10, 0));
        QTest::mouseMove(Window(), Centre());
        Frame();
        QCOMPARE(smooth_->targetX() - before, keys == Qt::ControlModifier ? 5.0 * Units() : 0.0);
    }
}

void AppView3DTest::enlargedViewHoldsTurnsAndZoomsOnItsOwnArea() {
    auto click = [&](QQuickItem* item) {
        QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        QCoreApplication::processEvents();
    };
    click(Object<QQuickItem>("enlargeButton"));
    QQuickItem* panel = Object<QQuickItem>("magnifyPanel");
    QQuickItem* image3D = Object<QQuickItem>("enlargedImage3D");
    QQuickItem* big = qvariant_cast<QQuickItem*>(footView_->property("enlargedView3D"));
    QVERIFY(panel->isVisible() && image3D->isVisible());
    QVERIFY(!Object<QQuickItem>("enlargedVideo")->isVisible());
    QVERIFY(!view3d_->isVisible());
    // The enlarged view fills the window (the review page when it says so), with a margin.
    QCOMPARE(panel->size(), QSizeF(Window()->size()));
    QVERIFY(big->width() > Window()->width() - 60);

    // Its hold area is its own: a drag with the secondary button turns the model.
    fsqt::SceneTransform& model = Pose("modelPose");
    const QQuaternion start = model.nodeRotation();
    const QPoint c = big->mapToScene(QPointF(big->width() / 2, big->height() / 2)).toPoint();
    QTest::mouseMove(Window(), c);
    Frame();
    QTest::mousePress(Window(), Qt::RightButton, Qt::NoModifier, c);
    QTest::mouseMove(Window(), c + QPoint(25, 0));
    Frame();
    QTest::mouseRelease(Window(), Qt::RightButton, Qt::NoModifier, c + QPoint(25, 0));
    Frame();
    float angle = 0;
    QVector3D axis;
    (start.inverted() * model.nodeRotation()).getAxisAndAngle(&axis, &angle);
    QVERIFY2(std::fabs(angle - 2.0f) < 1e-3f, QByteArray::number(angle));

    // The wheel aims through the enlarged view: the ray through the pointer in its own size.
    const QPoint at = c + QPoint(-150, 80);
    QTest::mouseMove(Window(), at);
    Wheel(at, 120);
    Frame();
    fsqt::SceneCamera& camera = *Object<fsqt::SceneCamera>("orbitCamera");
    QCOMPARE(camera.viewSize(), big->size());
    const QPointF inBig = big->mapFromScene(at);
    const footstation::Ray ray = camera.camera().ScreenPointToRay({static_cast<float>(inBig.x()), static_cast<float>(big->height() - inBig.y()), 0});
    // (The camera stepped along that ray, so the ray through the same point from where it is now
    // still meets the target.)
    const glm::vec3 target = Pose("zoomTargetPose").transform().Position();
    const glm::vec3 towardTarget = glm::normalize(target - ray.origin);
    QVERIFY2(glm::dot(towardTarget, ray.direction) > 0.9999f, Show(Pose("zoomTargetPose").worldPosition()));

    click(Object<QQuickItem>("closeEnlargedButton"));
    Frame();
    QVERIFY(!panel->isVisible() && !image3D->isVisible());
    QVERIFY(view3d_->isVisible());
    QCOMPARE(camera.viewSize(), view3d_->size());
}

void AppView3DTest::resetReturnsBothCamerasToTheirStartPoses() {
    fsqt::SceneTransform& model = Pose("modelPose");
    fsqt::SceneTransform& orbit = Pose("orbitCamera");
    const QVector3D orbitStart = orbit.nodePosition();
    const QQuaternion orbitRotation = orbit.nodeRotation();
    const QQuaternion modelStart = model.nodeRotation();

    // Turn, tilt and zoom.
    QTest::mousePress(Window(), Qt::RightButton, Qt::NoModifier, Centre());
    QTest::mouseMove(Window(), Centre() + QPoint(-20, 0));
    Frame();
    QTest::mouseMove(Window(), Centre() + QPoint(-20, 20));
    Frame();
    Wheel(Centre(), 240);
    Frame();
    QTest::mouseRelease(Window(), Qt::RightButton, Qt::NoModifier, Centre() + QPoint(-20, 20));
    footView_->setProperty("eased", true);
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, Centre());
    QTest::mouseMove(Window(), Centre() + QPoint(30, 0));
    Frame(3);
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, Centre() + QPoint(30, 0));
    QVERIFY(!Near(orbit.nodePosition(), orbitStart));
    QVERIFY(smooth_->targetX() != 0.0);

    QQuickItem* reset = Object<QQuickItem>("resetViewButton");
    QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, reset->mapToScene(QPointF(reset->width() / 2, reset->height() / 2)).toPoint());
    Frame();
    QVERIFY2(Near(orbit.nodePosition(), orbitStart), Show(orbit.nodePosition()));
    QVERIFY(qFuzzyCompare(orbit.nodeRotation(), orbitRotation) || qFuzzyCompare(orbit.nodeRotation(), -orbitRotation));
    QVERIFY(qFuzzyCompare(model.nodeRotation(), modelStart) || qFuzzyCompare(model.nodeRotation(), -modelStart));
    QCOMPARE(cameraMove_->rotV(), 0.0);
    // The eased camera: one unit above the plate's centre, looking straight at it.
    QVERIFY(Near(Pose("easedCamera").nodePosition(), QVector3D(0, 0, 1)));
    QCOMPARE(smooth_->targetX(), 0.0);
    QCOMPARE(smooth_->distance(), 1.0);
}

void AppView3DTest::screenGrabsAndRaisedNoQmlWarning() {
    cameraMove_->setCylinder(34, 31);
    cameraMove_->setPos(QPointF(120, 300), QPointF(90, -150), 31.0 / 65.0);
    Frame();
    const QImage image = Window()->grabWindow();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(QStringLiteral(APP_VIEW3D_PNG), "PNG"));
    QVERIFY2(station_->QmlWarnings().isEmpty(), qPrintable(station_->QmlWarnings().join(QLatin1Char('\n'))));
}

void AppView3DTest::cleanupTestCase() {
    const QStringList warnings = CloseStation();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // As the application does: Quick 3D's surface format once the application exists.
    QSurfaceFormat::setDefaultFormat(QQuick3D::idealSurfaceFormat());
    AppView3DTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "app_view3d_test.moc"
