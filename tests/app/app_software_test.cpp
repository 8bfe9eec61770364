// The station drawn by Qt Quick's software renderer (--software-rendering), which cannot draw a
// VideoOutput's video node nor a 3D scene: the live camera picture and the review's video show
// through the station's own picture item, the pressure cells and the line between the markers are
// drawn, the 3D view says why it is empty and the 3D capture is not offered. The real scene in a
// real window on a test clock, a real MP4 in a temporary data root. The graphics API is chosen
// for the whole process, hence a test program of its own.

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest/QtTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "media/mp4_writer.h"
#include "qt/cell_grid_item.h"
#include "qt/mat_objects.h"
#include "qt/plate_link_object.h"
#include "qt/video_picture_item.h"
#include "qt/webcam_picture.h"
#include "sim/test_pattern_camera.h"
#include "storage/data_file.h"
#include "gui_test_support.h"
#include "support/test_support.h"

Q_IMPORT_QML_PLUGIN(FootstationPlugin)

namespace {

const std::string kName = "recording_2026_01_02_03_04_05_006.mp4";

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Whether a colour is near black (the empty picture's panel).
bool Dark(const QColor& c) { return c.red() + c.green() + c.blue() < 60; }

}  // namespace

class AppSoftwareTest : public QObject, public footstation::test::GuiStationFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void theLivePageShowsTheCameraTheCellsAndTheLine();
    void theReviewShowsItsVideoAndSaysThe3DViewIsNotDrawn();
    void cleanupTestCase();

private:
    // The window's picture of an item, in the grab's pixels.
    QImage Grab(QQuickItem* item) {
        const QImage grab = station_->Window()->grabWindow();
        const qreal ratio = static_cast<qreal>(grab.width()) / station_->Window()->width();
        const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return grab.copy(QRectF(r.topLeft() * ratio, r.size() * ratio).toAlignedRect());
    }
};

