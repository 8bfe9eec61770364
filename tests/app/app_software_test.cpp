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
#include "video_frames.h"
#include "qt/data_panel_object.h"
#include "qt/video_player_adapter.h"
#include "qt/widget_items.h"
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
    void thePausedPictureFollowsSeeksAndSteps();
    void cleanupTestCase();

private:
    footstation::test::CodedVideo video_;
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
    // Three seconds of the test pattern, each frame with its number, written as the station's
    // capture writes its videos.
    std::filesystem::create_directories(root / "video");
    std::string error;
    QVERIFY2(video_.Write((root / "video" / kName).string(), 3, error), error.c_str());

    fsqt::InstallationSettings s = LoopbackSettings();
    s.camera = QStringLiteral("test-pattern");
    MakeStation(s);
    QVERIFY2(LoadAndShow(QSize(1600, 900)), qPrintable(Warnings()));
    QCOMPARE(station_->Window()->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    // The diagnostics page says who draws the screen.
    QVERIFY(Object<QQuickItem>("screenRenderer")->property("text").toString().startsWith(
        QStringLiteral("The screen is drawn by Qt Quick's software renderer (--software-rendering)")));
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

void AppSoftwareTest::thePausedPictureFollowsSeeksAndSteps() {
    // Paused, each seek and step shows the video's own frame at the sample (on this renderer too).
    auto* review = Object<fsqt::DataPanelObject>("review");
    auto* player = Object<fsqt::VideoPlayerAdapter>("reviewPlayer");
    auto* slider = Object<fsqt::SliderElement>("videoSeekSlider");
    QVERIFY(FramesUntil([&] { return !review->loading() && player->HasMediaInfo(); }));
    const int last = 299;
    const auto clickButton = [&](const char* name) {
        QTest::mouseClick(station_->Window(), Qt::LeftButton, Qt::NoModifier,
                          footstation::test::SceneCentre(Object<QQuickItem>(name)).toPoint());
    };
    const struct {
        const char* what;
        std::function<void()> move;
    } moves[] = {
        {"a seek to sample 200", [&] { slider->setValue(200.0 / last); }},
        {"a seek to sample 40", [&] { slider->setValue(40.0 / last); }},
        {"a step on", [&] { clickButton("nextFrameButton"); }},
        {"a step on", [&] { clickButton("nextFrameButton"); }},
        {"a seek to sample 150", [&] { slider->setValue(150.0 / last); }},
        {"a step back", [&] { clickButton("prevFrameButton"); }},
        {"a seek to the end", [&] { slider->setValue(1.0); }},
    };
    for (const auto& m : moves) {
        m.move();
        Frame();
        QVERIFY(!review->isPlayVideo());
        const double ms = std::min<double>(review->currentConfigIndex() / double(last) * player->DurationMs(), player->DurationMs() - 50.0);
        const int want = video_.FrameAt(ms);
        int shown = -1;
        const bool found = FramesUntil(
            [&] { return std::abs((shown = footstation::test::ShownFrame(Grab(Object<QQuickItem>("reviewVideoOutput")))) - want) <= 1; }, 5.0);
        QVERIFY2(found, qPrintable(QStringLiteral("after %1 (sample %2): frame %3 shown, %4 expected")
                                       .arg(QLatin1String(m.what)).arg(review->currentConfigIndex()).arg(shown).arg(want)));
    }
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
