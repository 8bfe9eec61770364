// The animated-JPG capture in a real window: a Quick 3D view (an unlit red cube before a blue
// background) recorded by the capture control for 82 frames of the test clock writes two JPEG
// images of that view, of the set size, and hands their folder to the URL opener; a view of
// another shape keeps its proportions; the recordings list shows the folder as one row; the
// desktop opener hands on a local file URL. In the station's own scene, a recording opened for
// review and its 3D view captured from the review page's control gives the same: numbered images
// of that view (not of its buttons), the folder opened, and one more row in the recordings list.

#include <QApplication>
#include <QDesktopServices>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuick3D/qquick3d.h>
#include <turbojpeg.h>
#include <QtTest/QtTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "core/log.h"
#include "platform/folders.h"
#include "platform/url_opener.h"
#include "qt/item_camera.h"
#include "qt/jpg_object.h"
#include "qt/qt_url_opener.h"
#include "qt/station.h"
#include "storage/data_file.h"
#include "gui_test_support.h"
#include "test_video.h"
#include "support/run_command.h"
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

// A JPEG file decoded by TurboJPEG (not by Qt's image reader); null when it is none.
QImage DecodeJpeg(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const auto size = static_cast<unsigned long>(data.size());
    tjhandle decoder = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    QImage image;
    if (tjDecompressHeader3(decoder, bytes, size, &width, &height, &subsampling, &colourspace) == 0) {
        image = QImage(width, height, QImage::Format_RGB32);
        if (tjDecompress2(decoder, bytes, size, image.bits(), width, static_cast<int>(image.bytesPerLine()), height, TJPF_BGRX, 0) != 0)
            image = QImage();
    }
    tjDestroy(decoder);
    return image;
}

}  // namespace

// What both scenes share: the station on a test clock, its data root, and the capture with an
// opener that only records what it is asked to open.
class CaptureStation : public QObject, public footstation::test::GuiStationFixture {
    Q_OBJECT

protected:
    // One frame of the loop at 60 frames a second (not the fixture's 20 ms step); then the window
    // renders and the grab asked for arrives.
    void Frame() {
        clock_.Advance(1.0 / 60.0);
        station_->Tick();
        QTRY_VERIFY_WITH_TIMEOUT(camera_->PendingGrabs() == 0, 5000);
    }

    footstation::HeadlessUrlOpener opener_;
    fsqt::JpgObject* jpg_ = nullptr;
    fsqt::ItemCamera* camera_ = nullptr;
};

class AppJpgTest : public CaptureStation {
    Q_OBJECT

private slots:
    void initTestCase();
    void aShortCaptureOfThe3DViewWritesDecodableImagesOfIt();
    void aViewOfAnotherShapeKeepsItsProportions();
    void theDesktopOpenerGetsALocalFileUrl();
    void cleanupTestCase();

private:
    // A click in this test's own window (loaded from kScene, not the station's).
    void Click(QQuickItem* item) {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
    }

    QQuickWindow* window_ = nullptr;
};

