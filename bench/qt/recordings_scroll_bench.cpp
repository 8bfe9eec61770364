// The live page's recordings list with 10 000 recordings in the real window, paced by the
// window's frame driver as in use: how long a refresh takes on screen (the station's refresh,
// the model reset and the view's new rows), and the frames presented per second while the list
// scrolls by one row every frame, against the same window with the list at rest.
//
//   cmake --build build --target recordings_scroll_bench
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./build/bench/qt/recordings_scroll_bench [SECONDS]
//
// Goal: scrolling at the rate of the window at rest (the frame rate).

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/frame_loop.h"
#include "core/clock.h"
#include "qt/frame_driver.h"
#include "qt/recordings_objects.h"
#include "qt/station.h"

Q_IMPORT_QML_PLUGIN(FootstationPlugin)

namespace {

constexpr int kRecordings = 10'000;

QQuickItem* FindItem(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = FindItem(child, name)) return found;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    const auto root = std::filesystem::temp_directory_path() / "footstation-recordings-scroll-bench";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "video");
    for (int k = 0; k < kRecordings; ++k)
        std::ofstream(root / "video" / ("recording_2024_03_07_" + std::to_string(100'000 + k) + ".mp4")) << "v";

    fsqt::InstallationSettings s;
    s.leftPlatePort = s.rightPlatePort = s.matPort = s.mat2Port = s.diagPort = s.diag1Port = 0;
    s.dataRoot = QString::fromStdString(root.string());
    footstation::SteadyClock clock;
    footstation::FrameLoop loop(clock);
    fsqt::Station station(s, loop);
    if (!station.Load()) return 1;
    QQuickWindow* window = station.Window();
    window->resize(1600, 900);
    window->show();
    fsqt::WindowFrameDriver driver(station, *window);
    driver.Start();

    auto* list = window->findChild<fsqt::VideoListPanelObject*>(QStringLiteral("recordingsList"));
    QQuickItem* view = nullptr;
    bool scrolling = false;
    // One row (86 + 6 units) further each rendered frame while scrolling, back at the end.
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
        if (!scrolling || !view) return;
        const qreal end = view->property("contentHeight").toReal() - view->height();
        qreal y = view->property("contentY").toReal() + 92.0;
        if (y > end) y = 0;
        view->setProperty("contentY", y);
    });

    auto measure = [&](const char* what, auto next) {
        const std::int64_t before = driver.FramesPresented();
        QElapsedTimer t;
        t.start();
        QTimer::singleShot(static_cast<int>(seconds * 1000), window, [&, what, before, t, next] {
            const double s2 = static_cast<double>(t.nsecsElapsed()) * 1e-9;
            std::printf("%-26s %.1f frames presented a second\n", what, static_cast<double>(driver.FramesPresented() - before) / s2);
            next();
        });
    };
    QTimer::singleShot(1500, window, [&] {
        view = FindItem(window->contentItem(), QStringLiteral("recordingsView"));
        if (!list || !view) {
            std::printf("no recordings list on the screen\n");
            app.exit(1);
            return;
        }
        QElapsedTimer t;
        t.start();
        list->refresh();
        QCoreApplication::processEvents();
        std::printf("refresh on screen          %.1f ms for %d rows\n", static_cast<double>(t.nsecsElapsed()) * 1e-6, list->count());
        measure("at rest", [&] {
            scrolling = true;
            measure("scrolling one row a frame", [&] { app.exit(0); });
        });
    });
    const int rc = app.exec();
    driver.Stop();
    std::filesystem::remove_all(root);
    return rc;
}