void AppSoftwareTest::initTestCase() {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const std::filesystem::path root = dataRoot_.path();
    footstation::Pressure1 p;
    for (int i = 0; i < 300; ++i) {
        footstation::WeighingScaleCapture l, r;
        l.sum = 30.0f + 5.0f * std::sin(0.05f * static_cast<float>(i));
        r.sum = 28.0f;
        l.posX = 100.0f;
        r.posX = -100.0f;
        p.zuoList.push_back(l);
        p.youList.push_back(r);
    }
    WriteFile(root / "yalidian" / (kName + ".txt"), footstation::WriteDataFileText(p));
    // Three seconds of the test pattern, written as the station's capture writes its videos.
    std::filesystem::create_directories(root / "video");
    footstation::VideoWriterSettings video;
    video.width = 320;
    video.height = 240;
    footstation::Mp4Writer writer(video, (root / "video" / kName).string());
    for (int i = 0; i < 90; ++i) {
        QVERIFY(footstation::test::WaitFor([&] { return writer.FramesCommitted() - writer.FramesEncoded() < 20; }));
        auto image = footstation::VideoImage::Make(video.width, video.height, footstation::PixelFormat::Bgra);
        image->sequence = static_cast<std::uint64_t>(i) + 1;
        footstation::PaintTestPattern(*image, image->sequence, static_cast<std::uint32_t>(i));
        QVERIFY(writer.CommitFrame(std::move(image), 5'000'000'000 + std::int64_t{i} * 33'333'333));
    }
    QVERIFY(writer.FinishAndWait().ok());

    fsqt::InstallationSettings s = LoopbackSettings();
    s.camera = QStringLiteral("test-pattern");
    MakeStation(s);
    QVERIFY2(LoadAndShow(QSize(1600, 900)), qPrintable(Warnings()));
    QCOMPARE(station_->Window()->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    // The diagnostics page says who draws the screen.
    QVERIFY(Object<QQuickItem>("screenRenderer")->property("text").toString().startsWith(
        QStringLiteral("Drawn by Qt Quick's software renderer")));
}

void AppSoftwareTest::theLivePageShowsTheCameraTheCellsAndTheLine() {
    // The camera's pictures reach the picture item, and the window shows them.
    auto* camera = Object<fsqt::WebcamPicture>("cameraPicture");
    auto* frames = Object<fsqt::VideoPictureItem>("cameraFrames");
    QVERIFY(frames->isVisible());
    QVERIFY(!Object<QQuickItem>("cameraOutput")->isVisible());
    QVERIFY(FramesUntil([&] { return camera->framesShown() > 3 && frames->framesReceived() > 3; }));
    const QImage picture = Grab(Object<QQuickItem>("cameraPlace"));
    const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    QVERIFY2(!Dark(middle), qPrintable(middle.name()));

    // Both plates loaded: the markers stand apart, the line between them is drawn.
    footstation::test::LoopbackSender sender;
    for (const char* name : {"leftPlate", "rightPlate"}) {
        auto* plate = Object<fsqt::PlateLinkObject>(name);
        sender.Send(plate->link().BoundPort(), footstation::test::PlateDatagram(100, 100, 100, 100));
        QVERIFY(footstation::test::WaitFor([&] { return plate->link().weighingScaleQueue.Count() > 0; }));
    }
    Frame(3);
    auto* left = Object<QQuickItem>("leftFoot");
    auto* right = Object<QQuickItem>("rightFoot");
    auto* area = Object<QQuickItem>("feetArea");
    const QImage feet = Grab(area);
    // Half-way between the two plates, on the markers' height, where only the line is.
    const qreal ratio = static_cast<qreal>(feet.width()) / area->width();
    const QPointF between((left->x() + left->width() + right->x()) / 2 * ratio,
                          Object<QQuickItem>("combinedMarker")->y() * ratio);
    int green = 0;
    for (int dy = -12; dy <= 12; ++dy) {
        const QColor c = feet.pixelColor(QPoint(static_cast<int>(between.x()) - 40, static_cast<int>(between.y()) + dy));
        if (c.green() > 150 && c.red() < 120) ++green;
    }
    QVERIFY2(green > 0, "no line between the markers");

    // A mat's row 5 pressed to the gradient's end (red), the rest clear: that row is drawn, reddish
    // through the image's opacity (the mats' comparison), over what is behind the clear rows.
    auto* mat = Object<fsqt::MatLinkObject>("mat1");
    auto* grid = Object<fsqt::CellGridItem>("leftMatGrid");
    sender.Send(mat->boundPort(), footstation::test::MatDatagram([](int r, int) { return r == 5 ? 40 : 2; }));
    QVERIFY(footstation::test::WaitFor([&] { return mat->link().colorQueue.Count() > 0; }));
    Frame();
    QVERIFY(grid->cellColor(5 * 32 + 16).red() > 200);
    const QImage cells = Grab(grid);
    const auto rowColour = [&](int row) { return cells.pixelColor(cells.width() / 2, static_cast<int>((row + 0.5) * cells.height() / 32)); };
    const QColor pressed = rowColour(5), clear = rowColour(20);
    QVERIFY2(pressed.red() > clear.red() + 30 && pressed.red() > pressed.blue() + 20,
             qPrintable(pressed.name() + QStringLiteral(" against ") + clear.name()));
}

void AppSoftwareTest::theReviewShowsItsVideoAndSaysThe3DViewIsNotDrawn() {
    QMetaObject::invokeMethod(station_->Window(), "openRecording", Q_ARG(QVariant, QVariant(QString::fromStdString(kName))));
    auto* video = Object<fsqt::VideoPictureItem>("reviewVideoPicture");
    QVERIFY(FramesUntil([&] { return Object<QQuickItem>("reviewPage")->isVisible() && video->framesReceived() > 0; }));
    QVERIFY(video->isVisible());
    QVERIFY(!Object<QQuickItem>("reviewVideoOutput")->isVisible());
    QVERIFY(FramesUntil([&] {
        const QImage picture = Grab(video);
        return !Dark(picture.pixelColor(picture.width() / 2, picture.height() / 2));
    }));
    // The 3D view cannot be drawn: it says so, and its buttons and the capture are not offered.
    QVERIFY(Object<QQuickItem>("view3DNotDrawn")->isVisible());
    QVERIFY(!Object<QQuickItem>("easedViewButton")->isVisible());
    QVERIFY(!Object<QQuickItem>("jpgCaptureButton")->isVisible());
    QVERIFY(Grab(Object<QQuickItem>("reviewPage")).save(QStringLiteral("app_software_review.png")));  // to look at
}

void AppSoftwareTest::cleanupTestCase() {
    if (!station_) return;
    const QStringList warnings = CloseStation();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

int main(int argc, char** argv) {
    // As the application does: the FFmpeg backend of Qt Multimedia, chosen before the application.
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    AppSoftwareTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "app_software_test.moc"
