// How the application reads the 3D view's image for the animated-JPG capture, measured on the GUI
// thread (the frame loop's): the item grab the capture uses (QQuickItem::grabToImage through
// ItemCamera: the request, then the hand-over of the delivered image to the writer's queue)
// against a grab of the window (QQuickWindow::grabWindow, cut to the view and scaled to the
// recorded size). A 640 × 480 Quick 3D view with a turning, lit cube; 60 captures each.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/jpg_grab_bench

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick3D/qquick3d.h>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/clock.h"
#include "core/frame_loop.h"
#include "media/jpeg_sequence_writer.h"
#include "qt/item_camera.h"
#include "recordings/utility.h"
#include "storage/storage_layout.h"

namespace {

// main() finds the view by its objectName, so that name has to match the one looked up there. The
// view has the recorded size, 640 × 480, and the cube turns without end, so the scene keeps
// changing between captures.
const char* const kScene = R"(
import QtQuick
import QtQuick.Window
import QtQuick3D
Window {
    width: 1280; height: 800; visible: true
    View3D {
        objectName: "view"
        x: 40; y: 40; width: 640; height: 480
        environment: SceneEnvironment { clearColor: "#203040"; backgroundMode: SceneEnvironment.Color; antialiasingMode: SceneEnvironment.MSAA }
        PerspectiveCamera { position: Qt.vector3d(0, 0, 300) }
        DirectionalLight { eulerRotation.x: -30 }
        Model {
            source: "#Cube"
            materials: PrincipledMaterial { baseColor: "#C04020" }
            NumberAnimation on eulerRotation.y { from: 0; to: 360; duration: 4000; loops: Animation.Infinite }
        }
    }
}
)";

// Durations come in as nanoseconds and are kept as microseconds.
struct Figures {
    std::vector<double> us;
    void Add(qint64 ns) { us.push_back(static_cast<double>(ns) / 1000.0); }
    // Sorts the values in place, so the order of the captures is lost and the last value is the
    // maximum. With 60 values the median is the one at index 30, the upper of the middle two. At
    // least one value must have been added.
    void Print(const char* what) {
        std::sort(us.begin(), us.end());
        const double sum = [&] { double s = 0; for (double v : us) s += v; return s; }();
        std::printf("%-44s median %8.1f us  mean %8.1f us  max %8.1f us  (n=%zu)\n", what, us[us.size() / 2],
                    sum / static_cast<double>(us.size()), us.back(), us.size());
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Has to come before loadData(), which creates the window: a window takes the default format
    // when it is created.
    QSurfaceFormat::setDefaultFormat(QQuick3D::idealSurfaceFormat());
    QQmlApplicationEngine engine;
    engine.loadData(kScene);
    if (engine.rootObjects().isEmpty()) return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    auto* view = window->findChild<QQuickItem*>(QStringLiteral("view"));
    if (!window || !view || !QTest::qWaitForWindowExposed(window)) return 1;
    QTest::qWait(500);  // past the first frames and the 3D set-up

    const std::filesystem::path root = std::filesystem::temp_directory_path() / "jpg_grab_bench";
    footstation::ScopedDataRoot scopedRoot(root);
    footstation::SteadyClock clock;
    footstation::FrameLoop loop(clock);
    constexpr int kCaptures = 60;
    constexpr QSize kSize(640, 480);

    {
        // This scope ends the writer and the camera before the window grabs are timed.
        footstation::RecordingSession session;
        footstation::JpegSequenceWriter writer(loop, footstation::Utility::GetPath(session, ""), kSize.width(), kSize.height(), {90, 64});
        fsqt::ItemCamera camera;
        camera.setItem(view);
        Figures request, handOver, both;
        int delivered = 0;
        for (int i = 0; i < kCaptures; ++i) {
            QElapsedTimer t;
            t.start();
            qint64 handNs = 0;
            // The second timer starts inside the callback, so the wait for the rendered image is
            // in neither figure. The callback writes to locals of this iteration by reference;
            // they stay alive because the loop below waits for the delivery.
            camera.RequestImage(kSize.width(), kSize.height(), [&](footstation::CameraImage image) {
                QElapsedTimer h;
                h.start();
                writer.AddImage(std::move(image), 0);
                handNs = h.nsecsElapsed();
                ++delivered;
            });
            request.Add(t.nsecsElapsed());
            // Read after the request has returned, so the image must arrive later, from the event
            // loop that qWait runs. A delivery before this line would already be counted, and the
            // wait would not end.
            const int before = delivered;
            while (delivered == before) QTest::qWait(1);
            handOver.Add(handNs);
            // Names the slow captures, over 1 ms, by index, which the sorted summary can't show.
            if (handNs > 1'000'000) std::printf("capture %d: hand-over %.1f us\n", i, static_cast<double>(handNs) / 1000.0);
            // Back to nanoseconds, as Add expects: a request of 120 us and a hand-over of 30 000
            // ns give 150 000 ns, stored as 150 us. This reads the latest request, so it must run
            // before Print sorts them.
            both.Add(request.us.back() * 1000.0 + static_cast<double>(handNs));
            QTest::qWait(16);
        }
        request.Print("item grab: request (grabToImage)");
        handOver.Print("item grab: image to the writer's queue");
        both.Print("item grab: frame-loop cost per capture");
        writer.Finish();
    }
    {
        Figures grab;
        for (int i = 0; i < kCaptures; ++i) {
            QElapsedTimer t;
            t.start();
            const qreal ratio = window->devicePixelRatio();
            const QRectF area = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
            // The view's rectangle is in logical units but the grabbed image is in device pixels.
            // At a ratio of 2 the view at (40, 40) is cut from (80, 80) as 1280 × 960 and then
            // scaled down; at a ratio of 1 the cut already fits and no scaling is timed.
            QImage image = window->grabWindow().copy(QRectF(area.topLeft() * ratio, area.size() * ratio).toRect());
            if (image.size() != kSize) image = image.scaled(kSize);
            const footstation::CameraImage ci = fsqt::CameraImageOf(image);
            grab.Add(t.nsecsElapsed());
            QTest::qWait(16);
        }
        grab.Print("window grab: grabWindow + cut + scale");
    }
    {
        // A view of another shape (2:1): the grab arrives at 640 × 320 and is put between bars.
        const QImage wide = view->window()->grabWindow().scaled(640, 320);
        Figures fit;
        for (int i = 0; i < kCaptures; ++i) {
            QElapsedTimer t;
            t.start();
            // The source image is grabbed once, outside the timing. At 640 × 320 it leaves 160 of
            // the 480 rows to fill.
            const footstation::CameraImage ci = fsqt::CameraImageOf(fsqt::LetterboxedImage(wide, kSize));
            fit.Add(t.nsecsElapsed());
        }
        fit.Print("item grab of a 2:1 view: bars added");
    }
    // Printed with the figures because Qt's render loop decides whether rendering shares the GUI
    // thread.
    std::printf("render loop: %s\n", qEnvironmentVariableIsSet("QSG_RENDER_LOOP") ? qPrintable(qEnvironmentVariable("QSG_RENDER_LOOP")) : "default");
    std::filesystem::remove_all(root);
    return 0;
}
