// The review's 3D foot view in the real window, paced by the window's frame driver as in use: the
// frames presented a second and the GUI thread's time per frame (the station's frame, publishing
// the poses, QML's bindings and the scene-graph sync; the renderer's threads not counted) with the
// view at rest, with the markers moving every frame as during playback, and with the markers
// moving while the model turns every frame as during a drag.
//
//   cmake --build build --target view3d_bench
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./build/bench/qt/view3d_bench [SECONDS] [WxH]

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTimer>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuick3D/qquick3d.h>
#include <cmath>
#include <cstdio>
#include <functional>

#include "core/clock.h"
#include "core/frame_loop.h"
#include "qt/foot_view_object.h"
#include "qt/frame_driver.h"
#include "qt/process_usage.h"
#include "qt/station.h"
#include "support/test_support.h"

Q_IMPORT_QML_PLUGIN(FootstationPlugin)

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QSurfaceFormat::setDefaultFormat(QQuick3D::idealSurfaceFormat());
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    int width = 900, height = 640;
    if (argc > 2) std::sscanf(argv[2], "%dx%d", &width, &height);

    footstation::test::TempDir dataRoot;
    fsqt::InstallationSettings s;
    s.dataRoot = QString::fromStdString(dataRoot.path().string());
    footstation::SteadyClock clock;
    footstation::FrameLoop loop(clock);
    fsqt::Station station(s, loop);
    station.Engine().addImportPath(QStringLiteral("qrc:/qt/qml"));
    if (!station.Load(QUrl::fromLocalFile(QStringLiteral(VIEW3D_SCENE)))) return 1;
    QQuickWindow* window = station.Window();
    window->resize(width, height);
    window->show();
    fsqt::WindowFrameDriver driver(station, *window);
    driver.Start();

    auto* move = window->findChild<fsqt::CameraMoveObject*>(QStringLiteral("cameraMove"));
    if (!move) return 1;
    // What the review does in each frame of playback: a component of the loop, as the review is.
    enum class Mode { Rest, Markers, MarkersAndTurn };
    struct Playback : footstation::Component {
        footstation::CameraMove* camera = nullptr;
        Mode mode = Mode::Rest;
        std::int64_t step = 0;
        void Update() override {
            if (mode == Mode::Rest) return;
            const float t = static_cast<float>(++step) * 0.02f;
            camera->SetCylinder(30.0f + 10.0f * std::sin(t), 30.0f - 10.0f * std::sin(t));
            camera->SetPos({100.0f * std::cos(t), 600.0f * std::sin(t)}, {-100.0f * std::sin(t), 400.0f * std::cos(t)},
                           0.5f + 0.2f * std::sin(t));
            if (mode == Mode::MarkersAndTurn) camera->model->Rotate({0.0f, 1.0f, 0.0f}, 2.0f);
        }
    } playback;
    playback.camera = &move->cameraMove();
    loop.Add(playback);
    Mode& mode = playback.mode;

    std::function<void(const char*, std::function<void()>)> measure = [&](const char* what, std::function<void()> next) {
        const std::int64_t frames = driver.FramesPresented();
        const double gui = fsqt::ThreadCpuSeconds();
        const double cpu = fsqt::ProcessCpuSeconds();
        QElapsedTimer t;
        t.start();
        QTimer::singleShot(static_cast<int>(seconds * 1000), window, [&, what, frames, gui, cpu, t, next] {
            const double wall = static_cast<double>(t.nsecsElapsed()) * 1e-9;
            const double presented = static_cast<double>(driver.FramesPresented() - frames);
            std::printf("%-28s %5.1f frames a second, GUI thread %.2f ms a frame, process CPU %.0f %% of a core\n", what,
                        presented / wall, presented > 0 ? (fsqt::ThreadCpuSeconds() - gui) * 1e3 / presented : 0.0,
                        100.0 * (fsqt::ProcessCpuSeconds() - cpu) / wall);
            next();
        });
    };
    std::printf("3D foot view, %d x %d\n", width, height);
    QTimer::singleShot(1500, window, [&] {
        measure("at rest", [&] {
            mode = Mode::Markers;
            measure("markers moving", [&] {
                mode = Mode::MarkersAndTurn;
                measure("markers moving, model turning", [&] { app.exit(station.QmlWarnings().isEmpty() ? 0 : 3); });
            });
        });
    });
    const int rc = app.exec();
    driver.Stop();
    loop.Remove(playback);
    return rc;
}
