// The animated-JPG capture in a real window: a Quick 3D view (an unlit red cube before a blue
// background) recorded by the capture control for 82 frames of the test clock writes two JPEG
// images of that view, of the set size, and hands their folder to the URL opener; a view of
// another shape keeps its proportions; the recordings list shows the folder as one row; the
// desktop opener hands on a local file URL.

#include <QApplication>
#include <QDesktopServices>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuick3D/qquick3d.h>
#include <QtTest/QtTest>
#include <memory>

#include "core/clock.h"
#include "core/frame_loop.h"
#include "core/log.h"
#include "platform/url_opener.h"
#include "qt/item_camera.h"
#include "qt/jpg_object.h"
#include "qt/qt_url_opener.h"
#include "qt/station.h"
#include "support/test_support.h"

Q_IMPORT_QML_PLUGIN(FootstationPlugin)

namespace {

const char* const kScene = R"(
import QtQuick
import QtQuick.Window
import QtQuick3D
import Footstation

Window {
    width: 900; height: 700
    visible: true
    color: "#101010"
    View3D {
        id: view
        objectName: "view"
        x: 20; y: 20; width: 640; height: 480
        environment: SceneEnvironment { clearColor: "#0000FF"; backgroundMode: SceneEnvironment.Color }
        PerspectiveCamera { position: Qt.vector3d(0, 0, 300) }
        DirectionalLight { eulerRotation.x: -20; brightness: 1.5 }
        Model {
            source: "#Cube"
            eulerRotation: Qt.vector3d(20, 30, 0)
            materials: DefaultMaterial { diffuseColor: "#FF0000"; lighting: DefaultMaterial.NoLighting }
        }
    }
    VideoListPanel { id: recordings; objectName: "recordingsList" }
    JpgCaptureControl { objectName: "control"; x: 680; y: 40; target: view; videoListPanel: recordings }
}
)";

}  // namespace

class AppJpgTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void aShortCaptureOfThe3DViewWritesDecodableImagesOfIt();
    void aViewOfAnotherShapeKeepsItsProportions();
    void theDesktopOpenerGetsALocalFileUrl();
    void cleanupTestCase();

private:
    // One frame of the loop at 60 frames a second; then the window renders and the grab asked
    // for arrives.
    void Frame() {
        clock_.Advance(1.0 / 60.0);
        station_->Tick();
        QTRY_VERIFY_WITH_TIMEOUT(camera_->PendingGrabs() == 0, 5000);
    }
    void Click(QQuickItem* item) {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
    }

    fs::TestClock clock_;
    std::unique_ptr<fs::FrameLoop> loop_;
    std::unique_ptr<fsqt::Station> station_;
    fs::test::TempDir dataRoot_;
    fs::HeadlessUrlOpener opener_;
    QQuickWindow* window_ = nullptr;
    fsqt::JpgObject* jpg_ = nullptr;
    fsqt::ItemCamera* camera_ = nullptr;
};

void AppJpgTest::initTestCase() {
    fsqt::InstallationSettings s;
    s.dataRoot = QString::fromStdString(dataRoot_.path().string());
    loop_ = std::make_unique<fs::FrameLoop>(clock_);
    station_ = std::make_unique<fsqt::Station>(s, *loop_);
    // The scene's own module, QML files included, as Main.qml finds it.
    station_->Engine().addImportPath(QStringLiteral("qrc:/qt/qml"));
    station_->Engine().loadData(kScene);
    QVERIFY2(!station_->Engine().rootObjects().isEmpty(), qPrintable(station_->QmlWarnings().join(QLatin1Char('\n'))));
    window_ = qobject_cast<QQuickWindow*>(station_->Engine().rootObjects().first());
    QVERIFY(window_);
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    jpg_ = window_->findChild<fsqt::JpgObject*>(QStringLiteral("jpgCapture"));
    camera_ = window_->findChild<fsqt::ItemCamera*>();
    QVERIFY(jpg_ && camera_);
    QVERIFY(jpg_->available());
    jpg_->SetUrlOpener(&opener_);
    station_->Tick();  // start-up
}