void AppJpgTest::initTestCase() {
    fsqt::InstallationSettings s;
    s.dataRoot = DataRootSetting();
    MakeStation(s);
    // The scene's own module, QML files included, as Main.qml finds it.
    station_->Engine().addImportPath(QStringLiteral("qrc:/qt/qml"));
    station_->Engine().loadData(kScene);
    QVERIFY2(!station_->Engine().rootObjects().isEmpty(), qPrintable(Warnings()));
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
    footstation::ScopedLogCapture log;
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

void AppJpgTest::cleanupTestCase() { CloseStation(); }

// The station's own scene: the capture control on the review page records the review's 3D view.
class AppJpgReviewTest : public CaptureStation {
    Q_OBJECT

private slots:
    void initTestCase();
    void capturingTheReviewsViewWritesItsImagesOpensAndListsThem();
    void aFailedWriteStopsTheCountAndAViewerThatDoesNotOpenSaysSo();
    void leavingTheReviewDuringACaptureStopsAndSavesIt();
    void cleanupTestCase();

private:
    const std::string name_ = "recording_2026_01_02_03_04_05_006.mp4";
};

void AppJpgReviewTest::initTestCase() {
    // One recording: two seconds of swaying on the plates and of test picture.
    const std::filesystem::path root = dataRoot_.path();
    footstation::Pressure1 p;
    for (int i = 0; i < 100; ++i) {
        const float t = static_cast<float>(i) * 0.02f;
        footstation::WeighingScaleCapture l, r;
        l.sum = 32.0f + 9.0f * std::sin(1.3f * t);
        r.sum = 30.0f - 8.0f * std::sin(1.3f * t);
        l.posX = 180.0f * std::sin(0.9f * t);
        r.posY = 300.0f * std::cos(0.5f * t);
        p.zuoList.push_back(l);
        p.youList.push_back(r);
    }
    std::filesystem::create_directories(root / "yalidian");
    std::filesystem::create_directories(root / "video");
    std::ofstream(root / "yalidian" / (name_ + ".txt"), std::ios::binary) << footstation::WriteDataFileText(p);
    const auto made = footstation::test::MakeStationVideo(root / "video" / name_, 2);
    QVERIFY2(made.exitCode == 0, made.output.c_str());

    MakeStation(LoopbackSettings());
    QVERIFY2(LoadAndShow(QSize(1600, 900)), qPrintable(Warnings()));
    station_->Tick();
    jpg_ = Object<fsqt::JpgObject>("jpgCapture");
    const auto cameras = station_->Window()->findChildren<fsqt::ItemCamera*>();
    QCOMPARE(cameras.size(), 1);
    camera_ = cameras.first();
    QVERIFY(jpg_->available());
    jpg_->SetUrlOpener(&opener_);  // the desktop's viewer is not started by a test
}

void AppJpgReviewTest::capturingTheReviewsViewWritesItsImagesOpensAndListsThem() {
    auto* list = Object<QObject>("recordingsList");
    QCOMPARE(list->property("count").toInt(), 1);
    QMetaObject::invokeMethod(station_->Window(), "openRecording", Q_ARG(QVariant, QVariant(QString::fromStdString(name_))));
    auto* review = Object<QObject>("review");
    QTRY_VERIFY_WITH_TIMEOUT((Frame(), !review->property("loading").toBool()), 10000);
    QVERIFY(Object<QQuickItem>("reviewPage")->isVisible());
    for (int i = 0; i < 30; ++i) Frame();  // the review's camera settles on the plate

    // The capture records the 3D view alone: not the foot view with its buttons over it.
    auto* footView = Object<QQuickItem>("footView3D");
    auto* view = footView->property("view3D").value<QQuickItem*>();
    QVERIFY(view && view->isVisible());
    QCOMPARE(camera_->item(), view);

    auto* button = Object<QQuickItem>("jpgCaptureButton");
    QVERIFY(button->isVisible());
    Click(button);
    QVERIFY(jpg_->isPhoto());
    for (int i = 0; i < 82; ++i) Frame();  // 1 image, then one every 41 frames
    QCOMPARE(jpg_->imagesTaken(), 2);
    // What the window shows of the view now, to compare with the last image.
    const QRect shown = view->mapRectToScene(QRectF(0, 0, view->width(), view->height())).toAlignedRect();
    const QImage screen = station_->Window()->grabWindow().copy(shown).convertToFormat(QImage::Format_RGB32);
    Click(button);
    QVERIFY(!jpg_->isPhoto());
    QTRY_VERIFY_WITH_TIMEOUT((station_->Tick(), !opener_.opened.empty()), 5000);

    QCOMPARE(opener_.opened.size(), std::size_t{1});
    const QString folder = QString::fromStdString(opener_.opened.front());
    QVERIFY(folder.startsWith(QString::fromStdString((dataRoot_.path() / "video").generic_string())));
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{QStringLiteral("1.jpg"), QStringLiteral("2.jpg")}));
    QCOMPARE(list->property("count").toInt(), 2);  // the recording and the folder

    // The images are the view, fitted into 640 × 480 with its proportions kept.
    const double scale = std::min(640.0 / shown.width(), 480.0 / shown.height());
    const QRect fitted(QPoint(static_cast<int>(std::lround((640 - shown.width() * scale) / 2)),
                              static_cast<int>(std::lround((480 - shown.height() * scale) / 2))),
                       QSize(static_cast<int>(std::lround(shown.width() * scale)), static_cast<int>(std::lround(shown.height() * scale))));
    QVERIFY(fitted.top() > 40);  // the view is wider than 4:3: bands above and below
    const QImage expected = screen.scaled(fitted.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The mean difference of the image from the window's view over part of the view, per channel.
    const auto meanDifference = [&](const QImage& image, const QRect& part) {
        double sum = 0;
        for (int y = part.top(); y <= part.bottom(); y += 2)
            for (int x = part.left(); x <= part.right(); x += 2) {
                const QRgb a = image.pixel(fitted.x() + x, fitted.y() + y);
                const QRgb b = expected.pixel(x, y);
                sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        return sum / (3.0 * ((part.height() + 1) / 2) * ((part.width() + 1) / 2));
    };
    const int w = fitted.width(), h = fitted.height();
    const QRect buttons(w * 3 / 4, 4, w / 4 - 8, h / 5);       // where "Enlarge" is drawn over the view
    const QRect plate(w / 4, h * 3 / 10, w / 2, h / 2);         // the plate with its markers
    for (const QString& file : {QStringLiteral("1.jpg"), QStringLiteral("2.jpg")}) {
        const QImage image = DecodeJpeg(folder + QLatin1Char('/') + file);
        QVERIFY2(!image.isNull(), qPrintable(file));
        QCOMPARE(image.size(), QSize(640, 480));
        for (const QPoint band : {QPoint(320, fitted.top() / 2), QPoint(320, 480 - fitted.top() / 2)})
            QVERIFY2(qGray(image.pixel(band)) < 12, qPrintable(file));
        // No button: that corner of the image is the view's even background.
        const QRgb background = image.pixel(fitted.x() + w - 4, fitted.y() + 4);
        for (int y = buttons.top(); y <= buttons.bottom(); y += 3)
            for (int x = buttons.left(); x <= buttons.right(); x += 3)
                QVERIFY2(std::abs(qGray(image.pixel(fitted.x() + x, fitted.y() + y)) - qGray(background)) < 12, qPrintable(file));
        // Not a blank image: the plate stands out from the background.
        QVERIFY2(qGray(image.pixel(fitted.x() + w * 9 / 20, fitted.y() + h * 11 / 20)) > qGray(background) + 16, qPrintable(file));
    }
    // The buttons stand above the view in the window, off the scene, and the last image is the
    // view the window showed, its markers included (JPEG and scaling aside).
    const QImage last = DecodeJpeg(folder + QStringLiteral("/2.jpg"));
    QVERIFY(meanDifference(last, buttons) < 6.0);
    QVERIFY2(meanDifference(last, plate) < 6.0, qPrintable(QString::number(meanDifference(last, plate))));
    QVERIFY2(station_->QmlWarnings().isEmpty(), qPrintable(station_->QmlWarnings().join(QLatin1Char('\n'))));
}

void AppJpgReviewTest::aFailedWriteStopsTheCountAndAViewerThatDoesNotOpenSaysSo() {
    auto* button = Object<QQuickItem>("jpgCaptureButton");
    auto* message = Object<QQuickItem>("jpgMessage");
    Click(button);
    QVERIFY(jpg_->isPhoto());
    Frame();
    const std::shared_ptr<footstation::ImageSequenceWriter> writer = jpg_->jpg().recorder;
    QTRY_VERIFY_WITH_TIMEOUT((station_->Tick(), writer->ImagesWritten() == 1), 5000);
    // The recording's folder goes; a file takes its name: the next image cannot be written.
    const std::filesystem::path folder = footstation::PathFromUtf8(writer->Path());
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "in the way";
    for (int i = 0; i < 82; ++i) Frame();
    QTRY_VERIFY_WITH_TIMEOUT((Frame(), jpg_->writeFailed()), 5000);
    for (int i = 0; i < 5; ++i) Frame();
    QCOMPARE(jpg_->imagesTaken(), 1);  // the count stopped at the images saved
    QVERIFY2(message->isVisible() && message->property("text").toString().contains(QLatin1String("1 images saved")),
             qPrintable(message->property("text").toString()));
    Click(button);
    QTRY_VERIFY_WITH_TIMEOUT((Frame(), !jpg_->finishing() && !jpg_->lastError().isEmpty()), 5000);
    QVERIFY2(jpg_->lastError().contains(QLatin1String("1 images saved before")), qPrintable(jpg_->lastError()));
    QVERIFY(message->isVisible());
    std::filesystem::remove(folder);

    // Saved, but the system's viewer refuses: the page says so.
    struct RefusingOpener final : footstation::UrlOpener {
        bool OpenURL(const std::string&) override { return false; }
    } refusing;
    jpg_->SetUrlOpener(&refusing);
    Click(button);
    for (int i = 0; i < 3; ++i) Frame();
    Click(button);
    QTRY_VERIFY_WITH_TIMEOUT((Frame(), !jpg_->lastSaved().isEmpty() && !jpg_->lastError().isEmpty()), 5000);
    QVERIFY2(message->property("text").toString().contains(QLatin1String("did not open")), qPrintable(message->property("text").toString()));
    jpg_->SetUrlOpener(&opener_);
}

void AppJpgReviewTest::leavingTheReviewDuringACaptureStopsAndSavesIt() {
    opener_.opened.clear();
    auto* button = Object<QQuickItem>("jpgCaptureButton");
    Click(button);
    QVERIFY(jpg_->isPhoto());
    Frame();
    Click(Object<QQuickItem>("backButton"));
    Frame();
    QVERIFY(!Object<QQuickItem>("reviewPage")->isVisible());
    QVERIFY(!jpg_->isPhoto());
    QTRY_VERIFY_WITH_TIMEOUT((station_->Tick(), !opener_.opened.empty()), 5000);
    const QString folder = QString::fromStdString(opener_.opened.front());
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), QStringList{QStringLiteral("1.jpg")});
}

void AppJpgReviewTest::cleanupTestCase() { CloseStation(); }

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QSurfaceFormat::setDefaultFormat(QQuick3D::idealSurfaceFormat());
    AppJpgTest test;
    const int failed = QTest::qExec(&test, argc, argv);
    AppJpgReviewTest review;
    return failed + QTest::qExec(&review, argc, argv);
}

#include "app_jpg_test.moc"