void AppJpgTest::aShortCaptureOfThe3DViewWritesDecodableImagesOfIt() {
    fs::ScopedLogCapture log;
    auto* button = window_->findChild<QQuickItem*>(QStringLiteral("jpgCaptureButton"));
    auto* control = window_->findChild<QQuickItem*>(QStringLiteral("control"));
    QVERIFY(button && control);

    Click(button);
    QVERIFY(jpg_->isPhoto());
    for (int i = 0; i < 82; ++i) Frame();
    QVERIFY(control->property("capturing").toBool());  // the control shows that it records
    QCOMPARE(jpg_->imagesTaken(), 2);

    QSignalSpy saved(jpg_, &fsqt::JpgObject::saved);
    Click(button);
    QVERIFY(!jpg_->isPhoto());
    QTRY_VERIFY_WITH_TIMEOUT((station_->Tick(), !opener_.opened.empty()), 5000);
    QCOMPARE(saved.count(), 1);
    auto* list = window_->findChild<QObject*>(QStringLiteral("recordingsList"));
    QVERIFY(list);
    QCOMPARE(list->property("count").toInt(), 1);  // the folder is one recording of the list
    QCOMPARE(log.sink().CountContaining(" StartRecording "), std::size_t{1});
    QCOMPARE(log.sink().CountContaining(" OnPointerDown "), std::size_t{2});

    const QString folder = QString::fromStdString(opener_.opened.front());
    QCOMPARE(saved.first().first().toString(), folder);
    QVERIFY(folder.startsWith(QString::fromStdString((dataRoot_.path() / "video").generic_string())));
    QVERIFY(log.sink().Contains("Saved animated jpg image to: " + opener_.opened.front()));
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{QStringLiteral("1.jpg"), QStringLiteral("2.jpg")}));

    for (const QString& name : {QStringLiteral("1.jpg"), QStringLiteral("2.jpg")}) {
        const QImage image(folder + QLatin1Char('/') + name);
        QVERIFY2(!image.isNull(), qPrintable(name));
        QCOMPARE(image.size(), QSize(640, 480));
        // The view as it is shown: the background in the corners, the red cube in the middle.
        const QColor corner = image.pixelColor(8, 8);
        const QColor middle = image.pixelColor(320, 240);
        QVERIFY2(corner.blue() > 200 && corner.red() < 50 && corner.green() < 50, qPrintable(corner.name()));
        QVERIFY2(middle.red() > 200 && middle.green() < 50 && middle.blue() < 50, qPrintable(middle.name()));
    }
    QVERIFY2(station_->QmlWarnings().isEmpty(), qPrintable(station_->QmlWarnings().join(QLatin1Char('\n'))));
}

void AppJpgTest::aViewOfAnotherShapeKeepsItsProportions() {
    auto* view = window_->findChild<QQuickItem*>(QStringLiteral("view"));
    view->setSize(QSizeF(960, 480));  // 2:1 into 4:3: 640 × 320 between bands of 80 pixels
    opener_.opened.clear();
    jpg_->startRecording();
    Frame();
    jpg_->stopRecording();
    QTRY_VERIFY_WITH_TIMEOUT((station_->Tick(), !opener_.opened.empty()), 5000);
    view->setSize(QSizeF(640, 480));

    const QImage image(QString::fromStdString(opener_.opened.front()) + QStringLiteral("/1.jpg"));
    QCOMPARE(image.size(), QSize(640, 480));
    for (const QPoint p : {QPoint(320, 30), QPoint(320, 450)}) {
        const QColor band = image.pixelColor(p);
        QVERIFY2(band.red() < 30 && band.green() < 30 && band.blue() < 30, qPrintable(band.name()));
    }
    const QColor edge = image.pixelColor(8, 240);  // the view's own left edge: background
    QVERIFY2(edge.blue() > 200 && edge.red() < 50, qPrintable(edge.name()));
    const QColor middle = image.pixelColor(320, 240);
    QVERIFY2(middle.red() > 200 && middle.blue() < 50, qPrintable(middle.name()));
}

// Receives what QDesktopServices would hand to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

void AppJpgTest::theDesktopOpenerGetsALocalFileUrl() {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    fsqt::QtUrlOpener opener;
    // A folder name with characters that mean something in a URL stays one local path.
    QVERIFY(opener.OpenURL("/data/video #2/recording_2024_03_07_10_11_12_123"));
    QVERIFY(opener.OpenURL("file:///data/video/recording_2024_03_07_10_11_12_123"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.urls.size(), 2);
    QCOMPARE(catcher.urls[0].toLocalFile(), QStringLiteral("/data/video #2/recording_2024_03_07_10_11_12_123"));
    QCOMPARE(catcher.urls[1].toLocalFile(), QStringLiteral("/data/video/recording_2024_03_07_10_11_12_123"));
}

void AppJpgTest::cleanupTestCase() {
    station_.reset();
    loop_.reset();
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QSurfaceFormat::setDefaultFormat(QQuick3D::idealSurfaceFormat());
    AppJpgTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "app_jpg_test.moc"
